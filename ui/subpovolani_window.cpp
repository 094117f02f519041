/*
 * Builds the fixed Form4 window from a control table and turns each button's click into a chosen
 * signal carrying Upper or Lower. Both buttons start without captions; a caller fills them through
 * setCaptions before showing the window. Close requests are ignored, so only a choice can lead to
 * the window going away.
 */
#include "ui/subpovolani_window.h"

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

constexpr formkit::Form form{"Form4", "Subpovolání", 2595, 1770, false};

// Both captions are empty here and come only from setCaptions.
constexpr std::array<ControlRow, 2> form4Controls{{
    {"Command1", Kind::Button, "", 360, 360, 1815, 495, font::serifButton},
    {"Command2", Kind::Button, "", 360, 1080, 1815, 495, font::serifButton},
}};

} // namespace

SubpovolaniWindow::SubpovolaniWindow(QWidget* parent) : QWidget(parent)
{
    const formkit::Controls controls = formkit::buildForm(this, form, form4Controls);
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

void SubpovolaniWindow::setCaptions(const QString& upper, const QString& lower)
{
    upper_->setText(upper);
    lower_->setText(lower);
}

void SubpovolaniWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

} // namespace ui
