/*
 * Parses dice notation into a DiceExpression, throws it and formats the result. parseDice drops
 * whitespace, then reads an optional count, a 'k' or 'K', the sides and an optional signed
 * modifier, and checks each number against the header limits. takeDigits removes each digit run
 * from the front of the view as it is read. throwDice draws one die per count and adds the
 * modifier once. diceText writes the total, with the single throws after it when there were
 * several.
 */
#include "rules/dice_notation.h"

#include "rules/rolls.h"

#include <algorithm>

namespace rules {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isSpace(char c)
{
    // ASCII space plus tab, line feed, vertical tab, form feed and carriage return (codes 9 to
    // 13).
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The digits at the front of `text`, taken off it.
std::string_view takeDigits(std::string_view& text)
{
    const auto end = std::find_if_not(text.begin(), text.end(), isDigit);
    const std::string_view digits = text.substr(0, static_cast<std::size_t>(end - text.begin()));
    text.remove_prefix(digits.size());
    return digits;
}

// Small whole numbers only; "007" is fine, an empty or longer text is not.
std::optional<int> boundedNumber(std::string_view digits, int low, int high)
{
    // Refusing more than four digits keeps the loop below 9999, so the int cannot overflow before
    // the range check.
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DiceExpression> parseDice(std::string_view text)
{
    std::string compact;
    // Whitespace is dropped anywhere, even inside numbers, so "3 k 6" reads as "3k6" and "1 0" as
    // "10".
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact), [](char c) { return !isSpace(c); });
    std::string_view rest = compact;

    // [count] k sides, or sides alone: "6" and "k6" are one die.
    DiceExpression expression;
    std::string_view count = takeDigits(rest);
    // Without a 'k', the leading digits are the sides and the count is cleared below: "10" is one
    // ten-sided die.
    std::string_view sides = count;
    if (!rest.empty() && (rest.front() == 'k' || rest.front() == 'K')) {
        rest.remove_prefix(1);
        // In "k6" the count is empty, so dice keeps its default of 1.
        sides = takeDigits(rest);
    } else {
        count = {};
    }
    // An explicit count of "0" fails the 1..maxDice range and refuses the whole text.
    if (!count.empty()) {
        const auto dice = boundedNumber(count, 1, maxDice);
        if (!dice)
            return std::nullopt;
        expression.dice = *dice;
    }
    // Empty or too few sides refuse the text, as in "3k", "k" or "1".
    const auto sideCount = boundedNumber(sides, 2, maxSides);
    if (!sideCount)
        return std::nullopt;
    expression.sides = *sideCount;

    if (!rest.empty()) {
        const char sign = rest.front();
        if (sign != '+' && sign != '-')
            return std::nullopt;
        rest.remove_prefix(1);
        const auto modifier = boundedNumber(takeDigits(rest), 0, maxModifier);
        // A sign with no digits, or anything after the digits such as "2k6+1+1", refuses the text.
        if (!modifier || !rest.empty())
            return std::nullopt;
        // For example, "2k10+1" gives dice 2, sides 10 and modifier 1.
        expression.modifier = sign == '-' ? -*modifier : *modifier;
    }
    return expression;
}

std::string diceNotationHint()
{
    return "Zadejte 6, 10 nebo např. 3k6, 2k10+1, k6-1 (nejvýš " + std::to_string(maxDice) + " kostek o 2 až "
           + std::to_string(maxSides) + " stěnách, přičíst či odečíst nejvýš " + std::to_string(maxModifier) + ").";
}

std::string diceRefusal(std::string_view shown)
{
    return "Výraz „" + std::string(shown) + "“ není hod kostkou. " + diceNotationHint();
}

DiceThrow throwDice(const DiceExpression& expression, rules::RandomSource& random)
{
    DiceThrow result;
    result.rolls.reserve(static_cast<std::size_t>(expression.dice));
    for (int i = 0; i < expression.dice; ++i) {
        result.rolls.push_back(rollDie(expression.sides, random));
        result.total += result.rolls.back();
    }
    // The modifier is added once, after all dice.
    result.total += expression.modifier;
    return result;
}

std::string diceText(const DiceThrow& result)
{
    std::string text = std::to_string(result.total);
    // The parenthesised throws leave out the modifier, so "2k6+1" throwing 3 and 5 reads "9 (3,
    // 5)".
    if (result.rolls.size() > 1) {
        text += " (";
        for (std::size_t i = 0; i < result.rolls.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += std::to_string(result.rolls[i]);
        }
        text += ')';
    }
    return text;
}

} // namespace rules
