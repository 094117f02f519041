/*
 * Keeps a window's buttons from acting on the mouse for a double click's time after the window was
 * last presented. ignoreHastyClicks makes a guard owned by the window and filtering every button
 * found at that moment, so buttons added later are not covered. startHastyClickTime finds that
 * guard among the window's direct children and restarts its timer; a window without a guard is
 * left alone.
 */
#include "formkit/hasty_clicks.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

namespace formkit {

namespace {

class HastyClickGuard : public QObject {
    Q_OBJECT

public:
    explicit HastyClickGuard(QWidget& window) : QObject(&window)
    {
        for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
            button->installEventFilter(this);
    }

    void start() { presented_.start(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            // Until start() has run the timer is invalid and nothing is dropped; returning true
            // keeps the press, double click or release from the button, while key events always
            // pass.
            return presented_.isValid()
                   && presented_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
        default:
            return false;
        }
    }

private:
    QElapsedTimer presented_;
};

} // namespace

void ignoreHastyClicks(QWidget& window)
{
    new HastyClickGuard(window);
}

void startHastyClickTime(QWidget& window)
{
    if (auto* guard = window.findChild<HastyClickGuard*>(QString(), Qt::FindDirectChildrenOnly))
        guard->start();
}

} // namespace formkit

#include "hasty_clicks.moc"
