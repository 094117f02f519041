// A save in place killed at every step, then the next run: the file is the
// old content whole or the new content whole, keeps its owner, mode,
// attributes and names, and nothing is left beside it; and journals that are
// not what they claim are left alone and hold the save back.
#include "storage/atomic_file.h"
#include "storage/character_storage.h"
#include "storage/save_journal.h"

#include "tests/support/files.h"
#include "tests/support/folder_state.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr uid_t alice = 4401, bob = 4402;

// Builds `lines` numbered lines of 60 copies of `letter`, each a space, its index and a newline,
// so line i is 62 bytes plus the digits of i; content('a', 40) is 10×63 + 30×64 = 2550 bytes, and
// rows differ in size as well as in letter.
QByteArray content(char letter, int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QByteArray(60, letter) + ' ' + QByteArray::number(i) + '\n';
    return bytes;
}

// A temporary folder, on a file system of its own in memory where root may
// mount one: a hundred saves, each synced to disk several times, then take
// milliseconds rather than seconds.
class Scratch {
public:
    Scratch()
    {
        // The mount is tried only as root and its result kept; without root, or if mount fails,
        // the folder stays an ordinary temporary folder on the disk it came from.
        mounted_ = ::geteuid() == 0
                   && ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                              "size=16m,mode=0755")
                          == 0;
    }
    // The body runs before dir_ is destroyed, so the detached tmpfs is gone by the time
    // QTemporaryDir removes the folder beneath it.
    ~Scratch()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    // Creates a folder of that name on every call and returns its path, so callers get a ready
    // folder rather than a free name.
    QString filePath(const QString& name) const
    {
        QDir().mkpath(dir_.filePath(name));
        return dir_.filePath(name);
    }

private:
    // Declared first so it is built before the constructor body mounts over its path.
    QTemporaryDir dir_;
    bool mounted_ = false;
};

// `work` run in a child as `user` with its own state folder under `states`;
// the child's exit status, and what it wrote to the pipe as `said`.
int runAs(uid_t user, const QString& states, const std::function<QString()>& work, QString* said = nullptr)
{
    // One pipe per call: the child writes its answer to ends[1], the parent reads ends[0]; a
    // failed pipe returns -1, which no caller's exit-status check accepts.
    int ends[2];
    if (::pipe(ends) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // Each user gets a state folder of its own, states/<uid>, passed through XDG_STATE_HOME,
        // so journals kept there land where the test later looks.
        const QByteArray state = QFile::encodeName(states + "/" + QString::number(user));
        ::setenv("XDG_STATE_HOME", state.constData(), 1);
        // Groups are dropped and the gid set before the uid, because once the uid is no longer
        // root the other two calls would fail; any failure ends the child with 3.
        if (user != ::geteuid()
            && (::setgroups(0, nullptr) != 0 || ::setresgid(user, user, user) != 0
                || ::setresuid(user, user, user) != 0))
            ::_exit(3);
        // _exit skips the parent's atexit handlers and stdio flushing in the child; the status is
        // 0 only if the whole message reached the pipe, 4 otherwise, so a caller's 0 says nothing
        // of whether `work` saved.
        const QByteArray message = work().toUtf8();
        ::_exit(::write(ends[1], message.constData(), size_t(message.size())) == message.size() ? 0 : 4);
    }
    ::close(ends[1]);
    // The parent closed its write end first, so read returns 0 once the child exits; reading
    // before waitpid also keeps a long message from filling the pipe and blocking the child.
    QByteArray message;
    char block[4096];
    for (ssize_t got; (got = ::read(ends[0], block, sizeof block)) > 0;)
        message.append(block, got);
    ::close(ends[0]);
    // The raw wait status is returned, to be taken apart with WIFEXITED and WEXITSTATUS; `said` is
    // filled even when the child failed.
    int status = 0;
    ::waitpid(child, &status, 0);
    if (said)
        *said = QString::fromUtf8(message);
    return status;
}

