// Writing all or nothing, whatever the path a user names: a full disk, a size
// limit, devices, pipes, open descriptors and links; and a file saved over
// keeps what it was, whoever saves it.
#include "character/character_file.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "storage/atomic_file.h"

#include "tests/support/files.h"
#include "tests/support/folder_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Builds the saved bytes of one character. The run input is the same on every call; only the seed
// given to the random source differs, which is how the tests get an "old" and a "new" content that
// they can tell apart.
QByteArray characterBytes(std::uint32_t seed)
{
    const rules::RunInput run{"Bořek „Kladivo“ Stavitel", "Trpaslík", "Válečník", "6.úroveň"};
    rules::MersenneSource random(seed);
    return QByteArray::fromStdString(
        character::characterFile({rules::runCharacter(run, "Šermíř", random).postava, run}));
}

// Uses lstat, so a symbolic link reports itself and not its target. Returns only the S_IFMT type
// bits, or 0 when the path does not exist, so a test can check that a device, pipe, socket or link
// is still that kind of entry after a save.
mode_t typeOf(const QString& path)
{
    struct stat entry {};
    return ::lstat(QFile::encodeName(path).constData(), &entry) == 0 ? entry.st_mode & S_IFMT : 0;
}

// A file-size limit (ulimit -f) that stops root as well; the signal it raises
// is ignored, as the program ignores it, so the write fails instead.
class FileSizeLimit {
public:
    // Saves the current limit and the SIGXFSZ handler first, so the destructor can put both back.
    // Only the soft limit is lowered, and lowering is always allowed, so active_ is false only
    // when setrlimit itself fails.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // With SIGXFSZ ignored, a write past the limit fails with an error (EFBIG) instead of
        // killing the test process.
        handler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        active_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the soft limit to its saved value, which is at most the unchanged hard limit, and
    // then restores the signal handler.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, handler_);
    }
    bool active() const { return active_; }

private:
    // Both limits as they were before the constructor ran.
    rlimit saved_{};
    void (*handler_)(int) = nullptr;
    bool active_ = false;
};

// A small file system of its own, filled to the last block; where mounting is
// not allowed, why not.
class SmallFileSystem {
public:
    // Mounts tmpfs over a fresh temporary folder. The options cap its size (and, when given, its
    // inode count), so it fills quickly. MS_NOSUID and MS_NODEV stop set-id programs and device
    // files from working there.
    explicit SmallFileSystem(const char* options = "size=128k,mode=0700")
    {
        // On success refusal_ becomes empty, which is how callers tell that the mount worked; on
        // failure it holds the system's reason, e.g. a permission error when not run as root.
        if (::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options) == 0)
            refusal_.clear();
        else
            refusal_ = QString::fromLocal8Bit(std::strerror(errno));
    }
    // Runs before the member dir_ is destroyed, so the folder is unmounted before QTemporaryDir
    // removes it. MNT_DETACH lets the unmount go through even if something still has files open
    // there.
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
        // If open fails, descriptor is -1 and the first write fails with EBADF rather than ENOSPC,
        // so fill() returns false.
        const int descriptor = ::open(QFile::encodeName(dir_.filePath(".plno")).constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(4096, 'x');
        // Writes 4096-byte blocks until a write returns 0 or fails; errno right after the loop
        // tells why it stopped.
        while (::write(descriptor, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(descriptor);
        return full;
    }

    // Every free name taken by an empty file.
    bool fillNames()
    {
        // Creates .plno0, .plno1, … until open fails. With nr_inodes=16 that happens after a
        // handful of names. It reports success only if the failure is ENOSPC, i.e. no inode was
        // left rather than some other error.
        for (int i = 0;; ++i) {
            const int descriptor =
                ::open(QFile::encodeName(dir_.filePath(".plno%1").arg(i)).constData(), O_WRONLY | O_CREAT, 0600);
            if (descriptor < 0)
                return errno == ENOSPC;
            ::close(descriptor);
        }
    }

private:
    // Declared before refusal_ and created before the constructor body, so its path exists when
    // mount runs.
    QTemporaryDir dir_;
    // Stays non-empty unless the mount succeeds, so a default-constructed refusal never reads as
    // mounted.
    QString refusal_ = QStringLiteral("not mounted");
};

// A socket bound to a path, as a program listening there would have it.
bool bindSocket(const QString& path, int* descriptor)
{
    *descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Zero-initialised, so when the name is shorter than sun_path the address ends with a NUL
    // byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The name must leave at least one byte for that terminating NUL. A longer path is refused,
    // but the socket created above is still in *descriptor.
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return ::bind(*descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Plain numeric user ids for setresuid and chown; no names are looked up. They matter only when
// the test runs as root.
constexpr uid_t alice = 4301, bob = 4302, carol = 4303;
// Numeric group ids: players is the group the savers join and the setgid folders carry, strangers
// is a group no saver is given.
constexpr gid_t players = 4310, strangers = 4311;

// Where every user's journals go in this test ($XDG_STATE_HOME/UID), not the
// home folder of whoever runs it.
QString stateHomes()
{
    // Computed once per process. The process id in the name keeps parallel runs apart, and forked
    // savers inherit the same value.
    static const QString folder = [] {
        const QString path = QDir::temp().filePath(QStringLiteral("tst_atomic_file-state-%1").arg(::getpid()));
        QDir().mkpath(path);
        // Qt permission flags: the owner and the user get everything, group and others may read
        // and enter. Savers running under other uids need that to reach their own subfolder.
        QFile::setPermissions(path, QFileDevice::Permissions(0x7755));
        return path;
    }();
    return folder;
}

// Gives a user a journal folder of their own, stateHomes()/uid, owned by that uid, with the group
// id equal to the uid. XDG_STATE_HOME is changed only if chown succeeds; otherwise the environment
// is left as it was.
void useStateHome(uid_t user)
{
    const QString home = stateHomes() + '/' + QString::number(user);
    QDir().mkpath(home);
    const QByteArray name = QFile::encodeName(home);
    if (::chown(name.constData(), user, user) == 0)
        ::setenv("XDG_STATE_HOME", name.constData(), 1);
}

// Saved by another user: in a child that becomes that user, as setpriv would
// make it, the message passed back through a pipe.
QString saveAs(uid_t user, const std::vector<gid_t>& groups, const QString& path, const QByteArray& bytes)
{
    // Saving as the current effective user needs no child: the call runs here, and its message
    // comes back directly.
    if (user == ::geteuid())
        return storage::saveAtomically(path, bytes);
    // The child's message travels back through this pipe, read end ends[0] and write end ends[1].
    int ends[2];
    if (::pipe(ends) != 0)
        return QStringLiteral("no pipe");
    // In the child, fork returns 0. The child runs the save under the other identity, and the
    // parent only reads and waits.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Runs while the child is still root, since chown to another uid needs root; only then are
        // privileges dropped.
        useStateHome(user);
        // With no groups given, the primary group is the gid equal to the uid. Otherwise it is the
        // first listed group, e.g. players for every caller here.
        const gid_t group = groups.empty() ? gid_t(user) : groups.front();
        // The order matters: supplementary groups and gid must change before the uid, because
        // after setresuid the child can no longer change them. Any failure exits with 3.
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(group, group, group) != 0
            || ::setresuid(user, user, user) != 0)
            ::_exit(3);
        // _exit skips atexit handlers and static destructors inherited from the parent. The exit
        // code is 0 only if the whole message reached the pipe, and 4 otherwise.
        const QByteArray message = storage::saveAtomically(path, bytes).toUtf8();
        ::_exit(::write(ends[1], message.constData(), size_t(message.size())) == message.size() ? 0 : 4);
    }
    ::close(ends[1]);
    // The parent closed its write end first, so read returns 0 once the child has exited and its
    // end is closed, and the loop ends.
    QByteArray message;
    char block[4096];
    for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;)
        message.append(block, got);
    ::close(ends[0]);
    // Waits only after draining the pipe, so a child blocked on a full pipe cannot deadlock the
    // parent.
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that died or exited non-zero yields a non-empty message holding the raw status. A
    // test expecting success then fails with that status shown.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the saver's child failed: %1").arg(status);
    return QString::fromUtf8(message);
}

