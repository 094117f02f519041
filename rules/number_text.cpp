/*
 * Converts between the record's number texts and doubles. parseNumber reads short whole numbers
 * itself and hands longer or fractional text to from_chars. intOf rounds down, and wholeText
 * writes whole values back without exponent or sign quirks.
 */
#include "rules/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace rules {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<double> parseNumber(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t digits = 0;
    while (digits < text.size() && isDigit(text[digits]))
        ++digits;
    if (digits == 0)
        return std::nullopt;

    // The rule fields hold short whole numbers; read those without a copy.
    if (digits == text.size() && digits <= 15) {
        double whole = 0;
        for (char c : text)
            whole = whole * 10 + (c - '0');
        return negative ? -whole : whole;
    }

    std::string plain(text); // from_chars wants "." and no sign
    if (digits < text.size()) {
        // Either '.' or ',' may separate the fraction and is rewritten as '.', so "-2,5" gives
        // -2.5.
        if (text[digits] != '.' && text[digits] != ',')
            return std::nullopt;
        const std::string_view fraction = text.substr(digits + 1);
        // A separator without digits after it, as in "3.", is refused.
        if (fraction.empty())
            return std::nullopt;
        for (char c : fraction)
            if (!isDigit(c))
                return std::nullopt;
        plain[digits] = '.';
    }

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(plain.data(), plain.data() + plain.size(), value, std::chars_format::fixed);
    // The integer digits tell the two cases apart: only a non-zero digit there can make the value
    // overflow.
    if (error == std::errc::result_out_of_range) {
        // Too large is no usable number; too small is as good as zero.
        if (text.substr(0, digits).find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        value = 0.0;
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

double intOf(double x)
{
    // Rounds down rather than toward zero: -0.5 gives -1.
    return std::floor(x);
}

std::string wholeText(double whole)
{
    if (!std::isfinite(whole))
        return {};
    // -0.0 compares equal to 0.0, so it is written "0".
    if (whole == 0.0)
        return "0"; // also for -0
    // Below 2^53 a whole double converts to long long exactly.
    if (std::fabs(whole) < 0x1p53)
        return std::to_string(static_cast<long long>(whole));
    // A double holds at most 309 integer digits.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole, std::chars_format::fixed, 0);
    if (error != std::errc())
        return {};
    return std::string(buffer.data(), end);
}

std::string wholeText(int whole)
{
    return std::to_string(whole);
}

} // namespace rules
