#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace character {

// The longest name a character is made with, in Unicode code points: with it
// every character's link fits a QR code a phone reads from its screen. Files
// and links with longer names, made before, still open.
inline constexpr std::size_t longestName = 60;

// Why `name` (UTF-8) cannot name a new character, in Czech; empty when it can.
std::string nameProblem(std::string_view name);

} // namespace character
