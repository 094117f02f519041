#pragma once

#include "rules/postava.h"

#include <string>

namespace character {

// The sheet as plain text (UTF-8): each caption with its value, values
// aligned in a column, grouped as on the sheet; "\n" line ends, a newline at
// the end.
std::string sheetText(const rules::Postava&);

// Appends it to `out`, which saves a buffer a character when many are written.
void appendSheetText(std::string& out, const rules::Postava&);

} // namespace character
