#pragma once

#include "cli/request.h"
#include "rules/random_source.h"

namespace cli {

class LocaleText;

// Runs every request but OpenWindows and returns the exit code; `fresh` is
// the program's own source of chance, used when no seed is given. Messages,
// and text for reading on a terminal, go in `localeText`'s code set.
int execute(const Request& request, rules::RandomSource& fresh, const LocaleText& localeText);

// The PDF pages are drawn by the sheet window: such a request needs a
// QApplication (offscreen will do) before execute().
bool needsWidgets(const Request& request);

} // namespace cli
