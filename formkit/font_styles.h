#pragma once

// The faces the windows were laid out for, by what they are; the program
// registers a stand-in for each (app/fonts.cpp).

#include "formkit/control_row.h"

namespace formkit::font {

inline constexpr FontStyle sans{"MS Sans Serif", 8.25, false};
inline constexpr FontStyle sansBold{"MS Sans Serif", 8.25, true};
inline constexpr FontStyle sansLarge{"MS Sans Serif", 9.75, false};
inline constexpr FontStyle sansLargeBold{"MS Sans Serif", 9.75, true};
inline constexpr FontStyle fixedBold{"Lucida Console", 9.75, true};
// The buttons of the main and the sub-profession window.
inline constexpr FontStyle serifButton{"Times New Roman", 9.75, true};
// Whatever font the window has.
inline constexpr FontStyle inherited{};

} // namespace formkit::font
