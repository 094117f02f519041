#pragma once

#include "rules/random_source.h"

#include <optional>
#include <string>
#include <string_view>

namespace rules {

// One draw: 1 ... sides.
int rollDie(int sides, rules::RandomSource& random);

// The largest vitality v for which Int(r * 9 * v + v) stays exact: every
// result lies below 10 * v, and up to 2^53 a double holds each whole number.
inline constexpr double largestVitality = static_cast<double>(static_cast<long long>(0x1p53 / 10));
static_assert(largestVitality * 10 <= 0x1p53 && (largestVitality + 1) * 10 > 0x1p53);

// A vitality as the tools take it: a number (spaces a keyboard adds around it
// allowed) from 0 to largestVitality; nothing for any other text.
std::optional<double> readVitality(std::string_view text);

// One draw first, then Int(r * 9 * v + v) for the vitality v; nothing when
// readVitality takes no vitality from the text.
std::optional<std::string> monsterHitPoints(std::string_view vitality, rules::RandomSource& random);

// Why `vitality` gives no hit points, in Czech, naming it as `shown` writes it
// (its control characters written out).
std::string vitalityRefusal(std::string_view vitality, std::string_view shown);

} // namespace rules
