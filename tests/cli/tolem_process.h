#pragma once

#include "tests/support/process.h"

#include <QProcessEnvironment>
#include <QStringList>

// The built program run as a user runs it, by default with no display at all.
using TolemRun = ProcessRun;

inline QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(variable));
    return environment;
}

inline TolemRun tolem(const QStringList& arguments, const QProcessEnvironment& environment = withoutDisplay(),
                      const QString& standardOutputFile = {}, const QString& workingDirectory = {})
{
    return runProgram(QStringLiteral(TOLEM_BINARY), arguments, environment, standardOutputFile, workingDirectory);
}
