// A later start hands its file to the program already running on the same
// display, and a socket left by a killed program does not stop the next.
#include "app/single_program.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using app::Handover;
using app::SingleProgram;

// Registers Handover with Qt's meta-type system, which the queued connection in
// laterStartHandsOver needs in order to carry a Handover from one thread to another.
Q_DECLARE_METATYPE(Handover)

class SingleProgramTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and points XDG_RUNTIME_DIR at the temporary folder the test
    // object owns. All tests in this object share that one folder.
    void init()
    {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
    }

    void messages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("link");
        // A file handover must survive handoverMessage and readHandover unchanged and come back
        // with no link; the next row does the same for a link with no file.
        QTest::newRow("a file") << app::handoverMessage({QStringLiteral("/tmp/Družina.tolem"), {}}) << true
                                << "/tmp/Družina.tolem"
                                << "";
        QTest::newRow("a link") << app::handoverMessage({{}, QStringLiteral("https://x/#p2.abc")}) << true << ""
                                << "https://x/#p2.abc";
        QTest::newRow("nothing: the windows in front") << app::handoverMessage({}) << true << ""
                                                       << "";
        // Each malformed message must give an empty optional, never a Handover with some of its
        // fields filled.
        QTest::newRow("not JSON") << QByteArray("soubor\n") << false << ""
                                  << "";
        QTest::newRow("a number for a file") << QByteArray(R"({"soubor": 5})") << false << ""
                                             << "";
        QTest::newRow("a list") << QByteArray(R"(["/tmp/a.tolem"])") << false << ""
                                << "";
    }

    void messages()
    {
        QFETCH(QByteArray, message);
        QFETCH(bool, read);
        const std::optional<Handover> what = app::readHandover(message);
        QCOMPARE(what.has_value(), read);
        if (!what)
            return;
        QFETCH(QString, file);
        QFETCH(QString, link);
        // An absent optional is compared as an empty string, so the rows with "" check that the
        // field was not set at all.
        QCOMPARE(what->file.value_or(QString()), file);
        QCOMPARE(what->link.value_or(QString()), link);
    }

    // The first listens on its own thread, as a running program's loop would answer.
    void laterStartHandsOver()
    {
        QThread running;
        // Made on the heap because it moves to the `running` thread and is deleted there through
        // deleteLater once that thread finishes.
        auto* first = new SingleProgram(QStringLiteral("x11 :7"));
        // Nobody answers on this display yet, so handOver returns false and `first` becomes the
        // listener.
        QVERIFY(!first->handOver({}));
        QVERIFY(first->isListening());
        QList<Handover> received;
        // The signal is emitted on `running`, but the queued lambda runs on this thread, so
        // `received` is only touched here. QTRY_COMPARE turns the event loop that delivers it.
        connect(
            first, &SingleProgram::handedOver, this, [&](const Handover& what) { received.append(what); },
            Qt::QueuedConnection);
        // Moved before the thread starts, so the listener's socket events are handled by that
        // thread's loop while this thread blocks in the later start.
        first->moveToThread(&running);
        connect(&running, &QThread::finished, first, &QObject::deleteLater);
        running.start();

        SingleProgram later(QStringLiteral("x11 :7"));
        // `later` finds `first` listening, passes the file over, reports success and does not
        // listen itself.
        QVERIFY(later.handOver({QStringLiteral("/home/pj/Družina.tolem"), {}}));
        QVERIFY(!later.isListening());
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received[0].file.value_or(QString()), QStringLiteral("/home/pj/Družina.tolem"));

        // Another display has a program of its own.
        SingleProgram elsewhere(QStringLiteral("x11 :8"));
        // A different display string gives a different socket. Nobody is on it, so `elsewhere`
        // listens, and `received` stays at one.
        QVERIFY(!elsewhere.handOver({QStringLiteral("/home/pj/Družina.tolem"), {}}));
        QVERIFY(elsewhere.isListening());
        QCOMPARE(received.size(), 1);

        // Quitting and then waiting lets `finished` delete `first` before the QThread object
        // itself is destroyed.
        running.quit();
        running.wait();
    }

    void socketOfKilledProgram()
    {
        SingleProgram next(QStringLiteral("x11 :9"));
        // A bound socket nobody listens on, as a kill leaves it.
        const QByteArray path = QFile::encodeName(next.socketPath());
        // A socket that is bound but never given listen() leaves a socket file on the path that
        // refuses connections.
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The path plus the terminating zero must fit in sun_path. The zero comes from the
        // value-initialised address.
        QVERIFY(std::size_t(path.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
        QCOMPARE(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::close(left);

        // `next` must treat the stale file as no running program, take over the path and listen.
        QVERIFY(!next.handOver({}));
        QVERIFY(next.isListening());
        QLocalSocket probe;
        probe.connectToServer(next.socketPath());
        // The connection succeeds only if a live server now owns the path that the dead socket
        // held.
        QVERIFY(probe.waitForConnected(1000));
    }

    void noScreenNoSharing()
    {
        // An empty display string gives no socket path, so the program neither hands over nor
        // listens.
        SingleProgram offscreen{QString()};
        QVERIFY(offscreen.socketPath().isEmpty());
        QVERIFY(!offscreen.handOver({}));
        QVERIFY(!offscreen.isListening());
    }

private:
    // Created once for the whole test object; its folder is removed when the object is destroyed.
    QTemporaryDir runtime_;
};

// Runs with a QCoreApplication, whose event loop QLocalSocket and QTRY_COMPARE rely on.
QTEST_GUILESS_MAIN(SingleProgramTest)
#include "tst_single_program.moc"
