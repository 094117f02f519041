#include "ui/subprofession_window.h"

#include "ui/font_styles.h"
#include "ui/form_kit.h"

#include <QCloseEvent>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

constexpr std::array<ControlRow, 2> form4Controls{{
    {"Command1", Kind::Button, "", 360, 360, 1815, 495, font::serifButton},
    {"Command2", Kind::Button, "", 360, 1080, 1815, 495, font::serifButton},
}};

} // namespace

SubprofessionWindow::SubprofessionWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form4");
    makeFixedWindow(this, "Subpovolání", QSize(px(2595), px(1770)), false);
    const Controls controls = buildControls(this, form4Controls);
    upper_ = controls.get<QPushButton>("Command1");
    lower_ = controls.get<QPushButton>("Command2");
    connect(upper_, &QPushButton::clicked, this, [this] { emit chosen(Upper); });
    connect(lower_, &QPushButton::clicked, this, [this] { emit chosen(Lower); });
    setTabOrder(upper_, lower_);
    upper_->setFocus();
}

void SubprofessionWindow::setCaptions(const QString& upper, const QString& lower)
{
    upper_->setText(upper);
    lower_->setText(lower);
}

void SubprofessionWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace ui
