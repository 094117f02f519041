#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rules {

// An optional sign, digits, and an optional fraction after "." or ",";
// anything else (spaces, exponents, "inf", hex) is no number, and neither is
// a value too large for a double.
std::optional<double> parseNumber(std::string_view text);

// Int(x): the largest whole number not above x.
double intOf(double x);

// Plain decimal text of a whole number: no exponent, no "-0", no plus sign,
// every digit written even far beyond 64-bit range; empty when not finite.
std::string wholeText(double whole);
std::string wholeText(int whole);

} // namespace rules
