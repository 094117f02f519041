#pragma once

// The main window's client area and where its forest picture lies in it. The
// window, the first view of the forest painted at build time, the help
// window's likeness of the window and the start-up benchmark all read it here.

#include "formkit/twips.h"

#include <QPoint>
#include <QSize>

namespace forest {

inline constexpr QSize mainClientSize(formkit::px(2700), formkit::px(2715));

// Image1's top left corner, above and left of the client area.
inline constexpr QPoint forestPictureOffset(formkit::px(-2400), formkit::px(-2760));

} // namespace forest
