#include "tools/experience_table_window.h"

#include "formkit/form_kit.h"
#include "tools/experience_table_picture.h"

#include <QPixmap>

namespace tools {

namespace {

constexpr formkit::Form form{"Form6", "Tabulka", 6600, 4860, true};

// The picture is two pixels wider than the window; its right edge is cut off.
constexpr formkit::ControlRow tableControls[] = {
    {"Image1", formkit::Kind::Picture, "", 0, 0, 6630, 4845, {}, {}, {}, "Tabulka zkušeností"},
};

} // namespace

ExperienceTableWindow::ExperienceTableWindow(QWidget* parent) : QWidget(parent)
{
    const formkit::Controls controls = formkit::buildForm(this, form, tableControls);
    controls.get<formkit::PictureControl>("Image1")->setPainter(
        [](qreal ratio) { return QPixmap::fromImage(experienceTablePicture(ratio)); });
}

} // namespace tools
