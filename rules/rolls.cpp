/*
 * Turns draws from a RandomSource into a die roll or a monster's hit points, and reads vitality
 * text; vitalityRefusal repeats readVitality's checks in the same order to say which one failed.
 */
#include "rules/rolls.h"

#include "rules/number_text.h"

#include <cmath>

namespace rules {

int rollDie(int sides, rules::RandomSource& random)
{
    return rules::rollSpan(random, sides, 1);
}

namespace {

bool isSpace(char c)
{
    // Space, and the control characters from tab through carriage return, 9 to 13.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// "900 719 925 474 099"
std::string grouped(double whole)
{
    const std::string digits = rules::wholeText(whole);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A space goes before each digit that has a multiple of three digits after it: "1234"
        // becomes "1 234".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ' ';
        text += digits[i];
    }
    return text;
}

} // namespace

std::optional<double> readVitality(std::string_view text)
{
    const auto v = rules::parseNumber(trimmed(text));
    if (!v || *v < 0 || *v > largestVitality)
        return std::nullopt;
    return v;
}

std::optional<std::string> monsterHitPoints(std::string_view vitality, rules::RandomSource& random)
{
    // Drawn before the text is read, so a refused vitality still takes its one draw and later
    // rolls stay in step.
    const double r = random.draw();
    const auto v = readVitality(vitality);
    if (!v)
        return std::nullopt;
    // r = 0.5 and v = 2 pass 0.5 * 9 * 2 + 2 = 11 to intOf.
    const double hitPoints = rules::intOf(r * 9 * *v + *v);
    if (!std::isfinite(hitPoints))
        return std::nullopt;
    return rules::wholeText(hitPoints);
}

std::string vitalityRefusal(std::string_view vitality, std::string_view shown)
{
    const std::string named = "„" + std::string(shown) + "“";
    const auto v = rules::parseNumber(trimmed(vitality));
    if (!v)
        return "Životaschopnost " + named + " není číslo (například 3, 2,5 nebo 2.5).";
    if (*v < 0)
        return "Životaschopnost " + named + " je záporná; nestvůra má životaschopnost 0 nebo víc.";
    if (*v > largestVitality)
        return "Životaschopnost " + named + " je příliš velká: nejvýše " + grouped(largestVitality)
               + ", jinak by životy nevyšly přesně.";
    // Reached only by a text that passes all three checks above.
    return "Pro životaschopnost " + named + " nelze životy vypočítat.";
}

} // namespace rules
