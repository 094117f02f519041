// The spooler and the print task: what the note says, libcups loaded at the
// first print only, and a print given up on never printing after all.
#include "printing/print_task.h"
#include "printing/spooler.h"
#include "tests/support/private_cups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using printing::PrintOutcome;
using printing::PrintStage;
using printing::PrintTask;
using Result = PrintOutcome::Result;

Q_DECLARE_METATYPE(PrintStage)
Q_DECLARE_METATYPE(Result)

namespace {

constexpr const char* quitWhileSendingArgument = "--quit-while-sending";
const QByteArray page = "%PDF-1.4\n% a page that no queue here ever prints\n%%EOF\n";

bool libcupsLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libcups.so");
}

// libcups keeps the server it found per thread: a thread of its own for each
// print sees the environment as it is now, as the print task's threads do.
PrintOutcome printOnItsOwnThread(std::stop_source stop = {}, const std::function<void(PrintStage)>& reached = {})
{
    PrintOutcome outcome;
    std::thread([&] {
        outcome = printing::printPdf(page, QStringLiteral("Zkouška"), stop.get_token(), reached);
    }).join();
    return outcome;
}

// Jobs of the test queue that are not finished, cancelled or aborted.
QString jobsLeft()
{
    return private_cups::says(QStringLiteral("lpstat"), {QStringLiteral("-o"), QStringLiteral("Tolem")});
}

// A spooler stand-in that stops at one step until told to stop, then takes
// its time to withdraw the job, or hangs until released.
struct FakeSpooler {
    PrintStage stopsAt = PrintStage::Connecting;
    std::chrono::milliseconds withdrawal{0};
    std::atomic<bool> hung{false};
    std::atomic<bool> stopSeen{false};
    std::atomic<bool> ended{false};

    static PrintTask::Printer printer(const std::shared_ptr<FakeSpooler>& fake)
    {
        return [fake](const QByteArray&, const QString&, std::stop_token stop,
                      const std::function<void(PrintStage)>& reached) {
            for (int stage = 0; stage <= int(fake->stopsAt); ++stage)
                reached(PrintStage(stage));
            while (!stop.stop_requested())
                std::this_thread::sleep_for(2ms);
            fake->stopSeen = true;
            std::this_thread::sleep_for(fake->withdrawal);
            while (fake->hung)
                std::this_thread::sleep_for(2ms);
            fake->ended = true;
            return PrintOutcome{Result::Withdrawn, {}, {}};
        };
    }
};

// As the program's end does it, with the job being sent to a slow spooler:
// the task goes with its window, and the program gives the print its moment.
int quitWhileSending(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    static std::atomic<bool> sending{false};
    auto* task = new PrintTask(nullptr, PrintTask::defaultPatience,
                               [](const QByteArray& pdf, const QString& name, std::stop_token stop,
                                  const std::function<void(PrintStage)>& reached) {
                                   return printing::printPdf(pdf, name, stop, [&reached](PrintStage stage) {
                                       reached(stage);
                                       if (stage == PrintStage::SendingPage) {
                                           sending = true;
                                           std::this_thread::sleep_for(1500ms);
                                       }
                                   });
                               });
    task->start(page, QStringLiteral("Konec při tisku"));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [task] {
        if (!sending)
            return;
        delete task;
        QCoreApplication::exit(PrintTask::settleAbandoned() ? 0 : 4);
    });
    poll.start(10);
    return application.exec();
}

} // namespace

class PrintingTest : public QObject {
    Q_OBJECT

private slots:
    // First of all: any print before it would have loaded the library.
    void libcupsIsLoadedAtTheFirstPrintOnly()
    {
        QVERIFY(!libcupsLoaded());
        qputenv("CUPS_SERVER", "/nonexistent/tolem/cups.sock");
        const PrintOutcome outcome = printOnItsOwnThread();
        qputenv("CUPS_SERVER", qgetenv("TOLEM_PRIVATE_CUPS_SERVER"));
        QCOMPARE(outcome.result, Result::ServiceDown);
        QVERIFY(libcupsLoaded());
    }

    void messages_data()
    {
        QTest::addColumn<Result>("result");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("mayStillPrint");
        QTest::addColumn<QString>("message");

        const QString mayPrint = QStringLiteral(" Stránka už byla odeslána a může se ještě vytisknout; než to zkusíte "
                                                "znovu, podívejte se do tiskárny.");
        QTest::newRow("printed") << Result::Printed << "" << false << "";
        QTest::newRow("this machine's spooler down")
            << Result::ServiceDown << "" << false << "Tisk se nezdařil: tisková služba CUPS na tomto počítači neběží.";
        QTest::newRow("a chosen spooler down")
            << Result::ServiceDown << "tiskarny.example.org" << false
            << "Tisk se nezdařil: tisková služba CUPS neběží (tiskarny.example.org).";
        QTest::newRow("no libcups") << Result::NoLibrary << "libcups.so.2: cannot open shared object file" << false
                                    << "Tisk se nezdařil: chybí tisková knihovna CUPS (balíček libcups2) "
                                       "(libcups.so.2: cannot open shared object file).";
        QTest::newRow("no answer before the page went")
            << Result::NoAnswer << "" << false << "Tisk se nezdařil: tisková služba neodpovídá.";
        QTest::newRow("no answer once the page went")
            << Result::NoAnswer << "" << true << "Tisk se nezdařil: tisková služba neodpovídá." + mayPrint;
    }

