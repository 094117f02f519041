#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

// The built program run as a user runs it, by default with no display at all.
struct TolemRun {
    int code = -1;
    bool crashed = false;
    QByteArray out, err;
};

inline QProcessEnvironment withoutDisplay()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(variable));
    return environment;
}

inline TolemRun runProgram(const QString& program, const QStringList& arguments,
                           const QProcessEnvironment& environment = withoutDisplay(),
                           const QString& standardOutputFile = {}, const QString& workingDirectory = {})
{
    QProcess process;
    process.setWorkingDirectory(workingDirectory);
    process.setProcessEnvironment(environment);
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(program, arguments);
    TolemRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        qWarning("%s %s did not finish", qPrintable(program), qPrintable(arguments.join(u' ')));
        return run;
    }
    run.crashed = process.exitStatus() != QProcess::NormalExit;
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

inline TolemRun tolem(const QStringList& arguments, const QProcessEnvironment& environment = withoutDisplay(),
                      const QString& standardOutputFile = {}, const QString& workingDirectory = {})
{
    return runProgram(QStringLiteral(TOLEM_BINARY), arguments, environment, standardOutputFile, workingDirectory);
}
