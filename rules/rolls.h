#pragma once

#include "rules/random_source.h"

#include <optional>
#include <string>
#include <string_view>

namespace rules {

// One draw: 1 ... sides.
int rollDie(int sides, rules::RandomSource& random);

// One draw first, then Int(r * 9 * v + v) for the vitality v; nothing when the
// text is no number or the result is not finite.
std::optional<std::string> monsterHitPoints(std::string_view vitality, rules::RandomSource& random);

// Why `vitality` gives no hit points, in Czech, naming it as `shown` writes it
// (its control characters written out).
std::string vitalityRefusal(std::string_view vitality, std::string_view shown);

} // namespace rules
