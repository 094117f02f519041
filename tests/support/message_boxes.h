#pragma once

// The questions and notes a window shows, found by name and answered as a
// user clicks.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QWidget>

// The question or note `name`, shown; nullptr when there is none.
inline QMessageBox* shownBox(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

// Answers the question `name` with the button whose caption (without its "&") is `caption`.
[[nodiscard]] inline bool answerBox(const char* name, const QString& caption)
{
    QMessageBox* box = shownBox(name);
    if (!box) {
        qWarning("no question %s", name);
        return false;
    }
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(u'&') == caption) {
            button->click();
            QCoreApplication::processEvents();
            return true;
        }
    qWarning("%s has no button %s", name, qPrintable(caption));
    return false;
}