    void messages()
    {
        QFETCH(Result, result);
        QFETCH(QString, detail);
        QFETCH(bool, mayStillPrint);
        QFETCH(QString, message);
        PrintOutcome outcome{result, {}, detail};
        outcome.mayStillPrint = mayStillPrint;
        QCOMPARE(outcome.message(), message);
    }

    // A paused queue takes the page and holds it: printed, with a note that
    // says where the page waits, in the administrator's words when given.
    void pausedQueueGetsANote_data()
    {
        QTest::addColumn<QStringList>("pause"); // cupsdisable's arguments
        QTest::addColumn<QString>("notice");
        const QString waits = QStringLiteral(": stránka čeká ve frontě a vytiskne se, až tiskárnu někdo znovu spustí "
                                             "(cupsenable).");
        QTest::newRow("with a reason") << QStringList{"-r", "Došel toner", "Tolem"}
                                       << "Tiskárna „Tolem“ je pozastavená (Došel toner)" + waits;
        QTest::newRow("without one") << QStringList{"Tolem"} << "Tiskárna „Tolem“ je pozastavená";
    }

    void pausedQueueGetsANote()
    {
        QFETCH(QStringList, pause);
        QFETCH(QString, notice);
        if (!private_cups::schedulerPid())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        private_cups::says(QStringLiteral("cupsenable"), {QStringLiteral("Tolem")});
        private_cups::says(QStringLiteral("cupsdisable"), pause);

        const PrintOutcome outcome = printOnItsOwnThread();
        private_cups::says(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("Tolem")});

        QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
        QVERIFY2(outcome.notice().startsWith(notice), qPrintable(outcome.notice()));
        PrintOutcome running = outcome;
        running.queuePaused = false;
        QCOMPARE(running.notice(), QString());
    }

    // Only a spooler someone chose is named; this machine's own has no name
    // a player would know.
    void spoolerDown_data()
    {
        QTest::addColumn<QByteArray>("server");
        QTest::addColumn<QString>("detail");

        QTest::newRow("this machine, nothing listening") << QByteArray("localhost:9") << "";
        QTest::newRow("a socket named, absent")
            << QByteArray("/nonexistent/tolem/cups.sock") << "/nonexistent/tolem/cups.sock";
    }

    void spoolerDown()
    {
        QFETCH(QByteArray, server);
        QFETCH(QString, detail);
        const QByteArray saved = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", server);
        const PrintOutcome outcome = printOnItsOwnThread();
        qputenv("CUPS_SERVER", saved);
        QCOMPARE(outcome.result, Result::ServiceDown);
        QCOMPARE(outcome.detail, detail);
        QVERIFY2(!outcome.message().contains("localhost"), qPrintable(outcome.message()));
    }

    // A stop at any step, even while the spooler takes the whole page, leaves
    // no job behind that could still print.
    void withdrawnAtEveryStep_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<PrintStage>("stage");
        QTest::addColumn<bool>("whileSpoolerTakesIt"); // the spooler paused over the step, the stop meanwhile

        QTest::newRow("not stopped") << false << PrintStage::Connecting << false;
        QTest::newRow("while connecting") << true << PrintStage::Connecting << false;
        QTest::newRow("while asking for the printer") << true << PrintStage::Asking << false;
        QTest::newRow("while creating the job") << true << PrintStage::CreatingJob << false;
        QTest::newRow("while creating the job, spooler slow") << true << PrintStage::CreatingJob << true;
        QTest::newRow("while sending the page") << true << PrintStage::SendingPage << false;
        QTest::newRow("before the last of the page") << true << PrintStage::Finishing << false;
        QTest::newRow("while the spooler takes the page") << true << PrintStage::Finishing << true;
    }

    void withdrawnAtEveryStep()
    {
        QFETCH(bool, stop);
        QFETCH(PrintStage, stage);
        QFETCH(bool, whileSpoolerTakesIt);
        if (!private_cups::schedulerPid())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        QCOMPARE(jobsLeft(), QString());

        std::stop_source source;
        std::thread pause;
        const PrintOutcome outcome = printOnItsOwnThread(source, [&](PrintStage reached) {
            if (!stop || reached != stage)
                return;
            if (!whileSpoolerTakesIt) {
                source.request_stop();
                return;
            }
            const pid_t scheduler = private_cups::schedulerPid();
            ::kill(scheduler, SIGSTOP);
            pause = std::thread([&source, scheduler] {
                std::this_thread::sleep_for(200ms);
                source.request_stop();
                std::this_thread::sleep_for(200ms);
                ::kill(scheduler, SIGCONT);
            });
        });
        if (pause.joinable())
            pause.join();

        if (!stop) {
            QVERIFY2(outcome.ok(), qPrintable(outcome.message()));
            QVERIFY(!jobsLeft().isEmpty()); // a job does stay in the held queue
            private_cups::says(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("Tolem")});
            QTRY_COMPARE(jobsLeft(), QString());
            return;
        }
        QCOMPARE(outcome.result, Result::Withdrawn);
        QCOMPARE(jobsLeft(), QString());
    }

    // Given up on: the note says whether the page may still come out, and the
    // print is told to stop.
    void givingUpSaysWhetherThePageMayStillPrint_data()
    {
        QTest::addColumn<PrintStage>("stage");
        QTest::addColumn<bool>("mayStillPrint");

        QTest::newRow("connecting") << PrintStage::Connecting << false;
        QTest::newRow("asking for the printer") << PrintStage::Asking << false;
        QTest::newRow("creating the job") << PrintStage::CreatingJob << false;
        QTest::newRow("sending the page") << PrintStage::SendingPage << false;
        QTest::newRow("finishing the page") << PrintStage::Finishing << true;
    }

    void givingUpSaysWhetherThePageMayStillPrint()
    {
        QFETCH(PrintStage, stage);
        QFETCH(bool, mayStillPrint);
        auto fake = std::make_shared<FakeSpooler>();
        fake->stopsAt = stage;
        PrintTask task(nullptr, 100ms, FakeSpooler::printer(fake));
        QSignalSpy finished(&task, &PrintTask::finished);

        QVERIFY(task.start(page, QStringLiteral("Zkouška")));
        QVERIFY(finished.wait(5000));
        const auto outcome = finished.first().first().value<PrintOutcome>();
        QCOMPARE(outcome.result, Result::NoAnswer);
        QCOMPARE(outcome.mayStillPrint, mayStillPrint);
        QCOMPARE(outcome.message().contains("může se ještě vytisknout"), mayStillPrint);
        QTRY_VERIFY(fake->stopSeen);
        QVERIFY(!task.busy());
    }

    // At the program's end a print given up on gets a bounded moment to
    // withdraw its job; a hung one is not waited for past it.
    void abandonedPrintsGetABoundedMoment_data()
    {
        QTest::addColumn<int>("withdrawalMs");
        QTest::addColumn<bool>("hung");

        QTest::newRow("withdrawn in 0.3 s") << 300 << false;
        QTest::newRow("spooler hung") << 0 << true;
    }

    void abandonedPrintsGetABoundedMoment()
    {
        QFETCH(int, withdrawalMs);
        QFETCH(bool, hung);
        auto fake = std::make_shared<FakeSpooler>();
        fake->stopsAt = PrintStage::SendingPage;
        fake->withdrawal = std::chrono::milliseconds(withdrawalMs);
        fake->hung = hung;
        auto task = std::make_unique<PrintTask>(nullptr, PrintTask::defaultPatience, FakeSpooler::printer(fake));
        QVERIFY(task->start(page, QStringLiteral("Zkouška")));
        task.reset(); // its window is gone

        QElapsedTimer clock;
        clock.start();
        const bool settled = PrintTask::settleAbandoned(1000ms);
        const qint64 waited = clock.elapsed();
        fake->hung = false;

        QCOMPARE(settled, !hung);
        QCOMPARE(bool(fake->ended), !hung);
        QVERIFY(fake->stopSeen);
        QVERIFY2(waited < 1500, qPrintable(QString::number(waited)));
        QTRY_VERIFY(fake->ended);
    }

    // The whole program's end while a slow spooler is sent the page: no job
    // is left in the queue, to print or to wait there for its timeout.
    void quittingWhileSendingLeavesNoJob()
    {
        if (!private_cups::schedulerPid())
            QSKIP("needs the private CUPS of scripts/private-cups; ctest starts it");
        QCOMPARE(jobsLeft(), QString());
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(quitWhileSendingArgument)});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(jobsLeft(), QString());
    }

    void initTestCase()
    {
        qputenv("TOLEM_PRIVATE_CUPS_SERVER", qgetenv("CUPS_SERVER"));
        if (private_cups::schedulerPid()) // jobs are held, never printed, so that each can be looked at
            private_cups::says(QStringLiteral("cupsdisable"), {QStringLiteral("Tolem")});
    }

    void cleanupTestCase()
    {
        if (private_cups::schedulerPid()) {
            private_cups::says(QStringLiteral("cancel"), {QStringLiteral("-a"), QStringLiteral("Tolem")});
            private_cups::says(QStringLiteral("cupsenable"), {QStringLiteral("Tolem")});
        }
    }
};

// The test, or with its one argument the program that quits while printing.
int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], quitWhileSendingArgument) == 0)
        return quitWhileSending(argc, argv);
    QCoreApplication application(argc, argv);
    PrintingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_printing.moc"
