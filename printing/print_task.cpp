#include "printing/print_task.h"

#include <QCoreApplication>

#include <atomic>
#include <condition_variable>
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
    std::atomic<PrintStage> stage{PrintStage::Connecting};
    std::mutex mutex;
    std::condition_variable ended;
    bool over = false;             // the worker is done with the spooler
    PrintTask* receiver = nullptr; // null once nobody waits for the answer
};

namespace {

// A print given up on, kept by the application object until the program's end.
class Abandoned : public QObject {
public:
    // True once the print's thread has ended, false at the deadline.
    using Wait = std::function<bool(std::chrono::steady_clock::time_point deadline)>;

    Abandoned(Wait wait, QObject* application) : QObject(application), wait_(std::move(wait)) {}
    bool waitUntil(std::chrono::steady_clock::time_point deadline) const { return wait_(deadline); }

private:
    Wait wait_;
};

} // namespace

PrintTask::PrintTask(QObject* parent, std::chrono::milliseconds patience, Printer printer)
    : QObject(parent), patience_(patience), printer_(std::move(printer))
{
    patienceTimer_.setSingleShot(true);
    connect(&patienceTimer_, &QTimer::timeout, this, [this] {
        PrintOutcome outcome{PrintOutcome::Result::NoAnswer, {}, {}};
        outcome.mayStillPrint = current_ && current_->stage.load() >= PrintStage::Finishing;
        giveUp();
        emit finished(outcome);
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
        std::thread([run, printer = printer_] {
            const PrintOutcome outcome = printer(run->pdf, run->jobName, run->stop.get_token(),
                                                 [&run](PrintStage stage) { run->stage = stage; });
            const std::lock_guard lock(run->mutex);
            run->pdf.clear();
            run->over = true;
            run->ended.notify_all();
            // The receiver cannot go while the lock is held, and a posted call
            // dies with it if it goes before the call is run.
            if (PrintTask* task = run->receiver) {
                QMetaObject::invokeMethod(
                    task, [task, run, outcome] {
                        if (task->current_ == run)
                            task->conclude(outcome);
                    },
                    Qt::QueuedConnection);
            }
        }).detach();
    } catch (const std::system_error& error) {
        // No thread to be had: say so the usual way, a turn of the loop later.
        const PrintOutcome outcome{PrintOutcome::Result::Refused, {}, QString::fromLocal8Bit(error.what())};
        run->over = true;
        current_ = run;
        QMetaObject::invokeMethod(
            this, [this, run, outcome] {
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
        if (!current_->over)
            if (QCoreApplication* application = QCoreApplication::instance())
                new Abandoned(
                    [run = current_](std::chrono::steady_clock::time_point deadline) {
                        std::unique_lock lock(run->mutex);
                        return run->ended.wait_until(lock, deadline, [&run] { return run->over; });
                    },
                    application);
    }
    current_->stop.request_stop();
    current_.reset();
}

bool PrintTask::settleAbandoned(std::chrono::milliseconds within)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return true;
    const auto deadline = std::chrono::steady_clock::now() + within;
    bool allEnded = true;
    for (QObject* child : application->children()) {
        if (const auto* abandoned = dynamic_cast<Abandoned*>(child))
            allEnded = abandoned->waitUntil(deadline) && allEnded;
    }
    return allEnded;
}

} // namespace printing
