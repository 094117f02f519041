#pragma once

#include <QObject>
#include <QString>

// A window's control (or action, or menu bar) by objectName, any name when
// none is given; a missing one ends the test run naming window, control and type.
template <typename T = QWidget>
T* child(const QObject* window, const QString& name = {})
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("%s: no %s named %s", qPrintable(window->objectName()), T::staticMetaObject.className(),
               qPrintable(name));
    return found;
}
