#include "ui/present_window.h"

#include "ui/form_kit.h"

#include <QWidget>

namespace ui {

void presentWindow(QWidget& window)
{
    // Qt marks a window as moved once anything has placed it.
    const bool firstShowing = !window.isVisible() && !window.testAttribute(Qt::WA_Moved);
    if (firstShowing)
        centreOnScreen(&window);
    window.show();
    // The frame is known only once shown (where the platform tells at once).
    if (firstShowing)
        centreOnScreen(&window);
    window.raise();
    window.activateWindow();
}

} // namespace ui
