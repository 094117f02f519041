#pragma once

#include "printing/print_outcome.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

namespace printing {

// One print at a time on a thread of its own, reported back on the thread
// that started it. A spooler that does not answer within the patience is
// reported as such and left behind: its thread is never waited for, a late
// answer is dropped, and a job not yet handed over is withdrawn.
class PrintTask : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPatience{5000};

    explicit PrintTask(QObject* parent = nullptr, std::chrono::milliseconds patience = defaultPatience);
    ~PrintTask() override;

    bool busy() const { return current_ != nullptr; }
    // Hands the PDF to printPdf(); false, doing nothing, while a print is under way.
    bool start(const QByteArray& pdf, const QString& jobName);

signals:
    void finished(const printing::PrintOutcome& outcome);

private:
    struct Run;

    void conclude(const PrintOutcome& outcome);
    void giveUp();

    std::chrono::milliseconds patience_;
    std::shared_ptr<Run> current_;
    QTimer patienceTimer_;
};

} // namespace printing
