/*
 * Describes the sheet's client area as constant data, which SheetArea turns into widgets.
 * SheetArea passes the whole controls table to formkit::buildControls. It then finds the boxes by
 * the names Text1 to TextN for each field number, so box N has to keep the name TextN and show
 * field N. Labels and lines come before the boxes in the table, which matches the comment above it
 * about their lying under the boxes. tabOrder lists box numbers in Tab order; SheetArea chains
 * setTabOrder through it pair by pair. The static_assert holds it to one entry for each field.
 */
#pragma once

// The character sheet's client area (Form2): 36 boxes, 46 labels, 28 lines.
// Plain C++, so that a generator for another front end can read it.

#include "formkit/control_row.h"
#include "formkit/font_styles.h"
#include "rules/postava.h"

#include <iterator>
#include <string_view>

namespace sheet {

using formkit::ControlRow;
using formkit::FontStyle;
using formkit::Kind;
using formkit::Option;
using formkit::Options;
namespace font = formkit::font;

// The window's caption, which a printed page carries as its title.
constexpr std::string_view caption = "Vaše postava";

// The client area's size, in twips. SheetArea converts it with formkit::px and fixes its own size
// to it, so nothing in the window can resize the area. At 1440 twips an inch, 11370 twips is about
// 7.9 inches. A control placed past this edge is clipped, as Qt clips a child to its parent.
constexpr int clientWidthTwips = 11370;
// The height, likewise: 9255 twips is about 6.4 inches. The table's lowest controls, the OČ row at
// 8280 twips, have to fit above it.
constexpr int clientHeightTwips = 9255;

// The window's own font, which the captions without a face of their own take.
constexpr FontStyle windowFont = font::sansLargeBold;

// A value too wide for its box prints wrapped and smaller, down to this many
// pixels of a 96 dpi screen (a 60-character name needs about five).
constexpr int smallestPrintedPixelSize = 4;

// Every box is read only: the sheet shows a Postava and takes no typing, and its texts come from
// showPostava. takesText in link_paste.cpp treats a read-only QLineEdit as no text box, so a paste
// while such a box has focus offers any text on the clipboard as a link.
constexpr Options leftBox = Option::ReadOnly;
// Options combine with | as flags. centreBox adds centring for the short boxes of numbers and
// bonuses, while the wider boxes for names and the like keep leftBox.
constexpr Options centreBox = Option::ReadOnly | Option::Centred;

// Labels and lines lie under the boxes, as they would on a painted form.
// clang-format off
inline constexpr ControlRow controls[] = {
    {"Label1", Kind::Label, "Jméno", 240, 240, 1575, 255, font::fixedBold},
    {"Label2", Kind::Label, "Povolání", 240, 600, 1695, 255, font::fixedBold},
    {"Label3", Kind::Label, "Subpovolání", 240, 960, 1695, 255, font::fixedBold},
    {"Label4", Kind::Label, "Životy", 240, 1560, 1575, 255, font::fixedBold},
    {"Label5", Kind::Label, "Magenergie", 240, 1920, 1575, 255, font::fixedBold},
    {"Label6", Kind::Label, "Síla", 240, 2520, 1575, 255, font::fixedBold},
    {"Label7", Kind::Label, "Odolnost", 240, 2880, 1575, 255, font::fixedBold},
    {"Label8", Kind::Label, "Obratnost", 240, 3240, 1695, 255, font::fixedBold},
    {"Label9", Kind::Label, "Inteligence", 3960, 2520, 1455, 255, font::fixedBold},
    {"Label10", Kind::Label, "Charisma", 3960, 2880, 1095, 255, font::fixedBold},
    {"Label11", Kind::Label, "Pohyblivost", 3960, 3240, 1575, 255, font::fixedBold},
    {"Label12", Kind::Label, "Rasa", 3600, 240, 1095, 255, font::fixedBold},
    {"Label13", Kind::Label, "Úroveň", 3600, 600, 1215, 255, font::fixedBold},
    {"Label14", Kind::Label, "Velikost", 240, 5160, 1575, 255, font::fixedBold},
    {"Label15", Kind::Label, "Výška", 3360, 5160, 1335, 255, font::fixedBold},
    {"Label16", Kind::Label, "Váha", 7200, 5160, 1095, 375, font::fixedBold},
    {"Label17", Kind::Label, "Zkušenost", 4200, 1560, 1230, 195, font::fixedBold, Option::Fitting},
    {"Label18", Kind::Label, "Peníze", 4200, 1920, 825, 195, font::fixedBold, Option::Fitting},
    {"Label19", Kind::Label, "coulů(cm)", 5520, 5160, 840, 195, font::sansBold, Option::Fitting},
    {"Label20", Kind::Label, "kg", 8640, 5160, 375, 255, font::sansBold},
    {"Label21", Kind::Label, "Nosnost", 240, 5520, 1095, 375, font::fixedBold},
    {"Label22", Kind::Label, "   Zbraň pro boj tváří v tvář", 240, 5880, 3375, 375, font::inherited},
    {"Label23", Kind::Label, "      UČ", 3360, 5880, 855, 255, font::inherited},
    {"Label24", Kind::Label, "    Utoč.", 4320, 5880, 855, 255, font::inherited},
    {"Label25", Kind::Label, "Zbraň pro střelecký souboj", 5520, 5880, 2895, 255, font::inherited},
    {"Label26", Kind::Label, "ÚČ", 8400, 5880, 375, 255, font::inherited},
    {"Label27", Kind::Label, "Útoč.", 8880, 5880, 495, 255, font::inherited},
    {"Label28", Kind::Label, "M", 9600, 5880, 375, 375, font::inherited},
    {"Label29", Kind::Label, "S", 10200, 5880, 375, 375, font::inherited},
    {"Label30", Kind::Label, "V", 10800, 5880, 375, 375, font::inherited},
    {"Label31", Kind::Label, "OČ", 480, 8400, 495, 255, font::inherited},
    {"Label32", Kind::Label, "mírné", 4320, 3600, 1215, 255, font::inherited},
    {"Label33", Kind::Label, "střední", 4320, 3960, 1215, 255, font::inherited},
    {"Label34", Kind::Label, "velké", 4320, 4320, 1215, 255, font::inherited},
    {"Label35", Kind::Label, "Postřeh", 7440, 2520, 855, 255, font::inherited},
    {"Label36", Kind::Label, "Objekty", 7680, 2880, 855, 255, font::inherited},
    {"Label37", Kind::Label, "náhodný", 7920, 3240, 975, 255, font::inherited},
    {"Label38", Kind::Label, "hledání", 7920, 3600, 855, 255, font::inherited},
    {"Label39", Kind::Label, "Mechan.", 7680, 3960, 975, 255, font::inherited},
    {"Label40", Kind::Label, "náhodný", 7920, 4320, 855, 255, font::inherited},
    {"Label41", Kind::Label, "hledání", 7920, 4680, 855, 255, font::inherited},
    {"Label42", Kind::Label, "mn", 2520, 5520, 375, 255, font::inherited},
    {"Label43", Kind::Label, "k%", 9600, 3240, 375, 375, font::inherited},
    {"Label44", Kind::Label, "%", 9600, 3600, 210, 240, font::inherited, Option::Fitting},
    {"Label45", Kind::Label, "k%", 9600, 4320, 375, 375, font::inherited},
    {"Label46", Kind::Label, "%", 9600, 4680, 375, 375, font::inherited},

    // Melee weapon table: outline, then the column and row dividers.
    {"Line1", Kind::Line, "", 360, 6360, 5400, 6360},
    {"Line2", Kind::Line, "", 5400, 6360, 5400, 8160},
    {"Line3", Kind::Line, "", 360, 8160, 5400, 8160},
    {"Line4", Kind::Line, "", 360, 6360, 360, 8160},
    {"Line5", Kind::Line, "", 3240, 6360, 3240, 8160},
    {"Line6", Kind::Line, "", 4320, 6360, 4320, 8160},
    {"Line7", Kind::Line, "", 360, 6960, 5400, 6960},
    {"Line8", Kind::Line, "", 360, 7560, 5400, 7560},
    // Ranged weapon table.
    {"Line9", Kind::Line, "", 5880, 6360, 11160, 6360},
    {"Line10", Kind::Line, "", 11160, 6360, 11160, 8160},
    {"Line11", Kind::Line, "", 5880, 8160, 11160, 8160},
    {"Line12", Kind::Line, "", 5880, 6360, 5880, 8160},
    {"Line13", Kind::Line, "", 8160, 6360, 8160, 8160},
    {"Line14", Kind::Line, "", 8760, 6360, 8760, 8160},
    {"Line15", Kind::Line, "", 9360, 6360, 9360, 8160},
    {"Line16", Kind::Line, "", 9960, 6360, 9960, 8160},
    {"Line17", Kind::Line, "", 10560, 6360, 10560, 8160},
    {"Line18", Kind::Line, "", 5880, 6960, 11160, 6960},
    {"Line19", Kind::Line, "", 5880, 7560, 11160, 7560},
    // Dashes in front of the three load rows.
    {"Line20", Kind::Line, "", 3960, 3720, 4200, 3720},
    {"Line21", Kind::Line, "", 3960, 4080, 4200, 4080},
    {"Line22", Kind::Line, "", 3960, 4440, 4200, 4440},
    // Perception outline: the two groups, then their rows.
    {"Line23", Kind::Line, "", 7440, 3000, 7560, 3000},
    {"Line24", Kind::Line, "", 7440, 4080, 7560, 4080},
    {"Line25", Kind::Line, "", 7560, 3360, 7800, 3360},
    {"Line26", Kind::Line, "", 7560, 3720, 7800, 3720},
    {"Line27", Kind::Line, "", 7560, 4440, 7800, 4440},
    {"Line28", Kind::Line, "", 7560, 4800, 7800, 4800},

    // The boxes, in field order: box N shows field N. Each is named by its
    // heading (and unit) for a screen reader, as no label is tied to it.
    {"Text1", Kind::TextBox, "", 2040, 240, 1455, 285, font::sans, leftBox, {}, "Jméno"},
    {"Text2", Kind::TextBox, "", 2040, 600, 1455, 285, font::sans, leftBox, {}, "Povolání"},
    {"Text3", Kind::TextBox, "", 2040, 960, 1455, 285, font::sans, leftBox, {}, "Subpovolání"},
    {"Text4", Kind::TextBox, "", 2040, 1560, 975, 285, font::sans, leftBox, {}, "Životy"},
    {"Text5", Kind::TextBox, "", 2040, 1920, 975, 285, font::sans, leftBox, {}, "Magenergie"},
    {"Text6", Kind::TextBox, "", 2040, 2520, 375, 285, font::sans, centreBox, {}, "Síla"},
    {"Text7", Kind::TextBox, "", 2520, 2520, 375, 285, font::sans, centreBox, {}, "Síla – bonus"},
    {"Text8", Kind::TextBox, "", 2040, 2880, 375, 285, font::sans, centreBox, {}, "Odolnost"},
    {"Text9", Kind::TextBox, "", 2520, 2880, 375, 285, font::sans, centreBox, {}, "Odolnost – bonus"},
    {"Text10", Kind::TextBox, "", 2040, 3240, 375, 285, font::sans, centreBox, {}, "Obratnost"},
    {"Text11", Kind::TextBox, "", 2520, 3240, 375, 285, font::sans, centreBox, {}, "Obratnost – bonus"},
    {"Text12", Kind::TextBox, "", 4920, 240, 1455, 285, font::sans, leftBox, {}, "Rasa"},
    {"Text13", Kind::TextBox, "IIIIII", 4920, 600, 1455, 285, font::sans, leftBox, {}, "Úroveň"},
    {"Text14", Kind::TextBox, "", 5880, 2520, 375, 285, font::sans, centreBox, {}, "Inteligence"},
    {"Text15", Kind::TextBox, "", 6360, 2520, 375, 285, font::sans, centreBox, {}, "Inteligence – bonus"},
    {"Text16", Kind::TextBox, "", 5880, 2880, 375, 285, font::sans, centreBox, {}, "Charisma"},
    {"Text17", Kind::TextBox, "", 6360, 2880, 375, 285, font::sans, centreBox, {}, "Charisma – bonus"},
    {"Text18", Kind::TextBox, "", 5880, 3240, 375, 285, font::sans, centreBox, {}, "Pohyblivost"},
    {"Text19", Kind::TextBox, "", 6360, 3240, 375, 285, font::sans, centreBox, {}, "Pohyblivost – bonus"},
    {"Text20", Kind::TextBox, "", 1920, 5040, 495, 285, font::sans, centreBox, {}, "Velikost"},
    {"Text21", Kind::TextBox, "", 4920, 5040, 495, 285, font::sans, centreBox, {}, "Výška v cm"},
    {"Text22", Kind::TextBox, "", 8040, 5040, 495, 285, font::sans, centreBox, {}, "Váha v kg"},
    {"Text23", Kind::TextBox, "", 5880, 1560, 1215, 285, font::sans, leftBox, {}, "Zkušenost"},
    {"Text24", Kind::TextBox, "", 5880, 1920, 495, 285, font::sans, leftBox, {}, "Peníze"},
    {"Text25", Kind::TextBox, "", 1920, 5400, 495, 285, font::sans, centreBox, {}, "Nosnost v mn"},
    {"Text26", Kind::TextBox, "", 1200, 8280, 615, 375, font::sansLarge, centreBox, {}, "Obranné číslo (OČ)"},
    {"Text27", Kind::TextBox, "", 5880, 3600, 375, 285, font::sans, centreBox, {}, "Pohyblivost, mírné zatížení"},
    {"Text28", Kind::TextBox, "", 6360, 3600, 375, 285, font::sans, centreBox, {}, "Pohyblivost, mírné zatížení – bonus"},
    {"Text29", Kind::TextBox, "", 5880, 3960, 375, 285, font::sans, centreBox, {}, "Pohyblivost, střední zatížení"},
    {"Text30", Kind::TextBox, "", 6360, 3960, 375, 285, font::sans, centreBox, {}, "Pohyblivost, střední zatížení – bonus"},
    {"Text31", Kind::TextBox, "", 5880, 4320, 375, 285, font::sans, centreBox, {}, "Pohyblivost, velké zatížení"},
    {"Text32", Kind::TextBox, "", 6360, 4320, 375, 285, font::sans, centreBox, {}, "Pohyblivost, velké zatížení – bonus"},
    {"Text33", Kind::TextBox, "", 9120, 3240, 375, 330, font::sansLarge, centreBox, {}, "Postřeh, objekty, náhodný v k%"},
    {"Text34", Kind::TextBox, "", 9120, 3600, 375, 330, font::sansLarge, centreBox, {}, "Postřeh, objekty, hledání v %"},
    {"Text35", Kind::TextBox, "", 9120, 4320, 375, 330, font::sansLarge, centreBox, {}, "Postřeh, mechanismy, náhodný v k%"},
    {"Text36", Kind::TextBox, "", 9120, 4680, 375, 330, font::sansLarge, centreBox, {}, "Postřeh, mechanismy, hledání v %"},
};
// clang-format on

// The boxes in the order Tab visits them, as the page reads: the left column,
// the middle column, perception, the rows of size and capacity, then OČ.
// clang-format off
inline constexpr int tabOrder[] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
    12, 13, 23, 24, 14, 15, 16, 17, 18, 19, 27, 28, 29, 30, 31, 32,
    33, 34, 35, 36,
    20, 21, 22, 25,
    26,
};
// clang-format on
static_assert(std::size(tabOrder) == rules::Postava::fieldCount);

} // namespace sheet
