#include "sharing/background_menu.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QWidget>

namespace sharing {

BackgroundMenu::BackgroundMenu(QWidget& area, QMenu* menu) : QObject(&area), area_(area), menu_(menu)
{
    area.installEventFilter(this);
}

bool BackgroundMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &area_ || event->type() != QEvent::ContextMenu)
        return QObject::eventFilter(watched, event);
    // A control without a menu of its own passes the request on to the area.
    auto* request = static_cast<QContextMenuEvent*>(event);
    QWidget* under = area_.childAt(request->pos());
    if (under && under->focusPolicy() != Qt::NoFocus)
        return false;
    menu_->popup(request->globalPos());
    return true;
}

} // namespace sharing
