#pragma once

class QDialog;
class QWidget;

namespace formkit {

// What a dialog keeps the user from while it is up: its own window, or
// nothing (a window whose "Konec" must always answer).
enum class Blocking { Window, Nothing };

// Shows `dialog`, a child of `window`, in front of it without waiting for it;
// when it goes, the focus goes back to the window, not wherever the window
// manager would put it.
void openDialog(QDialog& dialog, QWidget& window, Blocking blocking);

} // namespace formkit
