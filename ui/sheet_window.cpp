#include "ui/sheet_window.h"

namespace ui {

// Placeholder until the sheet layout lands.
SheetWindow::SheetWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form2");
}

void SheetWindow::showPostava(const rules::Postava&) {}

void SheetWindow::present()
{
    show();
    raise();
}

} // namespace ui
