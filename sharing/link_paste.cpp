#include "sharing/link_paste.h"

#include "character/character_file.h"
#include "sharing/file_drop.h"

#include <QAbstractSpinBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace sharing {

namespace {

// A control that takes pasted text as its own.
bool takesText(const QObject* control)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(control))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox*>(control) != nullptr;
}

// What a paste outside a text box offers as a link: any text, so that one
// that is no link is refused with its reason; a copied character is no text.
QString offeredText(const QMimeData* data)
{
    const QString characterType = QString::fromUtf8(character::mimeType.data(), qsizetype(character::mimeType.size()));
    if (!data || !data->hasText() || data->hasFormat(characterType))
        return {};
    const QString text = data->text();
    return text.trimmed().isEmpty() ? QString() : text;
}

} // namespace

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
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QString link = droppedLink(data);
    if (link.isEmpty() && !takesText(watched))
        link = offeredText(data);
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
