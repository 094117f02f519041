#include "cli/dice.h"

#include "tools/rolls.h"

#include <QRegularExpression>

namespace cli {

namespace {

// Small whole numbers only; "007" is fine, an empty or longer text is not.
std::optional<int> boundedNumber(QStringView digits, int low, int high)
{
    if (digits.isEmpty() || digits.size() > 4)
        return std::nullopt;
    const int value = digits.toInt();
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DiceExpression> parseDice(const QString& text)
{
    static const QRegularExpression notation(QStringLiteral("^(?:([0-9]*)[kK])?([0-9]+)(?:([+-])([0-9]+))?$"));
    QString compact = text;
    compact.remove(QRegularExpression(QStringLiteral("\\s")));
    const auto match = notation.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    // "6" and "k6" are one die.
    DiceExpression expression;
    const QStringView count = match.capturedView(1);
    if (!count.isEmpty()) {
        const auto dice = boundedNumber(count, 1, maxDice);
        if (!dice)
            return std::nullopt;
        expression.dice = *dice;
    }
    const auto sides = boundedNumber(match.capturedView(2), 2, maxSides);
    if (!sides)
        return std::nullopt;
    expression.sides = *sides;
    if (match.capturedLength(3) > 0) {
        const auto modifier = boundedNumber(match.capturedView(4), 0, maxModifier);
        if (!modifier)
            return std::nullopt;
        expression.modifier = match.capturedView(3) == QLatin1String("-") ? -*modifier : *modifier;
    }
    return expression;
}

DiceThrow throwDice(const DiceExpression& expression, rules::RandomSource& random)
{
    DiceThrow result;
    result.rolls.reserve(static_cast<std::size_t>(expression.dice));
    for (int i = 0; i < expression.dice; ++i) {
        result.rolls.push_back(tools::rollDie(expression.sides, random));
        result.total += result.rolls.back();
    }
    result.total += expression.modifier;
    return result;
}

QByteArray diceLine(const DiceThrow& result)
{
    QByteArray line = QByteArray::number(result.total);
    if (result.rolls.size() > 1) {
        line += " (";
        for (std::size_t i = 0; i < result.rolls.size(); ++i) {
            if (i > 0)
                line += ", ";
            line += QByteArray::number(result.rolls[i]);
        }
        line += ')';
    }
    line += '\n';
    return line;
}

} // namespace cli
