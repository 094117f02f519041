#include "formkit/present_window.h"

#include "formkit/hasty_clicks.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace formkit {

namespace {

QMargins frameMargins(const QWidget& window)
{
    const QRect frame = window.frameGeometry(), client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
            frame.bottom() - client.bottom()};
}

// A window manager gives its frame only once a window is mapped; until then
// the frame of another window of ours is the best guess at it.
QMargins expectedFrame(const QWidget& window)
{
    if (const QMargins own = frameMargins(window); !own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible())
            if (const QMargins theirs = frameMargins(*other); !theirs.isNull())
                return theirs;
    return {};
}

// Centred on the screen's available area, frame and title bar included; a
// frame larger than that area keeps its top-left corner, with the title bar
// and the menu, on screen.
void place(QWidget& window, const QMargins& frame)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect placed(QPoint(), window.size().grownBy(frame));
    placed.moveCenter(available.center());
    window.move(std::max(placed.left(), available.left()), std::max(placed.top(), available.top()));
}

// Places a window again once its real frame is known, if it differs from the
// one it was placed for; goes away when done or when the window is hidden.
class FramePlacer : public QObject {
public:
    FramePlacer(QWidget& window, const QMargins& assumed) : QObject(&window), window_(window), assumed_(assumed)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &window_)
            return false;
        if (event->type() == QEvent::Hide) {
            deleteLater();
        } else if (event->type() == QEvent::Move || event->type() == QEvent::Show) {
            const QMargins frame = frameMargins(window_);
            if (!frame.isNull()) {
                if (frame != assumed_)
                    place(window_, frame);
                window_.removeEventFilter(this);
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget& window_;
    QMargins assumed_;
};

} // namespace

void presentWindow(QWidget& window)
{
    // Qt marks a window as moved once anything has placed it.
    const bool firstShowing = !window.isVisible() && !window.testAttribute(Qt::WA_Moved);
    QMargins frame;
    if (firstShowing) {
        frame = expectedFrame(window);
        place(window, frame);
    }
    // Shown, raised or activated, a minimised window stays minimised.
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    if (firstShowing) {
        // Some platforms tell the frame at once, others once it is on screen.
        if (const QMargins known = frameMargins(window); !known.isNull() && known != frame)
            place(window, known);
        else if (known.isNull())
            new FramePlacer(window, frame);
    }
    window.raise();
    window.activateWindow();
    startHastyClickTime(window);
}

} // namespace formkit
