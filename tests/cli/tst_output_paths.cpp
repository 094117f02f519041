// Where the command line's output goes: "-", a file the user may not write.
// The real tolem binary, as a user runs it.
#include "tests/cli/tolem_process.h"

#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_GUILESS_MAIN(OutputPathsTest)
#include "tst_output_paths.moc"
