#pragma once

#include "cli/request.h"

#include <QStringList>

namespace cli {

// The whole command line (the program's name first) as one request; needs
// no application object and opens nothing.
Request parse(const QStringList& arguments);
// The same from the bytes the program was given: an argument that is not
// UTF-8 is refused, for a file name in another encoding would go astray.
Request parse(int argc, const char* const* argv);

} // namespace cli
