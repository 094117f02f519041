#include "ui/present_window.h"

#include "ui/form_kit.h"

#include <QWidget>

namespace ui {

void presentWindow(QWidget& window)
{
    // Qt marks a window as moved once anything has placed it.
    if (!window.isVisible() && !window.testAttribute(Qt::WA_Moved))
        centreOnScreen(&window);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace ui
