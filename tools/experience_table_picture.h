#pragma once

#include <QImage>

#include <string_view>

namespace tools {

// The headings over the level column and over each profession's two columns.
inline constexpr std::string_view levelHeading = "úroveň";
inline constexpr std::string_view experienceHeading = "zkuš.";
inline constexpr std::string_view priceHeading = "cena";

// The experience table of the five professions for levels 1 to 18, drawn
// from its data: 442 x 323 logical pixels, grey cells, black lines and text,
// at `ratio` device pixels to the logical one.
QImage experienceTablePicture(qreal ratio = 1);

} // namespace tools
