#include "rules/number_text.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

    std::string_view fraction;
    if (digits < text.size()) {
        if (text[digits] != '.' && text[digits] != ',')
            return std::nullopt;
        fraction = text.substr(digits + 1);
        if (fraction.empty())
            return std::nullopt;
        for (char c : fraction)
            if (!isDigit(c))
                return std::nullopt;
    }

    // The C library's strtod rounds correctly (glibc, musl) but reads the
    // decimal point of the program's locale, so it is given that one; the
    // text was checked above, so nothing else of the locale can show.
    std::string plain(text.substr(0, digits));
    if (!fraction.empty()) {
        plain += std::localeconv()->decimal_point;
        plain += fraction;
    }
    errno = 0;
    char* end = nullptr;
    double value = std::strtod(plain.c_str(), &end);
    if (end != plain.c_str() + plain.size())
        return std::nullopt;
    if (errno == ERANGE) {
        // Too large is no usable number; too small is as good as zero, or as
        // the denormal some libraries give along with their complaint.
        if (text.substr(0, digits).find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        if (!(std::isfinite(value) && std::fabs(value) < 1.0))
            value = 0.0;
    }
    return negative ? -value : value;
}

double intOf(double x)
{
    return std::floor(x);
}

std::string wholeText(double whole)
{
    if (!std::isfinite(whole))
        return {};
    if (whole == 0.0)
        return "0"; // also for -0
    if (std::fabs(whole) < 0x1p53)
        return std::to_string(static_cast<long long>(whole));
    // A double holds at most 309 integer digits. "%.0f" writes every one of
    // them exactly (glibc, musl) and no decimal point, so no locale shows;
    // floating to_chars is missing from some libraries.
    std::array<char, 400> buffer{};
    const int written = std::snprintf(buffer.data(), buffer.size(), "%.0f", whole);
    if (written <= 0 || static_cast<std::size_t>(written) >= buffer.size())
        return {};
    return std::string(buffer.data(), static_cast<std::size_t>(written));
}

std::string wholeText(int whole)
{
    return std::to_string(whole);
}

} // namespace rules
