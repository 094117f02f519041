#include "tools/monster_window.h"

#include "tools/dialog_font.h"
#include "tools/rolls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tools {

namespace {

using ui::Kind;

constexpr ui::ControlRow monsterControls[] = {
    {"Text1", Kind::TextBox, "<Životaschopnost>", 360, 240, 1815, 285, {}, {}, {}, "Životaschopnost"},
    {"Label1", Kind::Label, "", 600, 840, 0, 0, {"MS Sans Serif", 12, true}, ui::Option::Fitting, {}, "Výsledek"},
    {"Command1", Kind::Button, "Generuj", 240, 1560, 855, 375},
    {"Command2", Kind::Button, "OK", 1440, 1560, 855, 375},
};

} // namespace

MonsterWindow::MonsterWindow(rules::RandomSource& random, QWidget* parent) : QWidget(parent), random_(random)
{
    setObjectName("Form5");
    setFont(ui::fontFor(dialogFont, font()));
    ui::makeFixedWindow(this, "Generator životů", ui::twipsRect(0, 0, 2580, 2055).size(), true);

    const ui::Controls controls = ui::buildControls(this, monsterControls);
    vitality_ = controls.get<QLineEdit>("Text1");
    result_ = controls.get<QLabel>("Label1");
    auto* generateButton = controls.get<QPushButton>("Command1");
    auto* okButton = controls.get<QPushButton>("Command2");
    connect(generateButton, &QPushButton::clicked, this, &MonsterWindow::generate);
    connect(okButton, &QPushButton::clicked, this, &QWidget::hide);
    vitality_->setFocus();
}

void MonsterWindow::generate()
{
    // A vitality that is no number clears the result; the draw is spent anyway.
    const auto hitPoints = monsterHitPoints(vitality_->text().toStdString(), random_);
    ui::showResult(result_, hitPoints ? QString::fromStdString(*hitPoints) : QString());
    result_->adjustSize();
}

} // namespace tools
