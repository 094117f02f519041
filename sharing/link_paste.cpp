#include "sharing/link_paste.h"

#include "sharing/file_drop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QWidget>

namespace sharing {

LinkPaste* LinkPaste::install(QWidget& window)
{
    auto* paste = new LinkPaste(&window);
    window.installEventFilter(paste);
    for (QWidget* control : window.findChildren<QWidget*>())
        control->installEventFilter(paste);
    return paste;
}

bool LinkPaste::eventFilter(QObject* watched, QEvent* event)
{
    // A text box claims the keys before any shortcut (ShortcutOverride); the
    // others get them as a plain key press.
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Paste))
        return QObject::eventFilter(watched, event);
    const QString link = droppedLink(QGuiApplication::clipboard()->mimeData());
    if (link.isEmpty())
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claimed here, so that the key press comes as a key press, which this filter takes.
        key->accept();
        return true;
    }
    emit pasted(link);
    return true;
}

} // namespace sharing
