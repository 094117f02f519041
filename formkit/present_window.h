#pragma once

class QWidget;

namespace formkit {

// Shows a top-level window: centred the first time, where it was left later,
// restored if minimised, and in front either way.
void presentWindow(QWidget& window);

} // namespace formkit
