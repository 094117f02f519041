/*
 * Builds the fixed Form4 window and turns each button's click into a chosen signal carrying Upper
 * or Lower. The window's name, title and size are set by hand before the control table is added to
 * it. Captions arrive later through setCaptions, and close requests are ignored, so only a choice
 * can lead to the window going away.
 */
#include "ui/subprofession_window.h"

#include "formkit/font_styles.h"
#include "formkit/form_kit.h"
#include "formkit/hasty_clicks.h"

#include <QCloseEvent>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

using formkit::ControlRow;
using formkit::Kind;
namespace font = formkit::font;

constexpr std::array<ControlRow, 2> form4Controls{{
    {"Command1", Kind::Button, "", 360, 360, 1815, 495, font::serifButton},
    {"Command2", Kind::Button, "", 360, 1080, 1815, 495, font::serifButton},
}};

} // namespace

SubprofessionWindow::SubprofessionWindow(QWidget* parent) : QWidget(parent)
{
    // The object name is set by hand here, since buildControls adds only the buttons.
    setObjectName("Form4");
    formkit::makeFixedWindow(this, "Subpovolání", QSize(formkit::px(2595), formkit::px(1770)), false);
    const formkit::Controls controls = formkit::buildControls(this, form4Controls);
    // These names must match the table's rows above.
    upper_ = controls.get<QPushButton>("Command1");
    lower_ = controls.get<QPushButton>("Command2");
    connect(upper_, &QPushButton::clicked, this, [this] { emit chosen(Upper); });
    connect(lower_, &QPushButton::clicked, this, [this] { emit chosen(Lower); });
    setTabOrder(upper_, lower_);
    // Focus starts on the upper choice, and tabbing moves to the lower one.
    upper_->setFocus();
    formkit::ignoreHastyClicks(*this);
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
