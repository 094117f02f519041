#pragma once

#include <QTest>
#include <QWidget>

// Types text as key presses, one character at a time. QTest::keyClicks
// handles Latin-1 only; Czech needs more.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
