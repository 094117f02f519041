#include "ui/confirmation_window.h"

#include "ui/font_styles.h"
#include "ui/form_kit.h"

#include <QPushButton>

#include <array>

namespace ui {

namespace {

constexpr std::array<ControlRow, 3> form7Controls{{
    {"Label1", Kind::Label, "Postava je vygenerována, chcete vidět osobní deník?", 0, 0, 2535, 675,
     font::sansLarge, Option::Centred | Option::WordWrap},
    {"Command1", Kind::Button, "Podívat", 120, 600, 1095, 375},
    {"Command2", Kind::Button, "Zpět", 1440, 600, 1095, 375},
}};

} // namespace

ConfirmationWindow::ConfirmationWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form7");
    makeFixedWindow(this, "Tolem", QSize(px(2700), px(1050)), true);
    const Controls controls = buildControls(this, form7Controls);
    auto* view = controls.get<QPushButton>("Command1");
    auto* back = controls.get<QPushButton>("Command2");
    connect(view, &QPushButton::clicked, this, &ConfirmationWindow::viewRequested);
    connect(back, &QPushButton::clicked, this, &ConfirmationWindow::backRequested);
    setTabOrder(view, back);
    view->setFocus();
}

} // namespace ui
