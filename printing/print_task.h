#pragma once

#include "printing/print_outcome.h"
#include "printing/spooler.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace printing {

// One print at a time on a thread of its own, reported back on the thread
// that started it. A spooler that does not answer within the patience is
// reported as such and left behind: a late answer is dropped, the job is
// withdrawn as soon as the spooler lets it, and the thread is waited for only
// at the program's end, and only briefly (settleAbandoned).
class PrintTask : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultPatience{5000};
    // Long enough for a print given up on to withdraw its job from a spooler
    // that answers; a hung one is not waited for longer.
    static constexpr std::chrono::milliseconds withdrawalTime{2500};

    using Printer = std::function<PrintOutcome(const QByteArray& pdf, const QString& jobName, std::stop_token stop,
                                               const std::function<void(PrintStage)>& reached)>;

    explicit PrintTask(QObject* parent = nullptr, std::chrono::milliseconds patience = defaultPatience,
                       Printer printer = printPdf);
    ~PrintTask() override;

    bool busy() const { return current_ != nullptr; }
    // Hands the PDF to the printer; false, doing nothing, while a print is under way.
    bool start(const QByteArray& pdf, const QString& jobName);

    // At the program's end, once its windows are gone: gives the prints given
    // up on until `within` to withdraw their jobs. True when all of them ended.
    static bool settleAbandoned(std::chrono::milliseconds within = withdrawalTime);

signals:
    void finished(const printing::PrintOutcome& outcome);

private:
    struct Run;

    void conclude(const PrintOutcome& outcome);
    void giveUp();

    std::chrono::milliseconds patience_;
    Printer printer_;
    std::shared_ptr<Run> current_;
    QTimer patienceTimer_;
};

} // namespace printing
