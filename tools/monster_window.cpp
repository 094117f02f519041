#include "tools/monster_window.h"

#include "formkit/form_kit.h"
#include "rules/rolls.h"
#include "tools/classic_look.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tools {

namespace {

using formkit::Kind;

constexpr formkit::Form form{"Form5", "Generator životů", 2580, 2055, true, dialogFont};

constexpr formkit::ControlRow monsterControls[] = {
    {"Text1", Kind::TextBox, "<Životaschopnost>", 360, 240, 1815, 285, {}, {}, {}, "Životaschopnost"},
    {"Label1", Kind::Label, "", 600, 840, 0, 0, {"MS Sans Serif", 12, true}, formkit::Option::Fitting, {}, "Výsledek"},
    {"Command1", Kind::Button, "Generuj", 240, 1560, 855, 375},
    {"Command2", Kind::Button, "OK", 1440, 1560, 855, 375},
};

} // namespace

MonsterWindow::MonsterWindow(rules::RandomSource& random, QWidget* parent) : QWidget(parent), random_(random)
{
    const formkit::Controls controls = formkit::buildForm(this, form, monsterControls);
    vitality_ = controls.get<QLineEdit>("Text1");
    result_ = controls.get<QLabel>("Label1");
    auto* generateButton = controls.get<QPushButton>("Command1");
    auto* okButton = controls.get<QPushButton>("Command2");
    connect(generateButton, &QPushButton::clicked, this, &MonsterWindow::generate);
    connect(okButton, &QPushButton::clicked, this, &QWidget::hide);
    placeholder_ = vitality_->text();
    vitality_->installEventFilter(this);
    vitality_->setFocus();
}

// However the box gets the focus, the first key typed replaces the placeholder.
bool MonsterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == vitality_ && event->type() == QEvent::FocusIn && vitality_->text() == placeholder_) {
        // A click places the caret after the focus has come: select after it.
        if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason)
            QMetaObject::invokeMethod(vitality_, &QLineEdit::selectAll, Qt::QueuedConnection);
        else
            vitality_->selectAll();
    }
    return QWidget::eventFilter(watched, event);
}

void MonsterWindow::generate()
{
    // A vitality that is no number clears the result; the draw is spent anyway.
    const auto hitPoints = rules::monsterHitPoints(vitality_->text().toStdString(), random_);
    QString shown = hitPoints ? QString::fromStdString(*hitPoints) : QString();
    // Cut off at the window's edge, a number would read as another one.
    result_->setText(shown);
    if (result_->x() + result_->sizeHint().width() > width())
        shown.clear();
    formkit::showResult(result_, shown);
    result_->adjustSize();
}

} // namespace tools
