#pragma once

#include "rules/random_source.h"
#include "tools/dice_notation.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace cli {

using tools::DiceExpression;
using tools::DiceThrow;
using tools::maxDice;
using tools::maxModifier;
using tools::maxSides;
using tools::throwDice;

// The notation of tools::parseDice, from the command line's text.
std::optional<DiceExpression> parseDice(const QString& text);

// The throw as one line of output.
QByteArray diceLine(const DiceThrow& result);

} // namespace cli
