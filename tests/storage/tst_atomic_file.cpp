// Writing all or nothing, whatever the path a user names: a full disk, a size
// limit, devices, pipes, open descriptors and links.
#include "character/character_file.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "storage/atomic_file.h"

#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QByteArray characterBytes(std::uint32_t seed)
{
    const rules::RunInput run{"Bořek „Kladivo“ Stavitel", "Trpaslík", "Válečník", "6.úroveň"};
    rules::MersenneSource random(seed);
    return QByteArray::fromStdString(
        character::characterFile({rules::runCharacter(run, "Šermíř", random).postava, run}));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t typeOf(const QString& path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & S_IFMT : 0;
}

// A file-size limit (ulimit -f) that stops root as well; the signal it raises
// is ignored, as the program ignores it, so the write fails instead.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    bool active() const { return active_; }

private:
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
    bool active_ = false;
};

// A small file system of its own, filled to the last block; where mounting is
// not allowed, why not.
class SmallFileSystem {
public:
    SmallFileSystem()
    {
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    "size=128k,mode=0700")
            == 0)
            refusal_.clear();
        else
            refusal_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    ~SmallFileSystem()
    {
        if (refusal_.isEmpty())
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    QString refusal() const { return refusal_; }
    QString path() const { return dir_.path(); }

    // What is left taken by a file of its own, which the test forgets.
    bool fill()
    {
        const int descriptor = ::open(QFile::encodeName(dir_.filePath(".plno")).constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(4096, 'x');
        while (::write(descriptor, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(descriptor);
        return full;
    }

private:
    QTemporaryDir dir_;
    QString refusal_ = QStringLiteral("not mounted");
};

// A socket bound to a path, as a program listening there would have it.
bool bindSocket(const QString& path, int* descriptor)
{
    *descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return ::bind(*descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT

private slots:
    void replacesOrCreates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tolem");
        QCOMPARE(storage::saveAtomically(path, "první"), QString());
        QCOMPARE(fileBytes(path), QByteArray("první"));
        QCOMPARE(storage::saveAtomically(path, "druhý"), QString());
        QCOMPARE(fileBytes(path), QByteArray("druhý"));
        QCOMPARE(storage::saveAtomically(path, {}), QString());
        QCOMPARE(fileBytes(path), QByteArray());
        QCOMPARE(entries(dir.path()), QStringList{"a.tolem"});
    }

    // No room for the new bytes: the save says so, and an old file stays whole.
    void noRoomKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else a file-size limit of `limit` bytes
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("oldFile");

        const QByteArray character = characterBytes(1);
        QVERIFY(character.size() > 512);
        QTest::newRow("a character, 512-byte limit") << false << 512 << character << true;
        QTest::newRow("a character as a new file, 512-byte limit") << false << 512 << character << false;
        QTest::newRow("one byte over the limit") << false << 4096 << QByteArray(4097, 'x') << true;
        QTest::newRow("16 KiB, 4 KiB limit") << false << 4096 << QByteArray(16 * 1024, 'x') << true;
        QTest::newRow("64 KiB, 4 KiB limit") << false << 4096 << QByteArray(64 * 1024, 'x') << true;
        QTest::newRow("a character, full disk") << true << 0 << character << true;
        QTest::newRow("a character as a new file, full disk") << true << 0 << character << false;
        QTest::newRow("64 KiB, full disk") << true << 0 << QByteArray(64 * 1024, 'x') << true;
    }

    void noRoomKeepsTheOldFile()
    {
        QFETCH(bool, fullDisk);
        QFETCH(int, limit);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, oldFile);

        QTemporaryDir temporary;
        std::optional<SmallFileSystem> small;
        QString folder = temporary.path();
        if (fullDisk) {
            small.emplace();
            if (!small->refusal().isEmpty())
                QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here: ") + small->refusal()));
            folder = small->path();
        }
        const QString path = QDir(folder).filePath("Bořek.tolem");
        const QByteArray old = characterBytes(2);
        if (oldFile)
            QVERIFY(writeFileBytes(path, old));
        const QStringList before = entries(folder);

        QString message;
        if (fullDisk) {
            QVERIFY(small->fill());
            message = storage::saveAtomically(path, bytes);
        } else {
            const FileSizeLimit under{rlim_t(limit)};
            QVERIFY(under.active());
            message = storage::saveAtomically(path, bytes);
        }

        QVERIFY2(message.contains(QStringLiteral("„%1“ nelze uložit").arg(QDir::toNativeSeparators(path))),
                 qPrintable(message));
        QVERIFY2(message.contains(fullDisk ? "není dost místa" : "ulimit -f"), qPrintable(message));
        QCOMPARE(message.contains("Původní soubor zůstal beze změny"), oldFile);
        if (oldFile)
            QCOMPARE(fileBytes(path), old);
        QStringList after = entries(folder);
        after.removeAll(".plno");
        QCOMPARE(after, before);
    }

    // What is not a regular file is written through, as a shell's ">" would,
    // and stays what it was.
    void writesThroughWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: the bytes went through

        QTest::newRow("null device") << "null"
                                     << "";
        QTest::newRow("link to a null device") << "link to null"
                                               << "";
        QTest::newRow("full device") << "full"
                                     << "není dost místa";
        QTest::newRow("pipe with a reader") << "pipe"
                                            << "";
        QTest::newRow("pipe nobody reads") << "pipe, no reader"
                                           << "nikdo nečte";
        QTest::newRow("socket") << "socket"
                                << "je to soket";
        QTest::newRow("open descriptor as /dev/fd/N") << "/dev/fd/"
                                                      << "";
        QTest::newRow("open descriptor as /proc/self/fd/N") << "/proc/self/fd/"
                                                            << "";
        QTest::newRow("descriptor not open") << "closed"
                                             << "popisovač 987 není otevřený";
    }

    void writesThroughWhatIsNoFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QByteArray bytes = characterBytes(3);
        QString path = dir.filePath("cíl");
        const QByteArray name = QFile::encodeName(path);
        int reader = -1, writer = -1;
        mode_t type = 0;

        if (kind == "null" || kind == "full" || kind == "link to null") {
            if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, kind == "full" ? 7 : 3)) != 0)
                QSKIP("device files cannot be made here (needs root)");
            type = S_IFCHR;
            if (kind == "link to null") {
                QVERIFY(QFile::link("cíl", dir.filePath("odkaz")));
                path = dir.filePath("odkaz");
                type = S_IFLNK;
            }
        } else if (kind.startsWith("pipe")) {
            QVERIFY(::mkfifo(name.constData(), 0600) == 0);
            if (kind == "pipe")
                reader = ::open(name.constData(), O_RDONLY | O_NONBLOCK);
            type = S_IFIFO;
        } else if (kind == "socket") {
            QVERIFY(bindSocket(path, &writer));
            type = S_IFSOCK;
        } else if (kind == "closed") {
            path = "/dev/fd/987";
        } else {
            int ends[2];
            QVERIFY(::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0);
            reader = ends[0];
            writer = ends[1];
            path = kind + QString::number(writer);
        }
        const QStringList before = entries(dir.path());

        const QString message = storage::saveAtomically(path, bytes);

        if (reason.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
        } else {
            QVERIFY2(message.contains(reason), qPrintable(message));
            QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
            QVERIFY(!message.contains("Původní soubor"));
        }
        if (reader >= 0 && reason.isEmpty()) {
            QByteArray received(bytes.size() + 1, '\0');
            QCOMPARE(::read(reader, received.data(), size_t(received.size())), ssize_t(bytes.size()));
            QCOMPARE(received.chopped(1), bytes);
        }
        if (type)
            QCOMPARE(typeOf(path), type);
        QCOMPARE(entries(dir.path()), before);
        for (int descriptor : {reader, writer})
            if (descriptor >= 0)
                ::close(descriptor);
    }

    // A link is followed only where the kernel's rule for shared sticky folders
    // (fs.protected_symlinks) would follow it, whatever the machine's setting.
    void followsLinksAsTheKernelWould_data()
    {
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("linkByFolderOwner"); // else by a third user
        QTest::addColumn<bool>("ownLink");
        QTest::addColumn<bool>("throughAnotherLink");
        QTest::addColumn<bool>("followed");

        QTest::newRow("own link in a shared folder") << 01777 << false << true << false << true;
        QTest::newRow("folder owner's link in a shared folder") << 01777 << true << false << false << true;
        QTest::newRow("another user's link in a shared folder") << 01777 << false << false << false << false;
        QTest::newRow("reached through another link") << 01777 << false << false << true << false;
        QTest::newRow("another user's link, folder not writable by all") << 01775 << false << false << false << true;
        QTest::newRow("another user's link, folder not sticky") << 0777 << false << false << false << true;
    }

    void followsLinksAsTheKernelWould()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, linkByFolderOwner);
        QFETCH(bool, ownLink);
        QFETCH(bool, throughAnotherLink);
        QFETCH(bool, followed);
        if (::geteuid() != 0)
            QSKIP("links of other users can be made by root only");

        constexpr uid_t folderOwner = 4242, thirdUser = 4243;
        QTemporaryDir dir;
        const QString target = dir.filePath("cíl.tolem");
        const QByteArray old = characterBytes(4);
        QVERIFY(writeFileBytes(target, old));
        QVERIFY(QDir(dir.path()).mkdir("sdílená"));
        const QString shared = dir.filePath("sdílená");
        const QString link = shared + "/odkaz.tolem";
        QVERIFY(QFile::link(target, link));
        const uid_t linkOwner = ownLink ? ::geteuid() : linkByFolderOwner ? folderOwner : thirdUser;
        QVERIFY(::lchown(QFile::encodeName(link).constData(), linkOwner, linkOwner) == 0);
        QVERIFY(::chown(QFile::encodeName(shared).constData(), folderOwner, folderOwner) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)) == 0);
        QString path = link;
        if (throughAnotherLink) {
            path = dir.filePath("můj odkaz.tolem");
            QVERIFY(QFile::link(link, path));
        }

        const QByteArray bytes = characterBytes(5);
        const QString message = storage::saveAtomically(path, bytes);

        if (followed) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(fileBytes(target), bytes);
        } else {
            QVERIFY2(message.contains(QStringLiteral("ve sdílené složce „%1“ vytvořil jiný uživatel").arg(shared)),
                     qPrintable(message));
            QCOMPARE(fileBytes(target), old);
        }
        QCOMPARE(typeOf(link), mode_t(S_IFLNK));
        QCOMPARE(entries(shared), QStringList{"odkaz.tolem"});
    }

    void brokenLinks_data()
    {
        QTest::addColumn<QStringList>("links"); // name, target, name, target…; the save goes to the first
        QTest::addColumn<QString>("reason");

        QTest::newRow("to nothing") << QStringList{"a.tolem", "chybí.tolem"}
                                    << "je to odkaz na „%1/chybí.tolem“, který neexistuje";
        QTest::newRow("into a missing folder")
            << QStringList{"a.tolem", "chybí/b.tolem"} << "je to odkaz na „%1/chybí/b.tolem“, který neexistuje";
        QTest::newRow("to itself") << QStringList{"a.tolem", "a.tolem"} << "odkazy na soubory tu vedou v kruhu";
        QTest::newRow("round two links") << QStringList{"a.tolem", "b.tolem", "b.tolem", "a.tolem"}
                                         << "odkazy na soubory tu vedou v kruhu";
    }

    void brokenLinks()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        for (qsizetype i = 0; i + 1 < links.size(); i += 2)
            QVERIFY(QFile::link(links[i + 1], dir.filePath(links[i])));
        const QStringList before = entries(dir.path());
        const QString path = dir.filePath(links[0]);

        const QString message = storage::saveAtomically(path, "{}");

        QVERIFY2(message.contains(QStringLiteral("„%1“ nelze uložit").arg(path)), qPrintable(message));
        if (reason.contains("%1"))
            reason = reason.arg(dir.path());
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(entries(dir.path()), before);
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomic_file.moc"
