#pragma once

#include "rules/postava.h"

#include <QByteArray>
#include <QString>

namespace character {

// The sheet as plain text: each caption with its value, values aligned in a
// column, grouped as on the sheet; "\n" line ends, a newline at the end.
QString sheetText(const rules::Postava&);

// The same text, UTF-8 encoded, for writing it out without a round trip through UTF-16.
QByteArray sheetTextUtf8(const rules::Postava&);
// Appends it to `out`, which saves a buffer a character when many are written.
void appendSheetTextUtf8(QByteArray& out, const rules::Postava&);

} // namespace character
