#pragma once

class QWidget;

namespace formkit {

// A window that opens under the pointer of someone still clicking what opened
// it (a double click on "Generuj") would take the second click as a choice.
// After this, the window's buttons ignore the mouse for a double click's time
// from each presentation; keys act at once.
void ignoreHastyClicks(QWidget& window);

// Starts that time now, for a window that asked for it; presentWindow does.
void startHastyClickTime(QWidget& window);

} // namespace formkit
