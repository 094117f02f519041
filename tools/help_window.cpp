#include "tools/help_window.h"

#include "formkit/form_kit.h"
#include "tools/classic_look.h"
#include "tools/main_window_picture.h"

#include <QPixmap>

namespace tools {

namespace {

using formkit::Kind;
constexpr formkit::Options wrapped = formkit::Option::WordWrap;

constexpr formkit::Form form{"Form8", "Help", 9510, 6090, true, dialogFont};

// Each arrow: shaft from its caption to the tip, then two strokes from the tip
// 240 twips back and 120 up or down.
// clang-format off
constexpr formkit::ControlRow helpControls[] = {
    {"Label7", Kind::Label,
     "Své připomínky a dotazy k programu Tolem posílejte na adresu info@example.org. "
     "Nové verze a další informace najdete na domovských stránkách www.example.com nebo www.example.net",
     360, 120, 8655, 855, {}, wrapped | formkit::Option::Centred},
    {"Image1", Kind::Picture, "", 3000, 1320, 2820, 3405, {}, {}, {}, "Obrázek hlavního okna"},
    {"Label3", Kind::Label, "Zde najdete:v.ž.nestvůr, tabulku zkušeností...", 120, 1560, 1815, 495, {}, wrapped},
    {"Label1", Kind::Label, "Zde si zvol Úroveň postavy", 6960, 2520, 1935, 495, {}, wrapped},
    {"Label5", Kind::Label, "zde napiš rasu tvého hrdiny", 240, 2760, 2055, 375, {}, wrapped},
    // The padding spaces push the last word onto the second line.
    {"Label6", Kind::Label, "Zde napiš povolání tvého     hrdiny", 240, 3120, 2055, 375, {}, wrapped},
    {"Label4", Kind::Label, "Informace o nás", 7200, 3600, 1935, 495, {}, wrapped},
    {"Label2", Kind::Label, "Příkaz pro generování     postavy", 360, 3720, 1695, 495, {}, wrapped},
    {"Label8", Kind::Label, "Tato verze je optimalizována pro rozlišení 1024 x 768", 360, 4920, 8655, 615,
     {"Comic Sans MS", 9.75, true}, wrapped | formkit::Option::Centred},
    // 1: the level box, from its right.
    {"Line1", Kind::Line, "", 6720, 2760, 5640, 2760},
    {"Line2", Kind::Line, "", 5640, 2760, 5880, 2640},
    {"Line3", Kind::Line, "", 5640, 2760, 5880, 2880},
    // 2: "Generuj", from its left.
    {"Line4", Kind::Line, "", 2040, 3840, 3120, 3840},
    {"Line5", Kind::Line, "", 3120, 3840, 2880, 3720},
    {"Line6", Kind::Line, "", 3120, 3840, 2880, 3960},
    // 3: the tools menu; the tip stays left of the picture.
    {"Line7", Kind::Line, "", 1920, 1800, 2880, 1800},
    {"Line8", Kind::Line, "", 2880, 1800, 2640, 1680},
    {"Line9", Kind::Line, "", 2880, 1800, 2640, 1920},
    // 4: "O Programu", from its right.
    {"Line10", Kind::Line, "", 6960, 3840, 5760, 3840},
    {"Line11", Kind::Line, "", 5760, 3840, 6000, 3720},
    {"Line12", Kind::Line, "", 5760, 3840, 6000, 3960},
    // 5: the race box, from its left.
    {"Line13", Kind::Line, "", 2280, 2880, 3120, 2880},
    {"Line14", Kind::Line, "", 3120, 2880, 2880, 2760},
    {"Line15", Kind::Line, "", 3120, 2880, 2880, 3000},
    // 6: the profession box, from its left.
    {"Line16", Kind::Line, "", 2400, 3240, 3120, 3240},
    {"Line17", Kind::Line, "", 3120, 3240, 2880, 3120},
    {"Line18", Kind::Line, "", 3120, 3240, 2880, 3360},
};
// clang-format on

} // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent)
{
    const formkit::Controls controls = formkit::buildForm(this, form, helpControls);
    controls.get<formkit::PictureControl>("Image1")->setPainter(
        [](qreal ratio) { return QPixmap::fromImage(mainWindowPicture(ratio).image); });
}

} // namespace tools
