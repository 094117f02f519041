#pragma once

#include "rules/random_source.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rules {

inline constexpr int maxDice = 100;
inline constexpr int maxSides = 1000;
inline constexpr int maxModifier = 1000;

struct DiceExpression {
    int dice = 1;
    int sides = 6;
    int modifier = 0;
    bool operator==(const DiceExpression&) const = default;
};

// "6" and "10" as the dice window's buttons, or "3k6", "2k10+1", "k6-1",
// spaces anywhere; nothing for any other text or beyond the limits.
std::optional<DiceExpression> parseDice(std::string_view text);

// What the notation takes, in Czech, for a refused expression.
std::string diceNotationHint();

// Why a refused expression is no throw, and what the notation takes, naming
// it as `shown` writes it (its control characters written out).
std::string diceRefusal(std::string_view shown);

struct DiceThrow {
    int total = 0;
    std::vector<int> rolls;
};

// One draw per die, in order.
DiceThrow throwDice(const DiceExpression& expression, rules::RandomSource& random);

// "4", or the total and the single throws: "11 (3, 6, 2)".
std::string diceText(const DiceThrow& result);

} // namespace rules
