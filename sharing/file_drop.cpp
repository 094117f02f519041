/*
 * Finds the single local file or the single character link in drag data, and turns drops on a
 * watched window into dropped or linkDropped; install watches the window and the controls it
 * holds, so text boxes never take the drop themselves.
 */
#include "sharing/file_drop.h"

#include "character/link.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace sharing {

QString droppedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    const QList<QUrl> urls = data->urls();
    // Several items, or a remote address, give nothing.
    if (urls.size() != 1 || !urls.constFirst().isLocalFile())
        return {};
    return urls.constFirst().toLocalFile();
}

QString droppedLink(const QMimeData* data)
{
    if (!data)
        return {};
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // When the drag carries addresses, only a single one is tested, fully encoded, and its
        // text is not looked at.
        if (urls.size() != 1)
            return {};
        const QString link = urls.constFirst().toString(QUrl::FullyEncoded);
        return character::looksLikeCharacterLink(link.toStdString()) ? link : QString();
    }
    const QString text = data->text().trimmed();
    // Text is trimmed first, so spaces around a pasted link do not stop it.
    return data->hasText() && character::looksLikeCharacterLink(text.toStdString()) ? text : QString();
}

FileDrop* FileDrop::install(QWidget& window)
{
    auto* drop = new FileDrop(&window);
    window.setAcceptDrops(true);
    window.installEventFilter(drop);
    for (QWidget* control : window.findChildren<QWidget*>())
        control->installEventFilter(drop);
    return drop;
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // A drag with neither passes on to the control's own handling.
        if (droppedFile(drag->mimeData()).isEmpty() && droppedLink(drag->mimeData()).isEmpty())
            break;
        // Copy, so the source keeps its file.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString path = droppedFile(drop->mimeData());
        // A file wins; the link is only looked for when there is no file.
        const QString link = path.isEmpty() ? droppedLink(drop->mimeData()) : QString();
        if (path.isEmpty() && link.isEmpty())
            break;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        if (!path.isEmpty())
            emit dropped(path);
        else
            emit linkDropped(link);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sharing
