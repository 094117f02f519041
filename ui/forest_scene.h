#pragma once

#include <QPixmap>

namespace ui {

// The main window's background: a forest scene with a large old tree, painted
// afresh (650 x 1000 pixels, the same picture every time).
QPixmap paintForestScene();

} // namespace ui
