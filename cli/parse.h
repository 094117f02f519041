#pragma once

#include "cli/request.h"

#include <QStringList>

namespace cli {

// The whole command line (the program's name first) as one request; needs
// no application object and opens nothing.
Request parse(const QStringList& arguments);
// The encoding the environment's locale gives the command line (its character
// type's codeset, "UTF-8" for most); to be read before the program sets its own.
QByteArray environmentEncoding();
// The same from the bytes the program was given: an argument that is not UTF-8
// is read in `encoding`, except a file name, which would go astray in the UTF-8
// the program names files in, and is refused with the encoding named.
Request parse(int argc, const char* const* argv, const QByteArray& encoding = "UTF-8");

} // namespace cli
