/*
 * Adapts the tools' dice parsing and throw text to Qt strings for the command line.
 */
#include "cli/dice.h"

namespace cli {

std::optional<DiceExpression> parseDice(const QString& text)
{
    return tools::parseDice(text.toStdString());
}

QByteArray diceLine(const DiceThrow& result)
{
    return QByteArray::fromStdString(tools::diceText(result)) + '\n';
}

} // namespace cli
