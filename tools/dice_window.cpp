/*
 * Builds the die window from its control table, then ties each entry of dieButtons to its button,
 * so that a press draws one number from the shared random source and shows it in the result label.
 * Each press makes a new draw, and the label shows only the latest one.
 */
#include "tools/dice_window.h"

#include "formkit/form_kit.h"
#include "rules/rolls.h"
#include "tools/classic_look.h"

#include <QLabel>
#include <QPushButton>

namespace tools {

namespace {

using formkit::Kind;

constexpr formkit::Form form{"Form9", "Kostka", 3165, 1950, true, dialogFont};

// clang-format off
constexpr formkit::ControlRow diceControls[] = {
    {"Label1", Kind::Label, "", 1200, 360, 615, 615, {"Times New Roman", 24, true}, formkit::Option::Centred, {}, "Výsledek"},
    // The die face around the number.
    {"Line1", Kind::Line, "", 1080, 240, 1080, 1080},
    {"Line2", Kind::Line, "", 1920, 1080, 1080, 1080},
    {"Line3", Kind::Line, "", 1920, 240, 1920, 1080},
    {"Line4", Kind::Line, "", 1080, 240, 1920, 240},
    {"Command1", Kind::Button, "Hoď si 6k", 360, 1320, 975, 495},
    {"Command2", Kind::Button, "Hoď si 10k", 1680, 1320, 975, 495},
};
// clang-format on

} // namespace

DiceWindow::DiceWindow(rules::RandomSource& random, QWidget* parent) : QWidget(parent), random_(random)
{
    const formkit::Controls controls = formkit::buildForm(this, form, diceControls);
    result_ = controls.get<QLabel>("Label1");
    // Each lambda captures its own side count by value, so every button keeps its die after the
    // loop ends.
    for (const DieButton& die : dieButtons)
        connect(controls.get<QPushButton>(die.control), &QPushButton::clicked, this,
                [this, sides = die.sides] { throwDie(sides); });
    // The first listed entry, the six-sided die, gets the focus.
    controls.get<QPushButton>(dieButtons.front().control)->setFocus();
}

void DiceWindow::throwDie(int sides)
{
    formkit::showResult(result_, QString::number(rules::rollDie(sides, random_)));
}

} // namespace tools
