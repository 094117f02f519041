#pragma once

// The private print server CTest starts around a print test
// (scripts/private-cups, tolem_private_cups in tests/CMakeLists.txt): where it
// is, its process, and the spooler's own tools run against it.
#include "tests/support/process.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <signal.h>
#include <sys/types.h>

namespace private_cups {

// Its folder; empty when the test runs without it.
inline QString folder()
{
    return qEnvironmentVariable("CUPS_SERVERROOT");
}

// The scheduler's process; 0 when it is not running.
inline pid_t schedulerPid()
{
    QFile file(folder() + QStringLiteral("/daemon.pid"));
    return file.open(QIODevice::ReadOnly) ? pid_t(file.readAll().trimmed().toLong()) : 0;
}

// What a spooler tool (lpstat, cancel, cupsdisable…) says, standard output
// then standard error, in the test's environment as it is now.
inline QString says(const QString& command, const QStringList& arguments)
{
    const ProcessRun run = runProgram(command, arguments);
    return QString::fromLocal8Bit(run.out + run.err).trimmed();
}

// A shell command line of spooler tools: its exit code (-1 when it crashed or
// hung), and what it said in `output`.
inline int shell(const QString& command, QString* output = nullptr)
{
    const ProcessRun run = runProgram(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    if (output)
        *output = QString::fromLocal8Bit(run.out + run.err);
    return run.crashed ? -1 : run.code;
}

// Stops the scheduler as a hung one would be, and lets it go again however
// the test ends.
class StoppedScheduler {
public:
    explicit StoppedScheduler(pid_t pid) : pid_(pid) { stopped_ = pid_ > 0 && ::kill(pid_, SIGSTOP) == 0; }
    ~StoppedScheduler() { resume(); }
    StoppedScheduler(const StoppedScheduler&) = delete;
    StoppedScheduler& operator=(const StoppedScheduler&) = delete;

    bool stopped() const { return stopped_; }
    void resume()
    {
        if (stopped_)
            ::kill(pid_, SIGCONT);
        stopped_ = false;
    }

private:
    pid_t pid_;
    bool stopped_ = false;
};

} // namespace private_cups
