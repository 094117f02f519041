#pragma once

#include "cli/request.h"

namespace cli {

// Serves the table until Ctrl+C (SIGINT) or SIGTERM; every character that
// arrives is saved into the party file at once. Returns the exit code.
int serveTable(const ServeTable& request);

} // namespace cli
