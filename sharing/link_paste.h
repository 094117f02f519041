#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace sharing {

// Ctrl+V (or Shift+Insert) anywhere on a window with a link on the clipboard:
// the link is taken as a character to open, also in a text box, where a
// character's link is never meant as text. Outside a text box any text is
// taken, so that one that is no link is refused with its reason; in a text
// box any other paste goes on as usual.
class LinkPaste : public QObject {
    Q_OBJECT

public:
    // Watches `window` and every control it holds now; lives as long as the window.
    static LinkPaste* install(QWidget& window);

signals:
    void pasted(const QString& link);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace sharing
