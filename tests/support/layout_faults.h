#pragma once

// What a window's layout table cannot get wrong without the user seeing it:
// a control outside the client area, two controls on top of each other, a
// caption hidden under a box or button.

#include "formkit/form_kit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

// The part of a label its caption covers.
inline QRect captionRect(const QLabel* label)
{
    const QFontMetrics metrics = label->fontMetrics();
    const QSize size(metrics.horizontalAdvance(label->text()), metrics.height());
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), size.boundedTo(label->size()),
                               label->geometry());
}

// Every fault among the controls directly on `client`, described; `outside`
// names controls meant to reach beyond it.
inline QStringList layoutFaults(const QWidget* client, const QStringList& outside = {})
{
    QStringList faults;
    QList<const QWidget*> solid; // boxes, lists and buttons
    QList<const QLabel*> labels;
    for (const QWidget* control : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!outside.contains(control->objectName()) && !client->rect().contains(control->geometry()))
            faults << control->objectName() + " reaches outside the client area";
        if (qobject_cast<const QLineEdit*>(control) || qobject_cast<const QComboBox*>(control)
            || qobject_cast<const QAbstractButton*>(control))
            solid << control;
        else if (auto* label = qobject_cast<const QLabel*>(control); label && !label->text().isEmpty())
            labels << label;
    }
    for (qsizetype i = 0; i < solid.size(); ++i)
        for (qsizetype j = i + 1; j < solid.size(); ++j)
            if (solid[i]->geometry().intersects(solid[j]->geometry()))
                faults << solid[i]->objectName() + " overlaps " + solid[j]->objectName();
    for (const QLabel* label : labels)
        for (const QWidget* control : solid)
            if (captionRect(label).intersects(control->geometry()))
                faults << label->objectName() + "'s caption lies under " + control->objectName();
    return faults;
}
