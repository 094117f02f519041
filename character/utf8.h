#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace character::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// The character at `at`, which moves past it; a byte that starts no valid
// sequence (overlong, a surrogate, beyond U+10FFFF, cut short) reads as
// U+FFFD and moves one byte.
char32_t next(std::string_view text, std::size_t& at);

// Whether `text` is UTF-8 as RFC 3629 defines it.
bool valid(std::string_view text);

void append(std::string& out, char32_t c);

// At most `most` characters of `text`, cut at a character's end.
std::string_view first(std::string_view text, std::size_t most);

} // namespace character::utf8
