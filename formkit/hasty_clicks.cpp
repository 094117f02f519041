#include "formkit/hasty_clicks.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QWidget>

namespace formkit {

namespace {

constexpr const char* guardName = "hastyClickGuard";

class HastyClickGuard : public QObject {
public:
    explicit HastyClickGuard(QWidget& window) : QObject(&window)
    {
        setObjectName(guardName);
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
    if (QObject* guard = window.findChild<QObject*>(guardName, Qt::FindDirectChildrenOnly))
        static_cast<HastyClickGuard*>(guard)->start();
}

} // namespace formkit
