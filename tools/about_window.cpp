#include "tools/about_window.h"

#include "formkit/font_styles.h"
#include "formkit/form_kit.h"
#include "tools/classic_look.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace tools {

namespace {

using formkit::Kind;
namespace font = formkit::font;
constexpr formkit::Options wrapped = formkit::Option::WordWrap;

constexpr formkit::Form form{"Form3", "O Programu", 4515, 2730, false, dialogFont};

constexpr formkit::ControlRow aboutControls[] = {
    {"Label1", Kind::Label, "                           Tolem", 0, 240, 4695, 255, font::sansLargeBold, wrapped},
    // Starts left of the window so that its centre line matches the name's.
    // "1.0" is a fixed text of the window as designed, not the program's version.
    {"Label2", Kind::Label, "verze 1.0", -120, 960, 4215, 255, {}, wrapped | formkit::Option::Centred},
    {"Label3", Kind::Label, "Vytvořil", 120, 1320, 1455, 375, {}, wrapped},
    {"Label5", Kind::Label, "tým Tolem", 1560, 1320, 975, 375, {}, wrapped},
    {"Label6", Kind::Label, "Program: tým Tolem", 2520, 1200, 1935, 255, {}, wrapped},
    {"Label7", Kind::Label, "Pravidla: tým Tolem", 2520, 1560, 1935, 255, {}, wrapped},
    {"Label8", Kind::Label, "info@example.org", 1440, 1800, 1455, 375, {}, wrapped},
    {"Command1", Kind::Button, "OK", 1440, 2160, 1335, 495, font::sansLargeBold},
};

// The name's leading spaces put it on the version line's centre line in the
// face the window was drawn for; a stand-in's spaces are narrower or wider,
// so the font's word spacing makes up the difference.
void centreOver(QLabel* padded, const QLabel* centred)
{
    const QString text = padded->text();
    const QString name = text.trimmed();
    QFont font = padded->font();
    const auto padding = [&](qreal spacing) {
        font.setWordSpacing(spacing);
        const QFontMetricsF metrics(font);
        return metrics.horizontalAdvance(text) - metrics.horizontalAdvance(name);
    };
    // Word spacing may count once per space or once per run of them.
    const qreal unspread = padding(0), perUnit = padding(1) - unspread;
    if (perUnit <= 0)
        return;
    const qreal centre = centred->x() + centred->width() / 2.0;
    const qreal wanted = centre - QFontMetricsF(font).horizontalAdvance(name) / 2 - padded->x();
    padding((wanted - unspread) / perUnit);
    padded->setFont(font);
}

} // namespace

AboutWindow::AboutWindow(QWidget* parent) : QWidget(parent)
{
    const formkit::Controls controls = formkit::buildForm(this, form, aboutControls);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, classicGrey);
    setPalette(grey);
    setAutoFillBackground(true);

    centreOver(controls.get<QLabel>("Label1"), controls.get<QLabel>("Label2"));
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
