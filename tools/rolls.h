#pragma once

#include "rules/random_source.h"

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// One draw: 1 ... sides.
int rollDie(int sides, rules::RandomSource& random);

// One draw first, then Int(r * 9 * v + v) for the vitality v; nothing when the
// text is no number or the result is not finite.
std::optional<std::string> monsterHitPoints(std::string_view vitality, rules::RandomSource& random);

} // namespace tools