// A save of `bytes` to `path` in pieces, as the command line streams it.
QString save(const QString& path, const QByteArray& bytes)
{
    // A refusal from open ends the save before any write; otherwise commit's text is returned as
    // the result.
    storage::AtomicFile file(path);
    if (QString refusal = file.open(); !refusal.isEmpty())
        return refusal;
    // Pieces of 700 bytes: content('b', 120) is 7690 bytes, written as ten full pieces and a last
    // one of 690, so a kill can fall between any two writes.
    for (qsizetype at = 0; at < bytes.size(); at += 700)
        file.write(QByteArrayView(bytes).sliced(at, std::min<qsizetype>(700, bytes.size() - at)));
    return file.commit();
}

struct Scene {
    QString place; // "second name", "another user's file", "append-only folder", "read-only folder"
    QByteArray oldBytes;
    QByteArray newBytes;
};

// What must survive a save: the bytes, the stat record (inode, owner, group, mode, link count) and
// the user.tolem attribute.
struct Look {
    QByteArray bytes;
    struct stat status {};
    QByteArray attribute;
};

Look lookAt(const QString& path)
{
    // The attribute buffer starts at 64 bytes and is cut to what getxattr reports; a failure (-1)
    // leaves it empty rather than 64 zero bytes.
    Look look{fileBytes(path), {}, QByteArray(64, '\0')};
    const QByteArray name = QFile::encodeName(path);
    ::stat(name.constData(), &look.status);
    const ssize_t size = ::getxattr(name.constData(), "user.tolem", look.attribute.data(), 64);
    look.attribute.truncate(std::max<ssize_t>(size, 0));
    return look;
}

} // namespace

