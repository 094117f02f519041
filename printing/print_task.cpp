#include "printing/print_task.h"

#include "printing/spooler.h"

#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>

namespace printing {

// Shared by the task and its worker, so that either may go first. The worker
// touches nothing else, and so may outlive the task and even the program's
// ordered shutdown.
struct PrintTask::Run {
    QByteArray pdf;
    QString jobName;
    std::stop_source stop;
    std::mutex mutex;
    PrintTask* receiver = nullptr; // null once nobody waits for the answer
};

PrintTask::PrintTask(QObject* parent, std::chrono::milliseconds patience) : QObject(parent), patience_(patience)
{
    patienceTimer_.setSingleShot(true);
    connect(&patienceTimer_, &QTimer::timeout, this, [this] {
        giveUp();
        emit finished({PrintOutcome::Result::NoAnswer, {}, {}});
    });
}

PrintTask::~PrintTask()
{
    giveUp();
}

bool PrintTask::start(const QByteArray& pdf, const QString& jobName)
{
    if (busy())
        return false;
    auto run = std::make_shared<Run>();
    run->pdf = pdf;
    run->jobName = jobName;
    run->receiver = this;
    try {
        std::thread([run] {
            const PrintOutcome outcome = printPdf(run->pdf, run->jobName, run->stop.get_token());
            const std::lock_guard lock(run->mutex);
            // The receiver cannot go while the lock is held, and a posted call
            // dies with it if it goes before the call is run.
            if (PrintTask* task = run->receiver) {
                QMetaObject::invokeMethod(
                    task,
                    [task, run, outcome] {
                        if (task->current_ == run)
                            task->conclude(outcome);
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error& error) {
        // No thread to be had: say so the usual way, a turn of the loop later.
        const PrintOutcome outcome{PrintOutcome::Result::Refused, {}, QString::fromLocal8Bit(error.what())};
        current_ = run;
        QMetaObject::invokeMethod(
            this,
            [this, run, outcome] {
                if (current_ == run)
                    conclude(outcome);
            },
            Qt::QueuedConnection);
        return true;
    }
    current_ = std::move(run);
    patienceTimer_.start(patience_);
    return true;
}

void PrintTask::conclude(const PrintOutcome& outcome)
{
    patienceTimer_.stop();
    current_.reset();
    emit finished(outcome);
}

void PrintTask::giveUp()
{
    patienceTimer_.stop();
    if (!current_)
        return;
    {
        const std::lock_guard lock(current_->mutex);
        current_->receiver = nullptr;
    }
    current_->stop.request_stop();
    current_.reset();
}

} // namespace printing
