#pragma once

#include <QWidget>

// A window's control by objectName; a missing one ends the test run loudly.
template <typename T = QWidget>
T* child(QWidget* window, const char* name)
{
    T* found = window->findChild<T*>(name);
    if (!found)
        qFatal("no control %s in %s", name, qPrintable(window->objectName()));
    return found;
}
