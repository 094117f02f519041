/*
 * Builds the small window that asks whether to open the generated character's diary from a
 * three-row control table, and turns its two buttons into the viewRequested and backRequested
 * signals. Focus starts on "Podívat" and returns there each time the program itself shows the
 * window.
 */
#include "ui/confirmation_window.h"

#include "formkit/font_styles.h"
#include "formkit/form_kit.h"
#include "formkit/hasty_clicks.h"

#include <QPushButton>
#include <QShowEvent>

#include <array>

namespace ui {

namespace {

using formkit::ControlRow;
using formkit::Kind;
using formkit::Option;
namespace font = formkit::font;

constexpr formkit::Form form{"Form7", "Tolem", 2700, 1050, true};

// clang-format off
constexpr std::array<ControlRow, 3> form7Controls{{
    {"Label1", Kind::Label, "Postava je vygenerována, chcete vidět osobní deník?", 0, 0, 2535, 675,
     font::sansLarge, Option::Centred | Option::WordWrap},
    {"Command1", Kind::Button, "Podívat", 120, 600, 1095, 375},
    {"Command2", Kind::Button, "Zpět", 1440, 600, 1095, 375},
}};
// clang-format on

} // namespace

ConfirmationWindow::ConfirmationWindow(QWidget* parent) : QWidget(parent)
{
    const formkit::Controls controls = formkit::buildForm(this, form, form7Controls);
    // Kept as a member so that showEvent can move focus back to this button on every later
    // showing.
    view_ = controls.get<QPushButton>("Command1");
    auto* view = view_;
    auto* back = controls.get<QPushButton>("Command2");
    connect(view, &QPushButton::clicked, this, &ConfirmationWindow::viewRequested);
    connect(back, &QPushButton::clicked, this, &ConfirmationWindow::backRequested);
    setTabOrder(view, back);
    view->setFocus();
    formkit::ignoreHastyClicks(*this);
}

// Left on "Zpět" last time, the focus would let Space dismiss it unread.
void ConfirmationWindow::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only the program's own show() resets focus, so restoring the window keeps the user's focus
    // where it was.
    if (!event->spontaneous())
        view_->setFocus();
    QWidget::showEvent(event);
}

} // namespace ui
