#pragma once

namespace app {

// Maps the faces the windows ask for to fonts a Debian desktop has, with
// close enough metrics. Call once after QApplication exists and before any
// window is built.
void registerFontSubstitutes();

} // namespace app
