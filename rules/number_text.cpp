#include "rules/number_text.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <locale>
#include <sstream>
#include <string>

namespace rules {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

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

    std::string plain(text);
    if (digits < text.size()) {
        if (text[digits] != '.' && text[digits] != ',')
            return std::nullopt;
        const std::string_view fraction = text.substr(digits + 1);
        if (fraction.empty())
            return std::nullopt;
        for (char c : fraction)
            if (!isDigit(c))
                return std::nullopt;
        plain[digits] = '.';
    }

    // The classic locale reads "." whatever the program's locale, rounds
    // correctly like strtod, and every standard library has it; floating
    // from_chars is missing from some.
    std::istringstream in(plain);
    in.imbue(std::locale::classic());
    double value = 0.0;
    in >> value;
    if (!in.eof())
        return std::nullopt;
    if (in.fail()) {
        // Too large is no usable number; too small is as good as zero, or as
        // the denormal some libraries give along with their complaint.
        if (text.substr(0, digits).find_first_not_of('0') != std::string_view::npos)
            return std::nullopt;
        if (!(std::isfinite(value) && std::fabs(value) < 1.0))
            value = 0.0;
    }
    return negative ? -value : value;
}

double intOf(double x) { return std::floor(x); }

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

std::string wholeText(int whole) { return std::to_string(whole); }

} // namespace rules
