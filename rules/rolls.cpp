#include "rules/rolls.h"

#include "rules/number_text.h"

#include <cmath>

namespace rules {

int rollDie(int sides, rules::RandomSource& random)
{
    return rules::rollSpan(random, sides, 1);
}

std::optional<std::string> monsterHitPoints(std::string_view vitality, rules::RandomSource& random)
{
    const double r = random.draw();
    const auto v = rules::parseNumber(vitality);
    if (!v)
        return std::nullopt;
    const double hitPoints = rules::intOf(r * 9 * *v + *v);
    if (!std::isfinite(hitPoints))
        return std::nullopt;
    return rules::wholeText(hitPoints);
}

std::string vitalityRefusal(std::string_view vitality, std::string_view shown)
{
    const std::string named = "„" + std::string(shown) + "“";
    if (!rules::parseNumber(vitality))
        return "Životaschopnost " + named + " není číslo (například 3, 2,5 nebo 2.5).";
    return "Pro životaschopnost " + named + " nelze životy vypočítat.";
}

} // namespace rules
