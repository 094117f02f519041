#pragma once

// The classic dialog look the tool windows and their pictures were drawn in.

#include "formkit/control_row.h"

#include <QColor>

namespace tools {

// Its font; the stand-in keeps the help captions breaking where their
// padding spaces expect.
inline constexpr formkit::FontStyle dialogFont{"MS Sans Serif", 8, false};

// The grey of its window faces.
inline constexpr QColor classicGrey(192, 192, 192);

} // namespace tools