class SaveJournalTest : public QObject {
    Q_OBJECT

private slots:
    // Each row names a place, an old content and a new one; growing and shrinking rows make the
    // new file longer or shorter than the old.
    void killedAtEveryStep_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QByteArray>("oldBytes");
        QTest::addColumn<QByteArray>("newBytes");
        // Journals beside the file, then in the state folder.
        QTest::newRow("a second name, growing") << "second name" << content('a', 40) << content('b', 120);
        QTest::newRow("a second name, shrinking") << "second name" << content('a', 120) << content('b', 40);
        QTest::newRow("another user's file") << "another user's file" << content('a', 60) << content('b', 80);
        QTest::newRow("an append-only folder") << "append-only folder" << content('a', 80) << content('b', 60);
        QTest::newRow("a folder the user may not write") << "read-only folder" << content('a', 60) << content('b', 100);
    }

    // Killed after each write, sync and removal; then opened once.
    void killedAtEveryStep()
    {
        // Runs the same save again and again, killed after step 1, 2, 3 and so on, until a run
        // finishes; after each kill a second process opens the file and the result is checked.
        QFETCH(QString, place);
        QFETCH(QByteArray, oldBytes);
        QFETCH(QByteArray, newBytes);
        const uid_t me = ::geteuid();
        if (me != 0 && place != "second name")
            QSKIP("files of other users and append-only folders can be made by root only");

        Scratch scratch;
        const QDir dir(scratch.filePath("práce"));
        const QDir states(scratch.filePath("stavy"));
        // alice saves where the file or folder must not be hers to change; bob owns the file in
        // the other-user row, so alice may write it (mode 0666) but not change it as its owner.
        const uid_t saver = place == "another user's file" || place == "read-only folder" ? alice : me;
        const uid_t owner = place == "another user's file" ? bob : saver;
        const QString stateHome = states.path() + "/" + QString::number(saver);
        QVERIFY(QDir().mkpath(stateHome));
        QVERIFY(::chown(QFile::encodeName(stateHome).constData(), saver, saver) == 0);
        const QString stateFolder = stateHome + "/tolem";
        const QString folder = dir.filePath("složka");
        const QString path = folder + "/Bořek.tolem";
        const QString second = dir.filePath("druhé jméno.tolem");

        int killed = 0, mendedToNew = 0;
        // The loop has no bound of its own: it ends only when a run exits 0, that is when the kill
        // step lies beyond the last step of the save.
        for (int step = 1;; ++step) {
            // The scene afresh.
            QVERIFY(!QFile::exists(folder) || QDir(folder).removeRecursively());
            // The second name is removed each round, so link() can make it again without failing
            // on an existing entry.
            QFile::remove(second);
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(writeFileBytes(path, oldBytes));
            const QByteArray name = QFile::encodeName(path);
            if (place == "second name")
                QVERIFY(::link(name.constData(), QFile::encodeName(second).constData()) == 0);
            // Set before the chown, while the test still owns the file; the tag "hra" is what
            // every kill must leave in place.
            if (::setxattr(name.constData(), "user.tolem", "hra", 3, 0) != 0)
                QSKIP("this file system keeps no extended attributes");
            QVERIFY(::chown(name.constData(), owner, owner) == 0);
            QVERIFY(::chmod(name.constData(), place == "another user's file" ? 0666 : 0640) == 0);
            // The folder belongs to the saver; in the read-only row its mode is then cut to 0555,
            // so even its owner cannot create a journal beside the file.
            QVERIFY(::chown(QFile::encodeName(folder).constData(), saver, saver) == 0);
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), place == "another user's file" ? 0777 : 0755) == 0);
            if (place == "read-only folder")
                QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0555) == 0);
            // The helper lives in this optional for the whole round, and the folder stays
            // append-only only while it exists.
            std::optional<AppendOnly> appendOnly;
            if (place == "append-only folder" && !appendOnly.emplace(folder).active())
                QSKIP("a folder can be made append-only only on a file system that knows it");
            // Snapshots taken before the save, to compare against after the mending run.
            const Look before = lookAt(path);
            const QStringList around = entries(folder);

            const int status = runAs(saver, states.path(), [&] {
                storage::faults::killAfter(step);
                return save(path, newBytes);
            });
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                QCOMPARE(lookAt(path).bytes, newBytes);
                break; // the save ran to its end: every step has been a kill
            }
            // A killed step must show up as a normal exit with status 137; death by a signal or
            // any other status fails with the raw status printed.
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 137, qPrintable(QString::number(status)));
            ++killed;
            // A journal is counted as left if the folder listing changed or the state folder holds
            // anything.
            const bool journalLeft = entries(folder) != around || !entries(stateFolder).isEmpty();

            // The mending run is only a read of the file, in the same user and state folder as the
            // save.
            QString notice;
            QCOMPARE(runAs(
                         saver, states.path(), [&] { return storage::readCharacterFile(path).notice; }, &notice),
                     0);

            const Look after = lookAt(path);
            const QString at = QStringLiteral("killed after step %1: %2").arg(step).arg(notice);
            QVERIFY2(after.bytes == oldBytes || after.bytes == newBytes, qPrintable(at));
            mendedToNew += after.bytes == newBytes;
            // The reader speaks exactly when a journal was left: no notice without one, and none
            // left unremarked.
            QVERIFY2(notice.isEmpty() != journalLeft, qPrintable(at));
            QVERIFY2(notice.isEmpty() || notice.contains("Bořek.tolem"), qPrintable(at));
            // Same inode and link count: the file is changed in place, so its second name still
            // shows the same bytes.
            QCOMPARE(after.status.st_ino, before.status.st_ino);
            QCOMPARE(after.status.st_uid, before.status.st_uid);
            QCOMPARE(after.status.st_gid, before.status.st_gid);
            QCOMPARE(after.status.st_mode, before.status.st_mode);
            QCOMPARE(after.status.st_nlink, before.status.st_nlink);
            QCOMPARE(after.attribute, QByteArray("hra"));
            if (place == "second name")
                QCOMPARE(fileBytes(second), after.bytes);
            QCOMPARE(entries(folder), around);
            QCOMPARE(entries(stateFolder), QStringList());
            // Write access is given back so that removeRecursively can clear the folder at the
            // start of the next round.
            if (place == "read-only folder")
                QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        }
        // More than ten kills means the save ran through enough steps to reach each phase.
        QVERIFY2(killed > 10, qPrintable(QString::number(killed)));
        // In these two places nothing could be made beside the file, so the state folder must have
        // been created.
        if (place == "append-only folder" || place == "read-only folder") // no journal could be made beside it
            QVERIFY(QFileInfo::exists(stateFolder));
        // At least one kill left the file with the new bytes after mending, so some kills fell
        // after the journal held the whole new content.
        QVERIFY(mendedToNew > 0); // some kills came after the journal was sealed
        qDebug("%d kills", killed);
    }

    // A journal that is not one, or not this file's, is left alone, named,
    // and no save in place goes past it.
    void journalsLeftAlone_data()
    {
        // Each row plants something at the journal's name and gives the phrase the notice and
        // refusal must both contain.
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a link in its place") << "link"
                                             << "není to deník uložení";
        QTest::newRow("a folder in its place") << "folder"
                                               << "není to deník uložení";
        QTest::newRow("another user's file") << "foreign"
                                             << "patří jinému uživateli";
        QTest::newRow("a file of other bytes") << "garbage"
                                               << "nesouhlasí kontrolní součet";
        QTest::newRow("a sealed journal, one byte changed") << "changed content"
                                                            << "kontrolní součet obsahu";
        QTest::newRow("a sealed journal, the file grown since") << "file grown"
                                                                << "nesouhlasí jeho velikost";
        QTest::newRow("a sealed journal of a file since replaced") << "file replaced"
                                                                   << "nesouhlasí zařízení";
    }

    void journalsLeftAlone()
    {
        QFETCH(QString, planted);
        QFETCH(QString, reason);
        if (planted == "foreign" && ::geteuid() != 0)
            QSKIP("files of other users can be made by root only");
        Scratch scratch;
        const QDir dir(scratch.filePath("práce"));
        const QDir states(scratch.filePath("stavy"));
        const QString path = dir.filePath("Bořek.tolem");
        // The journal's name beside the file: a leading dot, the file name and a fixed suffix.
        const QString journal = dir.filePath(".Bořek.tolem.tolem-zaloha");
        const QByteArray journalName = QFile::encodeName(journal);
        const QByteArray oldBytes = content('a', 10), newBytes = content('b', 12);
        QVERIFY(writeFileBytes(path, oldBytes));
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("druhé")).constData()) == 0);

        if (planted == "link")
            QVERIFY(QFile::link(dir.filePath("jinam"), journal));
        else if (planted == "folder")
            QVERIFY(QDir().mkdir(journal));
        else if (planted == "foreign" || planted == "garbage")
            QVERIFY(writeFileBytes(journal, "ne, tohle není deník"));
        if (planted == "foreign")
            QVERIFY(::chown(journalName.constData(), bob, bob) == 0);
        // contains("file") picks "file grown" and "file replaced"; with "changed content" these
        // three start from a journal a real save left.
        if (planted.contains("file") || planted == "changed content") {
            // A real journal, sealed, the save killed before the file was touched.
            const int status = runAs(::geteuid(), states.path(), [&] {
                // newBytes is 10×63 + 2×64 = 758 bytes, two pieces of 700, so the kill comes after
                // step 1 + 2 + 3 = 6; the checks after it show the file untouched and the journal
                // longer than the new content.
                storage::faults::killAfter(1 + int((newBytes.size() + 699) / 700) + 3);
                return save(path, newBytes);
            });
            QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 137, qPrintable(QString::number(status)));
            QCOMPARE(fileBytes(path), oldBytes);
            QVERIFY(QFileInfo(journal).size() > newBytes.size());
        }
        if (planted == "changed content") {
            QFile file(journal);
            // One byte five from the end is overwritten, leaving the size as it was.
            QVERIFY(file.open(QIODevice::ReadWrite) && file.seek(file.size() - 5) && file.write("X") == 1);
        } else if (planted == "file grown") {
            QFile file(path);
            // The file grows after the journal was sealed, so the size it records no longer
            // matches.
            QVERIFY(file.open(QIODevice::Append) && file.write("dopsáno\n") > 0);
        } else if (planted == "file replaced") {
            // Kept under another name, so that its inode is not given to the new file.
            QVERIFY(QFile::rename(path, dir.filePath("stará")) && QFile::remove(dir.filePath("druhé")));
            // A new file at the same path, with the same bytes and a second name again, so only
            // its identity differs from what the journal recorded.
            QVERIFY(writeFileBytes(path, oldBytes));
            QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("druhé")).constData())
                    == 0);
        }
        const QByteArray before = fileBytes(path);
        const QStringList around = entries(dir.path());

        QString notice, refusal;
        // Both runs exit 0 whether they refuse or not, since the status covers only the pipe; what
        // they say is checked after.
        QCOMPARE(runAs(
                     ::geteuid(), states.path(), [&] { return storage::readCharacterFile(path).notice; }, &notice),
                 0);
        QCOMPARE(runAs(
                     ::geteuid(), states.path(), [&] { return save(path, newBytes); }, &refusal),
                 0);

        // The notice names the journal by its full path, so the user can find what was left alone.
        QVERIFY2(notice.contains(reason) && notice.contains(QDir::toNativeSeparators(journal)), qPrintable(notice));
        QVERIFY2(refusal.contains("nelze uložit") && refusal.contains(reason)
                     && refusal.contains("Původní soubor zůstal beze změny"),
                 qPrintable(refusal));
        // Neither the read nor the refused save may change the file or add or remove any entry.
        QCOMPARE(fileBytes(path), before);
        QCOMPARE(entries(dir.path()), around);
    }

    // A save killed before its journal was sealed never touched the file: the
    // next save throws the journal away, says so, and saves.
    void nextSaveClearsAnUnsealedJournal()
    {
        Scratch scratch;
        const QDir dir(scratch.filePath("práce"));
        const QDir states(scratch.filePath("stavy"));
        const QString path = dir.filePath("Bořek.tolem");
        QVERIFY(writeFileBytes(path, content('a', 10)));
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(dir.filePath("druhé")).constData()) == 0);
        const int status = runAs(::geteuid(), states.path(), [&] {
            // Killed after step 3, before the journal is sealed; the folder then holds the file,
            // its second name and the journal.
            storage::faults::killAfter(3);
            return save(path, content('b', 20));
        });
        QVERIFY2(WIFEXITED(status) && WEXITSTATUS(status) == 137, qPrintable(QString::number(status)));
        QCOMPARE(entries(dir.path()).size(), 3);

        QString said;
        QCOMPARE(runAs(
                     ::geteuid(), states.path(),
                     [&] {
                         QString notice;
                         // A different call from save(): it returns an error and reports through
                         // `notice` on its own.
                         const QString error = storage::saveAtomically(path, content('c', 5), &notice);
                         // Joined with "|" so one string carries both; ending in "|" means the
                         // error part is empty.
                         return notice + "|" + error;
                     },
                     &said),
                 0);
        QVERIFY2(said.endsWith("|") && said.contains("zůstal, jak byl") && said.contains(".tolem-zaloha"),
                 qPrintable(said));
        QCOMPARE(fileBytes(path), content('c', 5));
        // Only the file and its second name remain: the unsealed journal was removed by the save.
        QCOMPARE(entries(dir.path()), (QStringList{"Bořek.tolem", "druhé"}));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(SaveJournalTest)
#include "tst_save_journal.moc"
