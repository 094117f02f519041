#pragma once

#include <QObject>
#include <QString>

class QMimeData;
class QWidget;

namespace sharing {

// The one local file a drag carries; empty for several files, a remote
// address or anything that is no file.
QString droppedFile(const QMimeData* data);

// The one character link a drag carries (dragged from a browser or a
// message), or a text that is one; empty for anything else.
QString droppedLink(const QMimeData* data);

// Takes one local file or one link dropped anywhere on a window, its text
// boxes included (they would otherwise take the file's path as text).
class FileDrop : public QObject {
    Q_OBJECT

public:
    // Watches `window` and every control it holds now; lives as long as the window.
    static FileDrop* install(QWidget& window);

signals:
    void dropped(const QString& path);
    void linkDropped(const QString& link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace sharing
