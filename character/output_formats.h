#pragma once

#include <array>
#include <string_view>

namespace character {

// The forms a character is written out in, by the names the command line's
// --format takes and its completion offers: the character file, the text
// sheet and the printed sheet.
inline constexpr std::array<std::string_view, 3> outputFormatNames{"json", "text", "pdf"};

} // namespace character
