#pragma once

#include "cli/request.h"

#include <QStringList>

namespace cli {

// The whole command line (the program's name first) as one request; needs
// no application object and opens nothing.
Request parse(const QStringList& arguments);

} // namespace cli