// An access list giving carol what the owner has: the bytes of system.posix_acl_access.
QByteArray accessList()
{
    // Appends value as `bytes` little-endian bytes, lowest first: number(2, 4) adds 02 00 00 00.
    QByteArray list;
    const auto number = [&](quint32 value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            list.append(char((value >> (8 * i)) & 0xff));
    };
    number(2, 4); // version
    // Each row is written as a 2-byte field, a 2-byte field and a 4-byte field. After the 4-byte
    // version header this gives 4 + 5 × 8 = 44 bytes.
    const quint32 entries[][3] = {{0x01, 6, ~0u}, {0x02, 6, carol}, {0x04, 6, ~0u}, {0x10, 6, ~0u}, {0x20, 0, ~0u}};
    for (const auto& entry : entries) {
        number(entry[0], 2);
        number(entry[1], 2);
        number(entry[2], 4);
    }
    return list;
}

// Reads at most 4096 bytes of one extended attribute. A missing attribute, or any failing read,
// yields the marker "(none)", so "absent before, absent after" compares equal.
QByteArray attribute(const QString& path, const char* name)
{
    QByteArray value(4096, '\0');
    const ssize_t size = ::getxattr(QFile::encodeName(path).constData(), name, value.data(), size_t(value.size()));
    return size < 0 ? QByteArray("(none)") : value.left(size);
}
} // namespace

// Each slot is one Qt Test case, and a _data slot feeds its rows to the slot of the same name.
// Cases that need other users, mounts or file flags skip themselves unless run as root on a file
// system that allows them.
class AtomicFileTest : public QObject {
    Q_OBJECT

private slots:
    // Points this process's journals into stateHomes() before any save runs.
    void initTestCase() { useStateHome(::geteuid()); }
    // Removes the per-run journal folders of every user once all cases are done.
    void cleanupTestCase() { QDir(stateHomes()).removeRecursively(); }

