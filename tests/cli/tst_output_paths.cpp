// Where the command line's output goes: "-", a file the user may not write,
// outputs that fail and why, and a save cut short mended by the next run.
// The real tolem binary, as a user runs it.
#include "tests/cli/tolem_process.h"

#include "tests/support/files.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QStringList elfWarrior{"generuj", "--rasa", "Elf", "--povolani", "Válečník", "--uroven", "6"};

} // namespace

class OutputPathsTest : public QObject {
    Q_OBJECT

private slots:
    // "-" is standard output, for every format, and no file of that name appears.
    void dashIsStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("json") << elfWarrior + QStringList{"--semeno", "7", "--pocet", "3"};
        QTest::newRow("text") << elfWarrior + QStringList{"--semeno", "7", "--format", "text"};
        QTest::newRow("pdf") << elfWarrior + QStringList{"--semeno", "7", "--format", "pdf"};
    }

    void dashIsStandardOutput()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const QString reference = dir.filePath("reference");
        const TolemRun toFile = tolem(arguments + QStringList{"--vystup", reference});
        QCOMPARE(toFile.code, 0);

        const TolemRun run = runProgram(QStringLiteral(TOLEM_BINARY), arguments + QStringList{"--vystup", "-"},
                                        withoutDisplay(), {}, dir.path());
        QVERIFY2(run.code == 0 && !run.crashed, run.err.constData());
        QCOMPARE(run.err, QByteArray());
        if (arguments.contains("pdf")) {
            QVERIFY(run.out.startsWith("%PDF-"));
            QCOMPARE(run.out.size() > 1000, true);
        } else {
            QCOMPARE(run.out, fileBytes(reference));
        }
        QVERIFY(!QFile::exists(dir.filePath("-")));
    }

    // Standard output left non-blocking by whoever opened it, read late: the
    // program waits for the reader rather than giving up when the pipe is full.
    void nonBlockingPipeReadLate()
    {
        int ends[2];
        QVERIFY(::pipe2(ends, O_CLOEXEC) == 0);
        QVERIFY(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK) == 0);
        const int capacity = ::fcntl(ends[0], F_GETPIPE_SZ);
        QVERIFY(capacity > 0);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        QByteArrayList words{TOLEM_BINARY, "generuj", "--rasa",  "Elf",  "--povolani", "Válečník",
                             "--uroven",   "1",       "--pocet", "2000", "--semeno",   "1"};
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        pid_t child = -1;
        const int spawned = ::posix_spawn(&child, TOLEM_BINARY, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        QCOMPARE(spawned, 0);

        // The reader starts once the pipe is full: the program has met a full pipe.
        QDeadlineTimer deadline(30000);
        int waiting = 0;
        while ((::ioctl(ends[0], FIONREAD, &waiting) == 0 && waiting < capacity) && !deadline.hasExpired()) {
            int status = 0;
            if (::waitpid(child, &status, WNOHANG) == child) { // finished before filling it: fails below
                child = -status - 1;
                break;
            }
            QTest::qWait(10);
        }
        QByteArray out;
        char block[65536];
        for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) != 0;) {
            if (got < 0 && errno == EINTR)
                continue;
            QVERIFY(got > 0);
            out.append(block, got);
        }
        ::close(ends[0]);
        int status = child < 0 ? -(child + 1) : 0;
        if (child > 0)
            QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(out.count('\n'), 2000);
        QVERIFY(out.size() > capacity);
    }

    // A file the user may not write is named as such, and stays as it was.
    void writeProtectedFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Bořek.tolem");
        const QByteArray old = "{}\n";
        QVERIFY(writeFileBytes(path, old));
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QString program = QStringLiteral(TOLEM_BINARY);
        QStringList arguments = elfWarrior + QStringList{"--vystup", path};
        QTemporaryDir programFolder;
        if (::geteuid() == 0) { // root writes anything: the program runs as nobody, who owns the folder
            // A copy nobody can run: the build may be out of its reach, under /root for one.
            for (QString folder = QFileInfo(programFolder.path()).path(); folder != QStringLiteral("/");
                 folder = QFileInfo(folder).path()) {
                if (!QFileInfo(folder).permissions().testFlag(QFileDevice::ExeOther))
                    QSKIP(qPrintable(folder + QStringLiteral(" is out of nobody's reach")));
            }
            const QFileDevice::Permissions readAndRun = QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                                        | QFileDevice::ExeOther;
            QVERIFY(QFile::setPermissions(programFolder.path(), readAndRun));
            program = programFolder.filePath("tolem");
            QVERIFY(QFile::copy(QStringLiteral(TOLEM_BINARY), program));
            QVERIFY(QFile::setPermissions(program, readAndRun));
            const QByteArray folder = QFile::encodeName(dir.path());
            QVERIFY(::chown(folder.constData(), 65534, 65534) == 0);
            QVERIFY(::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
            arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", "--", program} + arguments;
            program = QStringLiteral("setpriv");
        }

        const TolemRun run = runProgram(program, arguments, withoutDisplay(), {}, dir.path());

        QCOMPARE(run.code, 1);
        QVERIFY2(run.err.contains("soubor je chráněn proti zápisu"), run.err.constData());
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Bořek.tolem"});
    }

    // A failed output is named by its cause, in Czech.
    void outputFailuresNamed_data()
    {
        QTest::addColumn<QString>("redirection"); // after the command, in a shell
        QTest::addColumn<QString>("message");
        const QString standardOutput = "Zápis na standardní výstup selhal: ";
        QTest::newRow("standard output to a full device")
            << "> /dev/full" << standardOutput + "na disku není dost místa";
        QTest::newRow("standard output closed") << ">&-" << standardOutput + "výstup není otevřený pro zápis";
        QTest::newRow("standard output read-only")
            << "1< reference" << standardOutput + "výstup není otevřený pro zápis";
        // As when the caller ignores SIGPIPE, as the shell below does.
        QTest::newRow("standard output to a pipe nobody reads")
            << "| true" << standardOutput + "druhá strana roury nebo spojení už nečte";
        QTest::newRow("--vystup /dev/full") << "--vystup /dev/full"
                                            << "nelze uložit: na disku není dost místa";
        QTest::newRow("--vystup /dev/stdin, read-only") << "--vystup /dev/stdin < reference"
                                                        << "nelze uložit: popisovač 0 je otevřený jen pro čtení";
    }

    void outputFailuresNamed()
    {
        QFETCH(QString, redirection);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QVERIFY(writeFileBytes(dir.filePath("reference"), "{}\n"));
        QProcessEnvironment environment = withoutDisplay();
        environment.insert("TOLEM", TOLEM_BINARY);
        const TolemRun run =
            runProgram("/bin/sh",
                       {"-c", "trap '' PIPE; \"$TOLEM\" generuj --rasa Elf --povolani Zloděj --uroven 1 --pocet 20000 "
                                  + redirection},
                       environment, {}, dir.path());
        QVERIFY2(run.err.startsWith("tolem: ") && run.err.contains(message.toUtf8()), run.err.constData());
        QCOMPARE(fileBytes(dir.filePath("reference")), QByteArray("{}\n"));
    }

    // A save in place killed before it touched the file left its journal:
    // the next run that reads or saves the file removes it and says so in a line.
    void nextRunMendsAnInterruptedSave_data()
    {
        QTest::addColumn<QStringList>("arguments"); // FILE: the file
        QTest::addColumn<bool>("saves");
        QTest::newRow("export") << QStringList{"export", "FILE", "--vystup", "-"} << false;
        QTest::newRow("odkaz") << QStringList{"odkaz", "FILE", "--adresa", "https://example.org/"} << false;
        QTest::newRow("generuj --vystup") << elfWarrior + QStringList{"--vystup", "FILE"} << true;
    }

    void nextRunMendsAnInterruptedSave()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, saves);
        QTemporaryDir dir;
        const QString path = dir.filePath("Bořek.tolem");
        QCOMPARE(tolem(elfWarrior + QStringList{"--semeno", "3", "--vystup", path}).code, 0);
        const QByteArray old = fileBytes(path);
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("druhé.tolem")).constData())
                == 0);
        // What a kill leaves before the journal is sealed: its header still zero.
        QVERIFY(writeFileBytes(dir.filePath(".Bořek.tolem.tolem-zaloha"), QByteArray(64, '\0') + "{\"rozepsáno"));

        arguments.replaceInStrings(QRegularExpression("^FILE$"), path);
        const TolemRun run = tolem(arguments);

        QVERIFY2(run.code == 0, run.err.constData());
        const QList<QByteArray> lines = run.err.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].startsWith("tolem: Minulé uložení souboru") && lines[0].contains("zůstal, jak byl"),
                 run.err.constData());
        QCOMPARE(fileBytes(path) == old, !saves);
        QCOMPARE(fileBytes(dir.filePath("druhé.tolem")), fileBytes(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"Bořek.tolem", "druhé.tolem"}));
        QCOMPARE(tolem(arguments).err, QByteArray()); // said once
    }
};

QTEST_GUILESS_MAIN(OutputPathsTest)
#include "tst_output_paths.moc"
