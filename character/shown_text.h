#pragma once

#include <QString>
#include <QStringView>

namespace character {

// A text from the user or a file as a message shows it: control characters
// (a terminal's escape sequences among them) written out as \n, \t, \x1B or
// \u0085, so that nothing in a message acts on the terminal or breaks a line.
QString shownText(QStringView text);

} // namespace character
