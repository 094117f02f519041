#include "ui/subprofession_window.h"

#include "ui/form_kit.h"

#include <QCloseEvent>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

constexpr FontStyle buttonFont{"Times New Roman", 9.75, true};

constexpr std::array<ControlRow, 2> form4Controls{{
    {"Command1", Kind::Button, "", 360, 360, 1815, 495, buttonFont},
    {"Command2", Kind::Button, "", 360, 1080, 1815, 495, buttonFont},
}};

} // namespace

SubprofessionWindow::SubprofessionWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form4");
    makeFixedWindow(this, "Subpovolání", QSize(px(2595), px(1770)), false);
    const QHash<QString, QWidget*> controls = buildControls(this, form4Controls);
    auto* upper = static_cast<QPushButton*>(controls["Command1"]);
    auto* lower = static_cast<QPushButton*>(controls["Command2"]);
    connect(upper, &QPushButton::clicked, this, [this] { emit chosen(Upper); });
    connect(lower, &QPushButton::clicked, this, [this] { emit chosen(Lower); });
    setTabOrder(upper, lower);
    upper->setFocus();
}

void SubprofessionWindow::setCaptions(const QString& upper, const QString& lower)
{
    findChild<QPushButton*>("Command1")->setText(upper);
    findChild<QPushButton*>("Command2")->setText(lower);
}

void SubprofessionWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace ui
