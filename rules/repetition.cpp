/*
 * Writes the count and seed ranges as Czech texts and reads a seed from text; grouped spaces a
 * number's digits in threes from the right.
 */
#include "rules/repetition.h"

#include <charconv>
#include <limits>

namespace rules {

namespace {

// Thousands set apart by spaces, as Czech writes a large number.
std::string grouped(int number)
{
    std::string digits = std::to_string(number);
    // From the right: 1000000 has 7 digits, so spaces go in at 4 and then at 1, giving "1 000
    // 000"; the loop stops once the position reaches 0.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), " ");
    return digits;
}

} // namespace

std::string countRange()
{
    return "od 1 do " + grouped(maxCount);
}

std::optional<std::uint64_t> seedOf(std::string_view text)
{
    // Digits only, so a sign, spaces or empty text fail before parsing; from_chars then refuses a
    // value above 2^64 - 1.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return seed;
}

std::string seedRange()
{
    return "od 0 do " + std::to_string(std::numeric_limits<std::uint64_t>::max());
}

} // namespace rules
