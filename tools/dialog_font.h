#pragma once

#include "formkit/form_kit.h"

namespace tools {

// The classic dialog font the tool windows were laid out for; its stand-in
// keeps the help captions breaking where their padding spaces expect.
inline constexpr formkit::FontStyle dialogFont{"MS Sans Serif", 8, false};

} // namespace tools
