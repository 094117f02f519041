#pragma once

#include <QImage>

namespace tools {

// The experience table of the five professions for levels 1 to 18, drawn
// from its data: 442 x 323 logical pixels, grey cells, black lines and text,
// at `ratio` device pixels to the logical one.
QImage experienceTablePicture(qreal ratio = 1);

} // namespace tools
