#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <utility>

// Ends the event loop right after the first paint of the top-level window
// named `windowName`; installed when the application object comes to life,
// so the measured program's own start-up code runs unchanged.
class FirstPaintQuit : public QObject {
public:
    explicit FirstPaintQuit(QString windowName) : windowName_(std::move(windowName)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!done_ && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window()->objectName() == windowName_) {
                done_ = true;
                QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
            }
        }
        return false;
    }

private:
    QString windowName_;
    bool done_ = false;
};
