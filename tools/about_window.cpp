#include "tools/about_window.h"

#include "tools/dialog_font.h"
#include "ui/font_styles.h"
#include "ui/form_kit.h"

#include <QKeyEvent>
#include <QPushButton>

namespace tools {

namespace {

using ui::Kind;
constexpr ui::Options wrapped = ui::Option::WordWrap;

constexpr ui::ControlRow aboutControls[] = {
    {"Label1", Kind::Label, "                           Tolem", 0, 240, 4695, 255, ui::font::sansLargeBold, wrapped},
    // Starts left of the window so that its centre line matches the name's.
    {"Label2", Kind::Label, "verze 1.0", -120, 960, 4215, 255, {}, wrapped | ui::Option::Centred},
    {"Label3", Kind::Label, "Vytvořil", 120, 1320, 1455, 375, {}, wrapped},
    {"Label5", Kind::Label, "tým Tolem", 1560, 1320, 975, 375, {}, wrapped},
    {"Label6", Kind::Label, "Program: tým Tolem", 2520, 1200, 1935, 255, {}, wrapped},
    {"Label7", Kind::Label, "Pravidla: tým Tolem", 2520, 1560, 1935, 255, {}, wrapped},
    {"Label8", Kind::Label, "info@example.org", 1440, 1800, 1455, 375, {}, wrapped},
    {"Command1", Kind::Button, "OK", 1440, 2160, 1335, 495, ui::font::sansLargeBold},
};

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form3");
    setFont(ui::fontFor(dialogFont, font()));
    ui::makeFixedWindow(this, "O Programu", ui::twipsRect(0, 0, 4515, 2730).size(), false);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(192, 192, 192));
    setPalette(grey);
    setAutoFillBackground(true);

    const ui::Controls controls = ui::buildControls(this, aboutControls);
    ok_ = controls.get<QPushButton>("Command1");
    ok_->setDefault(true);
    connect(ok_, &QPushButton::clicked, this, &QWidget::hide);
    ok_->setFocus();
}

// Enter reaches the window itself when the button does not hold the focus.
void AboutWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        ok_->click();
    else
        QWidget::keyPressEvent(event);
}

} // namespace tools