    void replacesOrCreates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tolem");
        // An empty message means success; the file is created on the first save.
        QCOMPARE(storage::saveAtomically(path, "první"), QString());
        QCOMPARE(fileBytes(path), QByteArray("první"));
        QCOMPARE(storage::saveAtomically(path, "druhý"), QString());
        QCOMPARE(fileBytes(path), QByteArray("druhý"));
        // Saving no bytes is allowed and leaves an empty file, not a missing one.
        QCOMPARE(storage::saveAtomically(path, {}), QString());
        QCOMPARE(fileBytes(path), QByteArray());
        // Only the target name is left, so no temporary file or journal is left beside it.
        QCOMPARE(entries(dir.path()), QStringList{"a.tolem"});
    }

    // No room for the new bytes or no name for them, in every way a file is
    // written: the save says so, an old file stays whole, and nothing is left
    // behind.
    void noRoomKeepsTheOldFile_data()
    {
        // "folder" means a plain temporary folder; the other places use a small tmpfs, second
        // names or an append-only folder, picked in the test by substring.
        QTest::addColumn<QString>("place"); // where the limit is met
        QTest::addColumn<int>("limit");     // a file-size limit in bytes; 0: none
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("oldFile");
        QTest::addColumn<QString>("reason");

        // A real character file, the bytes most rows try to save.
        const QByteArray character = characterBytes(1);
        // Rows with a 512-byte limit rely on this: a character no larger than the limit would save
        // without error.
        QVERIFY(character.size() > 512);
        const QString limit = "ulimit -f", full = "na disku není dost místa",
                      names = "na disku nezbývá místo pro nový soubor";
        // clang-format off
        QTest::newRow("a character, 512-byte limit") << "folder" << 512 << character << true << limit;
        QTest::newRow("a character as a new file, 512-byte limit") << "folder" << 512 << character << false << limit;
        // 4097 bytes against a 4096-byte limit: the last byte alone is over.
        QTest::newRow("one byte over the limit") << "folder" << 4096 << QByteArray(4097, 'x') << true << limit;
        QTest::newRow("16 KiB, 4 KiB limit") << "folder" << 4096 << QByteArray(16 * 1024, 'x') << true << limit;
        QTest::newRow("64 KiB, 4 KiB limit") << "folder" << 4096 << QByteArray(64 * 1024, 'x') << true << limit;
        QTest::newRow("a character, full disk") << "full disk" << 0 << character << true << full;
        QTest::newRow("a character as a new file, full disk") << "full disk" << 0 << character << false << full;
        QTest::newRow("64 KiB, full disk") << "full disk" << 0 << QByteArray(64 * 1024, 'x') << true << full;
        // size=1m leaves room for the bytes; only the 16 inodes run out, so the failure is a
        // missing name, not missing space.
        QTest::newRow("a character as a new file, no inode left") << "no inodes" << 0 << character << false << names;
        QTest::newRow("a character, no inode left") << "no inodes" << 0 << character << true << names;
        // Written in place: the old content comes back.
        QTest::newRow("a file with a second name, 512-byte limit") << "second name" << 512 << character << true << limit;
        QTest::newRow("a file with a second name, full disk") << "second name, full disk" << 0 << QByteArray(64 * 1024, 'x') << true << full;
        QTest::newRow("an append-only folder, 512-byte limit") << "append-only" << 512 << character << true << limit;
        QTest::newRow("an append-only folder, 64 KiB, 4 KiB limit") << "append-only" << 4096 << QByteArray(64 * 1024, 'x') << true << limit;
        QTest::newRow("an append-only folder, a new file, 512-byte limit") << "append-only" << 512 << character << false << limit;
        QTest::newRow("an append-only folder, 64 KiB, full disk") << "append-only, full disk" << 0 << QByteArray(64 * 1024, 'x') << true << full;
        QTest::newRow("an append-only folder, a new file, full disk") << "append-only, full disk" << 0 << character << false << full;
        // clang-format on
    }

    // Order matters. The old file and its second names are made while space and inodes are left,
    // then the file system is filled, then the folder is made append-only. The listing before is
    // taken last, so it already includes the filler files.
    void noRoomKeepsTheOldFile()
    {
        QFETCH(QString, place);
        QFETCH(int, limit);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, oldFile);
        QFETCH(QString, reason);

        QTemporaryDir temporary;
        std::optional<SmallFileSystem> small;
        QString folder = temporary.path();
        if (place.contains("full disk") || place == "no inodes") {
            // "no inodes" needs room for data but few inodes; the full-disk places need little
            // room, so fill() finishes quickly.
            small.emplace(place == "no inodes" ? "size=1m,nr_inodes=16,mode=0700" : "size=128k,mode=0700");
            if (!small->refusal().isEmpty())
                QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here: ") + small->refusal()));
            folder = small->path();
        }
        const QString path = QDir(folder).filePath("Bořek.tolem");
        const QByteArray old = characterBytes(2);
        if (oldFile)
            QVERIFY(writeFileBytes(path, old));
        // Adds a symbolic link and a hard link to the file, so it is saved in place. The whole
        // condition sits in one QVERIFY, so a failing link fails the row.
        if (place.startsWith("second name"))
            QVERIFY(QFile::link(path, QDir(folder).filePath("druhé jméno.tolem"))
                    && ::link(QFile::encodeName(path).constData(),
                              QFile::encodeName(QDir(folder).filePath("třetí jméno.tolem")).constData())
                           == 0);
        if (place.contains("full disk"))
            QVERIFY(small->fill());
        if (place == "no inodes")
            QVERIFY(small->fillNames());
        // AppendOnly comes from the support headers; its active() decides whether the row runs.
        std::optional<AppendOnly> appendOnly;
        if (place.startsWith("append-only") && !appendOnly.emplace(folder).active())
            QSKIP("a folder can be made append-only by root only, on a file system that knows it");
        const QStringList before = entries(folder);

        QString message;
        {
            // Scoped so that the size limit is lifted as soon as the save returns, and no check
            // below runs under it.
            std::optional<FileSizeLimit> under;
            if (limit)
                QVERIFY(under.emplace(rlim_t(limit)).active());
            message = storage::saveAtomically(path, bytes);
        }

        // Every failure names the refused path with native separators.
        QVERIFY2(message.contains(QStringLiteral("„%1“ nelze uložit").arg(QDir::toNativeSeparators(path))),
                 qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        // The phrase saying the original is unchanged appears exactly when an old file existed.
        QCOMPARE(message.contains("Původní soubor zůstal beze změny"), oldFile);
        if (oldFile)
            QCOMPARE(fileBytes(path), old);
        // In an append-only folder a name, once made, cannot be removed again. So after a failed
        // new file the name stays, the file is empty, and the listing gains exactly that name.
        if (place == "append-only, full disk" && !oldFile) { // a name made there stays: the file is emptied
            QVERIFY2(message.contains("zůstal prázdný soubor"), qPrintable(message));
            QCOMPARE(fileBytes(path), QByteArray());
            QCOMPARE(entries(folder), QStringList(before) << "Bořek.tolem");
        } else {
            QCOMPARE(entries(folder), before);
        }
    }

    // Where no temporary file may be made beside it, a file is written in place.
    void savesWhereNoTemporaryFileMayBe_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<bool>("oldFile");
        QTest::newRow("append-only folder, a file there") << "append-only" << true;
        QTest::newRow("append-only folder, a new file") << "append-only" << false;
        QTest::newRow("a name that leaves no room for a temporary one") << "long name" << true;
        QTest::newRow("a new file of such a name") << "long name" << false;
        QTest::newRow("a folder the user may not write") << "read-only folder" << true;
    }

    void savesWhereNoTemporaryFileMayBe()
    {
        QFETCH(QString, place);
        QFETCH(bool, oldFile);
        QTemporaryDir dir;
        // NAME_MAX - 8 letters plus ".tolem" is NAME_MAX - 2 bytes (253 for NAME_MAX 255).
        // Anything longer than two more bytes is refused as a name.
        const QString path =
            dir.filePath(place == "long name" ? QString(NAME_MAX - 8, u'a') + ".tolem" : QStringLiteral("Bořek.tolem"));
        if (oldFile)
            QVERIFY(writeFileBytes(path, characterBytes(8)));
        std::optional<AppendOnly> appendOnly;
        if (place == "append-only" && !appendOnly.emplace(dir.path()).active())
            QSKIP("a folder can be made append-only by root only, on a file system that knows it");
        uid_t saver = ::geteuid();
        if (place == "read-only folder") {
            // Root ignores folder permissions, so a read-only folder would not be read-only for
            // it. The folder and the file are given to alice and she saves instead.
            if (saver == 0) { // root writes into any folder: a user who owns both saves
                saver = alice;
                QVERIFY(::chown(QFile::encodeName(dir.path()).constData(), alice, alice) == 0);
                QVERIFY(::chown(QFile::encodeName(path).constData(), alice, alice) == 0);
            }
            // Owner may read and enter but not create names; the file itself stays writable, so
            // only an in-place save can work.
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        }
        const QStringList before = entries(dir.path());

        const QByteArray bytes = characterBytes(9);
        const QString message = saveAs(saver, {}, path, bytes);

        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(fileBytes(path), bytes);
        // An old file leaves the listing as it was; a new file adds only its own name.
        QCOMPARE(entries(dir.path()), oldFile ? before : QStringList(before) << QFileInfo(path).fileName());
        // Gives write permission back so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A file saved over keeps its owner, group, mode, extended attributes and
    // other names, whoever saves it; where that cannot be, the save is refused
    // and the file stays as it was.
    void keepsWhatTheFileWas_data()
    {
        // 0 in any id column means the test's own user or group, replaced in the test; other ids
        // need root, otherwise the row is skipped.
        QTest::addColumn<uid_t>("saver"); // 0: the test's own user (root, where the others exist)
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<gid_t>("group"); // 0: the owner's own
        QTest::addColumn<int>("mode");
        // Octal: 02000 is setgid (the folder then gets group players), 01000 is sticky, and 01777
        // is the shared /tmp-like case.
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<uid_t>("folderOwner");
        QTest::addColumn<bool>("secondName");
        QTest::addColumn<bool>("attributes"); // a user.* attribute and an access list
        QTest::addColumn<QString>("refusal"); // empty: saved

        // clang-format off
        QTest::newRow("own file: mode, attribute and access list") << 0u << 0u << 0u << 0640 << 0755 << 0u << false << true << "";
        QTest::newRow("own file with a second name") << 0u << 0u << 0u << 0644 << 0755 << 0u << true << false << "";
        QTest::newRow("own file in a group the saver is not in") << alice << alice << strangers << 0644 << 0755 << alice << false << false << "";
        QTest::newRow("root over another user's private file") << 0u << bob << 0u << 0600 << 0755 << 0u << false << true << "";
        QTest::newRow("root over another user's file with a second name") << 0u << bob << 0u << 0600 << 0755 << 0u << true << false << "";
        QTest::newRow("a player over another's file in the group's folder") << alice << bob << players << 0664 << 02775 << 0u << false << true << "";
        // Root is refused too: another user's file in a world-writable sticky folder is not saved
        // by root either.
        QTest::newRow("root over another user's file in a sticky folder") << 0u << bob << 0u << 0644 << 01777 << 0u << false << false << "patří jinému uživateli a leží ve sdílené složce";
        QTest::newRow("root over the folder owner's file in a sticky folder") << 0u << bob << 0u << 0640 << 01777 << bob << false << true << "";
        QTest::newRow("a user over a file all may write, in a sticky folder") << alice << bob << 0u << 0666 << 01777 << 0u << false << false << "patří jinému uživateli a leží ve sdílené složce";
        // 03770 is setgid, sticky and closed to others. Unlike pipes, such a file is still refused
        // here.
        QTest::newRow("a user over a group's file, in the group's sticky folder") << alice << bob << players << 0664 << 03770 << 0u << false << false << "patří jinému uživateli a leží ve sdílené složce";
        QTest::newRow("a user over the folder owner's file, in a sticky folder") << alice << bob << 0u << 0666 << 01777 << bob << true << false << "";
        QTest::newRow("a user over a file only its owner writes") << alice << bob << 0u << 0644 << 0777 << 0u << false << false << "soubor je chráněn proti zápisu";
        // clang-format on
    }

    // Compares the file's owner, group, mode, link count and both attributes before and after the
    // save, so whether the save succeeded or was refused, the file keeps what it was.
    void keepsWhatTheFileWas()
    {
        QFETCH(uid_t, saver);
        QFETCH(uid_t, owner);
        QFETCH(gid_t, group);
        QFETCH(int, mode);
        QFETCH(int, folderMode);
        QFETCH(uid_t, folderOwner);
        QFETCH(bool, secondName);
        QFETCH(bool, attributes);
        QFETCH(QString, refusal);
        const uid_t me = ::geteuid();
        if (me != 0 && (saver || owner || folderOwner || group))
            QSKIP("files of other users can be made by root only");
        saver = saver ? saver : me;
        owner = owner ? owner : me;
        folderOwner = folderOwner ? folderOwner : me;
        // A file of another user gets the gid equal to that user's uid, matching how useStateHome
        // chowns.
        group = group ? group : (owner == me ? ::getegid() : gid_t(owner));

        QTemporaryDir dir;
        // The outer folder is owner rwx and only enterable by group and others (0711), so other
        // savers can reach the inner folder without listing this one.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                      | QFile::ExeGroup | QFile::ExeOther));
        const QString folder = dir.filePath("sdílená");
        QVERIFY(QDir().mkdir(folder));
        const QByteArray folderName = QFile::encodeName(folder);
        const QString path = folder + "/Bořek.tolem";
        // The second name lives outside the shared folder, so the folder's listing holds only the
        // one name.
        const QString other = dir.filePath("druhé jméno.tolem");
        const QByteArray name = QFile::encodeName(path);
        const QByteArray old = characterBytes(6);
        QVERIFY(writeFileBytes(path, old));
        if (secondName)
            QVERIFY(::link(name.constData(), QFile::encodeName(other).constData()) == 0);
        if (attributes) {
            // user.* attributes are the first probe: if the file system refuses them, the row is
            // skipped rather than failed.
            if (::setxattr(name.constData(), "user.tolem", "hra", 3, 0) != 0)
                QSKIP("this file system keeps no extended attributes");
            const QByteArray list = accessList();
            QVERIFY2(::setxattr(name.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0)
                         == 0,
                     std::strerror(errno));
        }
        // Ownership and mode are set after the attributes, and the before snapshot is taken only
        // after both, so it includes what chmod does to the access list.
        QVERIFY(::chown(name.constData(), owner, group) == 0);
        QVERIFY(::chmod(name.constData(), mode_t(mode)) == 0);
        // A setgid folder gets group players, which the savers join through saveAs; otherwise its
        // group is the owner's own id.
        QVERIFY(::chown(folderName.constData(), folderOwner, folderMode & 02000 ? players : gid_t(folderOwner)) == 0);
        QVERIFY(::chmod(folderName.constData(), mode_t(folderMode)) == 0);
        struct stat before {};
        QVERIFY(::stat(name.constData(), &before) == 0);
        const QByteArray userAttribute = attribute(path, "user.tolem");
        const QByteArray accessAttribute = attribute(path, "system.posix_acl_access");
        const QStringList entriesBefore = entries(folder);

        const QByteArray bytes = characterBytes(7);
        // The saver gets players as both primary and only group; when saver is this user, saveAs
        // ignores the list.
        const QString message = saveAs(saver, {players}, path, bytes);

        if (refusal.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            QCOMPARE(fileBytes(path), bytes);
        } else {
            QVERIFY2(message.contains(refusal) && message.contains("Původní soubor zůstal beze změny"),
                     qPrintable(message));
            QCOMPARE(fileBytes(path), old);
        }
        struct stat after {};
        QVERIFY(::stat(name.constData(), &after) == 0);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        // An unchanged link count shows that the second name still points to the same file and was
        // not split off.
        QCOMPARE(after.st_nlink, before.st_nlink);
        QCOMPARE(attribute(path, "user.tolem"), userAttribute);
        QCOMPARE(attribute(path, "system.posix_acl_access"), accessAttribute);
        if (secondName)
            QCOMPARE(fileBytes(other), fileBytes(path));
        QCOMPARE(entries(folder), entriesBefore);
    }

    // A pipe of another user in a shared sticky folder may be a trap: refused to
    // root and users alike, unless it is the folder owner's or the folder is
    // only the group's (as fs.protected_fifos=1 has it).
    void pipesInStickyFolders_data()
    {
        QTest::addColumn<uid_t>("saver");
        QTest::addColumn<uid_t>("owner");
        QTest::addColumn<uid_t>("folderOwner");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("refused");
        QTest::newRow("root, another user's pipe") << 0u << bob << 0u << 01777 << true;
        QTest::newRow("a user, another user's pipe") << alice << bob << 0u << 01777 << true;
        QTest::newRow("a user, the folder owner's pipe") << alice << bob << bob << 01777 << false;
        QTest::newRow("a user, her own pipe") << alice << alice << 0u << 01777 << false;
        QTest::newRow("a user, another's pipe in a group's sticky folder") << alice << bob << 0u << 03770 << false;
        QTest::newRow("a user, another's pipe, no sticky bit") << alice << bob << 0u << 0777 << false;
    }

    void pipesInStickyFolders()
    {
        QFETCH(uid_t, saver);
        QFETCH(uid_t, owner);
        QFETCH(uid_t, folderOwner);
        QFETCH(int, folderMode);
        QFETCH(bool, refused);
        if (::geteuid() != 0)
            QSKIP("pipes of other users can be made by root only");
        QTemporaryDir dir;
        // Qt flags for owner rwx and execute only for group and others, so other uids can enter
        // but not list.
        QVERIFY(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7711)));
        const QString folder = dir.filePath("sdílená");
        QVERIFY(QDir().mkdir(folder));
        const QByteArray folderName = QFile::encodeName(folder), name = QFile::encodeName(folder + "/roura");
        // chmod again because the process umask may strip bits from mkfifo's mode.
        QVERIFY(::mkfifo(name.constData(), 0666) == 0 && ::chmod(name.constData(), 0666) == 0);
        QVERIFY(::chown(name.constData(), owner, owner) == 0);
        QVERIFY(::chown(folderName.constData(), folderOwner, players) == 0);
        QVERIFY(::chmod(folderName.constData(), mode_t(folderMode)) == 0);

        // Nobody reads the pipe: one that is not refused for its owner is refused for that.
        const QString message = saveAs(saver, {players}, folder + "/roura", "{}");

        // No reader is ever opened, so every row fails, either for its owner and folder or for
        // having no reader.
        QVERIFY2(message.contains("nelze uložit"), qPrintable(message));
        QVERIFY2(message.contains("roura jiného uživatele ve sdílené složce") == refused, qPrintable(message));
        // The two reasons exclude each other: a refused pipe is never opened, so "nobody reads" is
        // only reported for pipes that were tried.
        QVERIFY2(message.contains("nikdo nečte") != refused, qPrintable(message));
        // The pipe is still a pipe: nothing replaced it with a regular file.
        QCOMPARE(typeOf(folder + "/roura"), mode_t(S_IFIFO));
    }

    // What is really wrong, where it was named wrong before.
    void namesTheRealCause_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("reason"); // empty: saved
        QTest::newRow("an append-only file") << "append-only file"
                                             << "jen připisovat na konec (chattr +a)";
        QTest::newRow("an immutable file") << "immutable file"
                                           << "neměnný (chattr +i)";
        // XDG_STATE_HOME is moved into the filled file system, so the journal needs a new name
        // where none is left.
        QTest::newRow("a second name, no inode left, journals kept there too") << "no inodes, state there"
                                                                               << "nemá volné položky, tzv. inody";
        // The hard link makes the save happen in place, and with journals kept elsewhere no new
        // inode is needed, so it succeeds.
        QTest::newRow("a second name, no inode left, journals kept elsewhere") << "no inodes"
                                                                               << "";
        QTest::newRow("/dev/stdin open only for reading") << "read-only stdin"
                                                          << "popisovač 0 je otevřený jen pro čtení";
    }

    void namesTheRealCause()
    {
        QFETCH(QString, place);
        QFETCH(QString, reason);
        QTemporaryDir temporary;
        std::optional<SmallFileSystem> small;
        QString folder = temporary.path();
        if (place.startsWith("no inodes")) {
            small.emplace("size=1m,nr_inodes=16,mode=0700");
            if (!small->refusal().isEmpty())
                QSKIP(qPrintable(QStringLiteral("a small file system cannot be mounted here: ") + small->refusal()));
            folder = small->path();
        }
        // Not const: the stdin row replaces it with /dev/stdin after the file is made.
        QString path = QDir(folder).filePath("Bořek.tolem");
        const QByteArray old = characterBytes(2), bytes = characterBytes(3);
        QVERIFY(writeFileBytes(path, old));
        const QByteArray name = QFile::encodeName(path);
        std::optional<QByteArray> state;
        if (place.startsWith("no inodes")) {
            // The hard link must exist before fillNames, since adding it afterwards could not
            // succeed either.
            QVERIFY(::link(name.constData(), QFile::encodeName(folder + "/druhé").constData()) == 0);
            if (place.endsWith("state there")) {
                state = qgetenv("XDG_STATE_HOME");
                qputenv("XDG_STATE_HOME", QFile::encodeName(folder + "/stav"));
            }
            QVERIFY(small->fillNames());
        }
        // ioctl flags on a read-only descriptor: set append-only or immutable on the file, or 0
        // for rows that need neither.
        const int flag = place == "append-only file" ? FS_APPEND_FL : place == "immutable file" ? FS_IMMUTABLE_FL : 0;
        const int descriptor = ::open(name.constData(), O_RDONLY);
        int flags = 0;
        // Reads the current flags and ORs in the new one in place, so `flags` ends up holding what
        // was set and can be cleared after the save.
        if (flag
            && (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0
                || ::ioctl(descriptor, FS_IOC_SETFLAGS, &(flags |= flag)) != 0))
            QSKIP("a file can be made append-only by root only, on a file system that knows it");
        int savedInput = -1;
        if (place == "read-only stdin") {
            savedInput = ::dup(STDIN_FILENO);
            // Descriptor 0 becomes the read-only file, so /dev/stdin names a file that cannot be
            // written through this descriptor.
            QVERIFY(::dup2(descriptor, STDIN_FILENO) == STDIN_FILENO);
            path = "/dev/stdin";
        }
        const QStringList before = entries(folder);

        const QString message = storage::saveAtomically(path, bytes);

        // Clears the flag before anything else, or QTemporaryDir could not remove the file.
        if (flag)
            ::ioctl(descriptor, FS_IOC_SETFLAGS, &(flags &= ~flag));
        ::close(descriptor);
        if (savedInput >= 0) {
            ::dup2(savedInput, STDIN_FILENO);
            ::close(savedInput);
        }
        // Restores the journal folder for the cases that follow.
        if (state)
            qputenv("XDG_STATE_HOME", *state);
        if (reason.isEmpty()) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            // Checks the real file by its own name, since path may now be /dev/stdin.
            QCOMPARE(fileBytes(QFile::decodeName(name)), bytes);
        } else {
            // For /dev/stdin the message does not claim the original is unchanged, because
            // /dev/stdin is not a file the saver keeps.
            QVERIFY2(message.contains("nelze uložit: ") && message.contains(reason)
                         && message.contains("Původní soubor zůstal beze změny") == (path != "/dev/stdin"),
                     qPrintable(message));
            QCOMPARE(fileBytes(QFile::decodeName(name)), old);
        }
        QCOMPARE(entries(folder), before);
    }

    // What is not a regular file is written through, as a shell's ">" would,
    // and stays what it was.
    void writesThroughWhatIsNoFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason"); // empty: the bytes went through

        // An empty reason means success; otherwise the message must contain it.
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
            // Character devices 1,3 and 1,7 are the standard Linux null and full devices.
            if (::mknod(name.constData(), S_IFCHR | 0666, makedev(1, kind == "full" ? 7 : 3)) != 0)
                QSKIP("device files cannot be made here (needs root)");
            type = S_IFCHR;
            if (kind == "link to null") {
                // A relative link target resolves inside dir, so the link points at the device
                // made just above.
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
            // writer keeps the bound socket open for the test and is closed at the end.
            QVERIFY(bindSocket(path, &writer));
            type = S_IFSOCK;
        } else if (kind == "closed") {
            // Assumes descriptor 987 is not open in this process.
            path = "/dev/fd/987";
        } else {
            int ends[2];
            // A pipe whose write end is named as /dev/fd/N or /proc/self/fd/N. Non-blocking, so
            // the save cannot hang on a full pipe.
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
            // A write through a device or pipe has no original to keep, so the phrase about it
            // never appears.
            QVERIFY(!message.contains("Původní soubor"));
        }
        if (reader >= 0 && reason.isEmpty()) {
            // One byte larger than expected: a read of exactly bytes.size() shows that nothing
            // more was written. chopped(1) drops the spare byte.
            QByteArray received(bytes.size() + 1, '\0');
            QCOMPARE(::read(reader, received.data(), size_t(received.size())), ssize_t(bytes.size()));
            QCOMPARE(received.chopped(1), bytes);
        }
        // A link or device must keep its kind after the save; rows that name descriptors have no
        // entry to check.
        if (type)
            QCOMPARE(typeOf(path), type);
        // No temporary file or journal was left in the folder.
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
        // Three owners are possible: this user (ownLink), the folder's owner, or a third uid.
        QTest::addColumn<bool>("linkByFolderOwner"); // else by a third user
        QTest::addColumn<bool>("ownLink");
        QTest::addColumn<QString>("way"); // how the path reaches the link
        QTest::addColumn<bool>("followed");

        // clang-format off
        QTest::newRow("own link in a shared folder") << 01777 << false << true << "the link" << true;
        QTest::newRow("folder owner's link in a shared folder") << 01777 << true << false << "the link" << true;
        QTest::newRow("another user's link in a shared folder") << 01777 << false << false << "the link" << false;
        QTest::newRow("reached through another link") << 01777 << false << false << "another link" << false;
        // 01775 is sticky but not writable by others, so the kernel's rule does not apply and the
        // link is followed.
        QTest::newRow("another user's link, folder not writable by all") << 01775 << false << false << "the link" << true;
        QTest::newRow("another user's link, folder not sticky") << 0777 << false << false << "the link" << true;
        // "a folder": the link points to the target's folder and is a middle part of the path, not
        // the last one.
        QTest::newRow("another user's link to a folder on the way") << 01777 << false << false << "a folder" << false;
        QTest::newRow("own link to a folder on the way") << 01777 << false << true << "a folder" << true;
        QTest::newRow("another user's folder link, folder not sticky") << 0777 << false << false << "a folder" << true;
        // clang-format on
    }

    void followsLinksAsTheKernelWould()
    {
        QFETCH(int, folderMode);
        QFETCH(bool, linkByFolderOwner);
        QFETCH(bool, ownLink);
        QFETCH(QString, way);
        QFETCH(bool, followed);
        if (::geteuid() != 0)
            QSKIP("links of other users can be made by root only");

        constexpr uid_t folderOwner = 4242, thirdUser = 4243;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("cíle"));
        const QString target = dir.filePath("cíle/cíl.tolem");
        const QByteArray old = characterBytes(4);
        QVERIFY(writeFileBytes(target, old));
        QVERIFY(QDir(dir.path()).mkdir("sdílená"));
        const QString shared = dir.filePath("sdílená");
        const QString link = shared + "/odkaz.tolem";
        QVERIFY(QFile::link(way == "a folder" ? dir.filePath("cíle") : target, link));
        // ownLink wins over linkByFolderOwner when both are set.
        const uid_t linkOwner = ownLink ? ::geteuid() : linkByFolderOwner ? folderOwner : thirdUser;
        // lchown changes the link itself, not the file it points to.
        QVERIFY(::lchown(QFile::encodeName(link).constData(), linkOwner, linkOwner) == 0);
        QVERIFY(::chown(QFile::encodeName(shared).constData(), folderOwner, folderOwner) == 0);
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), mode_t(folderMode)) == 0);
        QString path = link;
        if (way == "another link") {
            // A link in dir, owned by root in a folder that is not sticky, pointing to the shared
            // link: the shared link is still judged by its own owner.
            path = dir.filePath("můj odkaz.tolem");
            QVERIFY(QFile::link(link, path));
        } else if (way == "a folder") {
            path = link + "/cíl.tolem";
        }

        const QByteArray bytes = characterBytes(5);
        const QString message = storage::saveAtomically(path, bytes);

        if (followed) {
            QVERIFY2(message.isEmpty(), qPrintable(message));
            // Followed means the real file got the bytes and the link stayed a link.
            QCOMPARE(fileBytes(target), bytes);
        } else {
            QVERIFY2(message.contains(QStringLiteral("ve sdílené složce „%1“ vytvořil jiný uživatel").arg(shared)),
                     qPrintable(message));
            QCOMPARE(fileBytes(target), old);
        }
        QCOMPARE(typeOf(link), mode_t(S_IFLNK));
        // Only the link remains in the shared folder, and only the target in its folder: nothing
        // was created beside either.
        QCOMPARE(entries(shared), QStringList{"odkaz.tolem"});
        QCOMPARE(entries(dir.filePath("cíle")), QStringList{"cíl.tolem"});
    }

    // Paths and names the system does not take, each named for what it is;
    // nothing appears anywhere else instead.
    void refusedPaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a name of 256 bytes") << "long name"
                                             << "název souboru je příliš dlouhý";
        QTest::newRow("a path of 4 096 bytes") << "long path"
                                               << "cesta je příliš dlouhá";
        QTest::newRow("a short name in a working folder past 4 096 bytes") << "deep working folder"
                                                                           << "cesta je příliš dlouhá";
        QTest::newRow("a folder on the way that is a file") << "file on the way"
                                                            << "je to soubor";
        QTest::newRow("a folder on the way that is missing") << "missing folder"
                                                             << "složka „%1/chybí“ neexistuje";
    }

    void refusedPaths()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(writeFileBytes(dir.filePath("soubor"), "obsah"));
        QString path;
        const QString working = QDir::currentPath();
        if (kind == "long name") {
            // NAME_MAX - 5 letters plus six bytes of ".tolem" is NAME_MAX + 1, i.e. 256 bytes.
            path = dir.filePath(QString(NAME_MAX - 5, u'a') + ".tolem");
        } else if (kind == "long path") {
            // "x/" 2048 times is 4096 bytes before dir's own path. None of these folders exist, so
            // the length must be judged before a missing folder is.
            path = dir.filePath(QString("x/").repeated(PATH_MAX / 2) + "a.tolem");
        } else if (kind == "deep working folder") {
            const QString part(200, u'd');
            QVERIFY(QDir::setCurrent(dir.path()));
            // 200-letter parts plus a slash are 201 bytes each. Depths 0 to 20 pass (20 × 201 =
            // 4020 ≤ 4096), so 21 folders, 4221 bytes below dir. chdir is relative at each step
            // because the full path is too long.
            for (int depth = 0; depth * (part.size() + 1) <= PATH_MAX; ++depth)
                QVERIFY(QDir().mkdir(part) && ::chdir(qPrintable(part)) == 0);
            path = "a.tolem";
        } else {
            path = dir.filePath(kind == "file on the way" ? "soubor/a.tolem" : "chybí/a.tolem");
        }

        const QString message = storage::saveAtomically(path, "{}");
        // Climbs one level and removes the folder left behind. It stops when rmdir fails, once
        // above dir where no such folder exists.
        if (kind == "deep working folder") // too deep for QTemporaryDir to remove: step by step, upwards
            while (::chdir("..") == 0 && ::rmdir(qPrintable(QString(200, u'd'))) == 0) {
            }
        QVERIFY(QDir::setCurrent(working));

        // The path is quoted as given, here relative for the deep working folder.
        QVERIFY2(message.contains(QStringLiteral("„%1“ nelze uložit").arg(path)), qPrintable(message));
        QVERIFY2(message.contains(reason.contains("%1") ? reason.arg(dir.path()) : reason), qPrintable(message));
        // A path cut short must not have been saved at the file system root.
        QVERIFY(!QFile::exists("/a.tolem"));
        QCOMPARE(fileBytes(dir.filePath("soubor")), QByteArray("obsah"));
        // Only the file made at the start is left: nothing was created along the way.
        QCOMPARE(entries(dir.path()), QStringList{"soubor"});
    }

    void brokenLinks_data()
    {
        // Link targets are relative, so they resolve inside dir; "%1" in a reason is replaced by
        // dir's path.
        QTest::addColumn<QStringList>("links"); // name, target, name, target…; the save goes to the first
        QTest::addColumn<QString>("reason");

        QTest::newRow("to nothing") << QStringList{"a.tolem", "chybí.tolem"}
                                    << "je to odkaz na „%1/chybí.tolem“, který neexistuje";
        QTest::newRow("into a missing folder")
            << QStringList{"a.tolem", "chybí/b.tolem"} << "je to odkaz na „%1/chybí/b.tolem“, který neexistuje";
        // A link to itself forms a loop of one.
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
        // Failing on a link leaves the folder as it was: no target file was created.
        QCOMPARE(entries(dir.path()), before);
    }
};

// Runs the test with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_atomic_file.moc"
