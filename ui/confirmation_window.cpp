#include "ui/confirmation_window.h"

#include "ui/form_kit.h"

#include <QCloseEvent>
#include <QPushButton>

#include <array>

namespace ui {

namespace {

constexpr std::array<ControlRow, 3> form7Controls{{
    {"Label1", Kind::Label, "Postava je vygenerována, chcete vidět osobní deník?", 0, 0, 2535, 675,
     {"MS Sans Serif", 9.75, false}, Centred | WordWrap},
    {"Command1", Kind::Button, "Podívat", 120, 600, 1095, 375},
    {"Command2", Kind::Button, "Zpět", 1440, 600, 1095, 375},
}};

} // namespace

ConfirmationWindow::ConfirmationWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form7");
    setAttribute(Qt::WA_DeleteOnClose);
    makeFixedWindow(this, "Tolem", QSize(px(2700), px(1050)), true);
    const QHash<QString, QWidget*> controls = buildControls(this, form7Controls);
    auto* view = static_cast<QPushButton*>(controls["Command1"]);
    auto* back = static_cast<QPushButton*>(controls["Command2"]);
    connect(view, &QPushButton::clicked, this, &ConfirmationWindow::viewRequested);
    connect(back, &QPushButton::clicked, this, &ConfirmationWindow::backRequested);
    setTabOrder(view, back);
    view->setFocus();
}

void ConfirmationWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

} // namespace ui
