#include "storage/atomic_file.h"

#include "storage/file_reasons.h"
#include "storage/save_journal.h"
#include "storage/write_all.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace storage {

namespace {

QString writeReason(int error, QFileDevice::FileError qtError = QFileDevice::WriteError)
{
    if (error != 0)
        return writeErrorReason(error);
    switch (qtError) {
    case QFileDevice::ResourceError:
        return QStringLiteral("na disku není dost místa");
    case QFileDevice::RenameError:
        return QStringLiteral("hotový soubor nelze přesunout na jeho místo");
    default:
        return QStringLiteral("zápis se nezdařil");
    }
}

// What a path names once the links that may be followed are followed.
struct Target {
    enum Kind {
        Absent,        // nothing there yet, in a folder that exists
        Regular,       // a file to replace
        Folder,        //
        Device,        // a device or a named pipe: written through
        Socket,        //
        Descriptor,    // a descriptor already open, named as /dev/stdout or /dev/fd/N
        Dangling,      // a link to nothing
        Loop,          // links that lead back to themselves
        ForeignLink,   // a link the kernel would not follow, in `path`'s shared folder
        MissingFolder, // `path`, a folder on the way, does not exist
        NotFolder,     // `path`, on the way, is no folder
        Unreachable,   // `path`, a folder on the way, may not be entered
        NameTooLong,   // `path`'s last part is longer than a name may be
        PathTooLong,   // longer than the system takes
    };
    Kind kind;
    QByteArray path;
    int descriptor = -1;
};

// Named the way a shell names them for its redirections: reused, never opened
// anew, so that a file the shell opened for appending is not emptied.
int descriptorNamed(const QByteArray& path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (const QByteArrayView prefix : {QByteArrayView("/dev/fd/"), QByteArrayView("/proc/self/fd/")}) {
        if (!path.startsWith(prefix))
            continue;
        const QByteArray number = path.mid(prefix.size());
        bool ok = false;
        const int descriptor = number.toInt(&ok);
        if (ok && descriptor >= 0 && QByteArray::number(descriptor) == number)
            return descriptor;
    }
    return -1;
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

Target::Kind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return Target::Regular;
    if (S_ISDIR(mode))
        return Target::Folder;
    if (S_ISSOCK(mode))
        return Target::Socket;
    return Target::Device;
}

// The kernel's rule for sticky world-writable folders (fs.protected_symlinks):
// a link there is followed only by its owner or when the folder's owner made it.
bool followable(const struct stat& link, const QByteArray& folder)
{
    struct stat parent {};
    if (::stat(folder.constData(), &parent) != 0)
        return true; // then the path cannot be reached anyway
    const bool shared = (parent.st_mode & S_ISVTX) && (parent.st_mode & S_IWOTH);
    return !shared || link.st_uid == ::geteuid() || link.st_uid == parent.st_uid;
}

QByteArrayList partsOf(const QByteArray& path)
{
    QByteArrayList parts = path.split('/');
    parts.removeIf([](const QByteArray& part) { return part.isEmpty() || part == "."; });
    return parts;
}

// Walks an absolute path part by part as the kernel does, so that a link on
// the way is held to the same rule as the last one.
Target resolve(const QByteArray& absolute)
{
    constexpr int maxLinks = 40; // as many as the kernel follows
    if (absolute.size() >= PATH_MAX)
        return {Target::PathTooLong, absolute};
    QByteArrayList pending = partsOf(absolute);
    QByteArray done; // the folder reached, with no link in it; empty: the root
    int links = 0;
    while (!pending.isEmpty()) {
        const QByteArray whole = done + '/' + pending.join('/');
        if (const int descriptor = descriptorNamed(whole); descriptor >= 0)
            return {Target::Descriptor, whole, descriptor};
        const QByteArray part = pending.takeFirst();
        if (part == "..") {
            done.truncate(std::max<qsizetype>(done.lastIndexOf('/'), 0));
            continue;
        }
        const QByteArray candidate = done + '/' + part;
        const bool last = pending.isEmpty();
        if (part.size() > NAME_MAX)
            return {last ? Target::NameTooLong : Target::PathTooLong, candidate};
        if (candidate.size() >= PATH_MAX)
            return {Target::PathTooLong, whole};
        struct stat entry {};
        if (::lstat(candidate.constData(), &entry) != 0) {
            const int error = errno;
            if (links > 0)
                return {Target::Dangling, last ? candidate : candidate + '/' + pending.join('/')};
            if (error == EACCES)
                return {Target::Unreachable, done.isEmpty() ? QByteArray("/") : done};
            if (last)
                return {Target::Absent, candidate};
            return {error == ENOTDIR ? Target::NotFolder : Target::MissingFolder, candidate};
        }
        if (S_ISLNK(entry.st_mode)) {
            if (++links > maxLinks)
                return {Target::Loop, candidate};
            const QByteArray folder = done.isEmpty() ? QByteArray("/") : done;
            if (!followable(entry, folder))
                return {Target::ForeignLink, folder};
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlink(candidate.constData(), target.data(), size_t(target.size()));
            if (length < 0)
                return {Target::Dangling, candidate};
            target.truncate(length);
            if (target.startsWith('/'))
                done.clear();
            pending = partsOf(target) + pending;
            continue;
        }
        if (last)
            return {kindOf(entry.st_mode), candidate};
        if (!S_ISDIR(entry.st_mode))
            return {Target::NotFolder, candidate};
        done = candidate;
    }
    return {Target::Folder, done.isEmpty() ? QByteArray("/") : done};
}

QString native(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

bool writable(const QByteArray& path)
{
    return ::access(path.constData(), W_OK) == 0;
}

// Gives the new file `descriptor` what the old one at `path` had: owner,
// group, mode and extended attributes. False when any of it cannot be given.
bool keepWhatItWas(int descriptor, const QByteArray& path, const struct stat& old)
{
    struct stat now {};
    if (::fstat(descriptor, &now) != 0)
        return false;
    if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
        const uid_t owner = now.st_uid != old.st_uid ? old.st_uid : uid_t(-1);
        const gid_t group = now.st_gid != old.st_gid ? old.st_gid : gid_t(-1);
        if (::fchown(descriptor, owner, group) != 0)
            return false;
    }
    if (::fchmod(descriptor, old.st_mode & 07777) != 0)
        return false;

    const auto names = [](ssize_t size, QByteArray& list) {
        if (size < 0)
            return false;
        list.truncate(size);
        return true;
    };
    QByteArray oldNames(64 * 1024, Qt::Uninitialized), newNames(64 * 1024, Qt::Uninitialized);
    if (!names(::listxattr(path.constData(), oldNames.data(), size_t(oldNames.size())), oldNames))
        return errno == ENOTSUP;
    if (!names(::flistxattr(descriptor, newNames.data(), size_t(newNames.size())), newNames))
        return false;
    const QByteArrayList kept = oldNames.split('\0');
    // What the folder gave the new file by default (an inherited access list) but the old one lacked.
    for (const QByteArray& name : newNames.split('\0'))
        if (!name.isEmpty() && !kept.contains(name) && ::fremovexattr(descriptor, name.constData()) != 0)
            return false;
    for (const QByteArray& name : kept) {
        if (name.isEmpty())
            continue;
        QByteArray value(64 * 1024, Qt::Uninitialized);
        const ssize_t size = ::getxattr(path.constData(), name.constData(), value.data(), size_t(value.size()));
        if (size < 0 || ::fsetxattr(descriptor, name.constData(), value.constData(), size_t(size), 0) != 0)
            return false;
    }
    return true;
}

bool inGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    gid_t groups[NGROUPS_MAX];
    const int count = ::getgroups(NGROUPS_MAX, groups);
    return std::find(groups, groups + std::max(count, 0), group) != groups + std::max(count, 0);
}

// The kernel's rule for files in shared sticky folders (fs.protected_regular=2,
// fs.protected_fifos=1), held whatever the machine's own settings: a file or
// pipe put there by someone else may be a trap for whoever writes to it.
bool foreignInShared(const QByteArray& path, const struct stat& file)
{
    struct stat folder {};
    if (file.st_uid == ::geteuid() || ::stat(folderOf(path).constData(), &folder) != 0 || file.st_uid == folder.st_uid
        || !(folder.st_mode & S_ISVTX))
        return false;
    const mode_t open = S_ISFIFO(file.st_mode) ? S_IWOTH : S_IWOTH | S_IWGRP;
    return (S_ISREG(file.st_mode) || S_ISFIFO(file.st_mode)) && (folder.st_mode & open);
}

// chattr +a or +i on the file itself: nothing but appending, or nothing at all.
int inodeFlags(const QByteArray& path)
{
    const int descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    int flags = 0;
    if (descriptor < 0)
        return 0;
    if (::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) != 0)
        flags = 0;
    ::close(descriptor);
    return flags;
}

} // namespace

AtomicFile::AtomicFile(QString path) : path_(std::move(path))
{}

AtomicFile::~AtomicFile()
{
    if (file_)
        file_->cancelWriting();
    if (through_ >= 0)
        ::close(through_);
}

QString AtomicFile::failure(const QString& reason) const
{
    QString message = QStringLiteral("Soubor „%1“ nelze uložit: %2.").arg(QDir::toNativeSeparators(path_), reason);
    if (existed_)
        message += QStringLiteral(" Původní soubor zůstal beze změny.");
    return message;
}

QString AtomicFile::open()
{
    // Past PATH_MAX the working folder cannot be named, and Qt would then take
    // a relative path from the root.
    if (QFileInfo(path_).isRelative()) {
        QByteArray working(PATH_MAX, Qt::Uninitialized);
        if (!::getcwd(working.data(), size_t(working.size())))
            return refusal_ = failure(errno == ENAMETOOLONG || errno == ERANGE
                                          ? QStringLiteral("cesta je příliš dlouhá (nejvýš %1 bajtů)").arg(PATH_MAX - 1)
                                          : QStringLiteral("pracovní složku nelze určit"));
    }
    const Target target = resolve(QFile::encodeName(QFileInfo(path_).absoluteFilePath()));
    if (target.kind == Target::Absent || target.kind == Target::Regular) {
        const Mending mending = mendInterruptedSave(target.path);
        notice_ = mending.notice;
        journalBlocked_ = mending.blocked;
        journalRefusal_ = mending.refusal;
    }
    switch (target.kind) {
    case Target::Absent: {
        const QByteArray folder = folderOf(target.path);
        // Where a temporary file could not be removed or named, the file itself is written.
        if (keepsEveryName(folder) || nameOf(target.path).size() + 7 > NAME_MAX)
            return openInPlace(target.path, false);
        return openReplacement(target.path, nullptr);
    }
    case Target::Regular:
        return openExisting(target.path);
    case Target::Folder:
        return refusal_ = failure(QStringLiteral("je to složka"));
    case Target::Device: {
        struct stat device {};
        if (::stat(target.path.constData(), &device) == 0 && foreignInShared(target.path, device))
            return refusal_ = failure(QStringLiteral("je to roura jiného uživatele ve sdílené složce „%1“, do které "
                                                     "program nezapíše, stejně jako jádro odmítne přesměrování „>“ "
                                                     "v shellu")
                                          .arg(native(folderOf(target.path))));
        // Not blocking: a pipe nobody reads is refused rather than waited on.
        const int descriptor = ::open(target.path.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) {
            if (errno == ENXIO)
                return refusal_ = failure(QStringLiteral("je to roura, ze které nikdo nečte"));
            if (errno == EACCES || errno == EPERM || errno == EROFS)
                return refusal_ = failure(QStringLiteral("do zařízení chybí oprávnění zapisovat"));
            return refusal_ = failure(QStringLiteral("zařízení nelze otevřít"));
        }
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
        return openThrough(descriptor);
    }
    case Target::Descriptor: {
        const int descriptor = ::fcntl(target.descriptor, F_DUPFD_CLOEXEC, 3);
        if (descriptor < 0)
            return refusal_ = failure(QStringLiteral("popisovač %1 není otevřený").arg(target.descriptor));
        if ((::fcntl(descriptor, F_GETFL) & O_ACCMODE) == O_RDONLY) {
            ::close(descriptor);
            return refusal_ = failure(QStringLiteral("popisovač %1 je otevřený jen pro čtení").arg(target.descriptor));
        }
        return openThrough(descriptor);
    }
    case Target::Socket:
        return refusal_ = failure(QStringLiteral("je to soket, do kterého se soubor uložit nedá"));
    case Target::Dangling:
        return refusal_ = failure(QStringLiteral("je to odkaz na „%1“, který neexistuje").arg(native(target.path)));
    case Target::Loop:
        return refusal_ = failure(QStringLiteral("odkazy na soubory tu vedou v kruhu"));
    case Target::ForeignLink:
        return refusal_ = failure(QStringLiteral("je to odkaz, který ve sdílené složce „%1“ vytvořil jiný uživatel, "
                                                 "a takové odkazy program z bezpečnostních důvodů nenásleduje")
                                      .arg(native(target.path)));
    case Target::MissingFolder:
        return refusal_ = failure(QStringLiteral("složka „%1“ neexistuje").arg(native(target.path)));
    case Target::NotFolder:
        return refusal_ = failure(QStringLiteral("složka „%1“ neexistuje, je to soubor").arg(native(target.path)));
    case Target::Unreachable:
        return refusal_ = failure(QStringLiteral("do složky „%1“ chybí přístup").arg(native(target.path)));
    case Target::NameTooLong:
        return refusal_ = failure(QStringLiteral("název souboru je příliš dlouhý (nejvýš %1 bajtů)").arg(NAME_MAX));
    case Target::PathTooLong:
        return refusal_ = failure(QStringLiteral("cesta je příliš dlouhá (nejvýš %1 bajtů)").arg(PATH_MAX - 1));
    }
    return {};
}

QString AtomicFile::openExisting(const QByteArray& target)
{
    existed_ = true;
    struct stat old {};
    if (::stat(target.constData(), &old) != 0)
        return refusal_ = failure(QStringLiteral("soubor nelze přečíst"));
    const QByteArray folder = folderOf(target);
    const uid_t me = ::geteuid();
    if (foreignInShared(target, old))
        return refusal_ = failure(QStringLiteral("soubor patří jinému uživateli a leží ve sdílené složce „%1“, kde jej "
                                                 "program nepřepíše, stejně jako jádro odmítne přesměrování „>“ "
                                                 "v shellu")
                                      .arg(native(folder)));
    if (const int flags = inodeFlags(target); flags & FS_IMMUTABLE_FL)
        return refusal_ = failure(QStringLiteral("soubor je neměnný (chattr +i)"));
    else if (flags & FS_APPEND_FL)
        return refusal_ = failure(QStringLiteral("do souboru lze jen připisovat na konec (chattr +a), přepsat jej "
                                                 "nelze"));
    if (::access(target.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return refusal_ = failure(QStringLiteral("disk je jen pro čtení"));
        if (errno == EACCES || errno == EPERM)
            return refusal_ = failure(QStringLiteral("soubor je chráněn proti zápisu"));
    }
    const bool ownerKept = me == 0 || (old.st_uid == me && inGroup(old.st_gid));
    const bool tempAllowed = writable(folder) && !keepsEveryName(folder) && nameOf(target).size() + 7 <= NAME_MAX;
    if (old.st_nlink > 1 || !ownerKept || !tempAllowed)
        return openInPlace(target, writable(folder) && !keepsEveryName(folder));
    return openReplacement(target, &old);
}

// `target` is no link: QSaveFile would otherwise follow one by its own rules.
QString AtomicFile::openReplacement(const QByteArray& target, const struct stat* old)
{
    const QString path = QFile::decodeName(target);
    file_ = std::make_unique<QSaveFile>(path);
    // Unbuffered: a write that fails says so at once, and no last flush can
    // fail unseen while the file is put in place.
    errno = 0;
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int error = errno;
        const bool denied = file_->error() == QFileDevice::PermissionsError;
        file_.reset();
        return refusal_ = failure(createReason(folderOf(target), error, denied));
    }
    if (old && !keepWhatItWas(file_->handle(), target, *old)) {
        // A new file would lose something the old one had: the old one is written instead.
        file_->cancelWriting();
        file_.reset();
        return openInPlace(target, false);
    }
    return {};
}

QString AtomicFile::openInPlace(const QByteArray& target, bool besideAllowed)
{
    if (journalBlocked_)
        return refusal_ = failure(journalRefusal_);
    int descriptor = -1; // a new file is made at commit, once its content is whole
    if (existed_) {
        descriptor = ::open(target.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (descriptor < 0)
            return refusal_ =
                       failure(errno == EACCES || errno == EPERM ? QStringLiteral("soubor je chráněn proti zápisu")
                                                                 : QStringLiteral("soubor nelze otevřít"));
    }
    journal_ = std::make_unique<SaveJournal>();
    if (const QString reason = journal_->begin(target, descriptor, besideAllowed); !reason.isEmpty()) {
        journal_.reset();
        return refusal_ = failure(reason);
    }
    return {};
}

QString AtomicFile::openThrough(int descriptor)
{
    through_ = descriptor;
    return {};
}

bool AtomicFile::write(QByteArrayView bytes)
{
    if (!refusal_.isEmpty())
        return false;
    if (journal_) {
        if (!journal_->write(bytes)) {
            refusal_ = failure(writeReason(errno));
            return false;
        }
        return true;
    }
    if (through_ >= 0) {
        if (!writeAll(through_, bytes)) {
            refusal_ = failure(writeReason(errno));
            return false;
        }
        return true;
    }
    if (!file_)
        return false;
    errno = 0;
    if (file_->write(bytes.data(), bytes.size()) != bytes.size()) {
        refusal_ = failure(writeReason(errno, file_->error()));
        return false;
    }
    return true;
}

void AtomicFile::abandon(const QString& reason)
{
    if (refusal_.isEmpty())
        refusal_ = failure(reason);
}

QString AtomicFile::commitInPlace()
{
    if (!refusal_.isEmpty()) {
        journal_.reset();
        return refusal_;
    }
    const SaveJournal::Outcome outcome = journal_->commit();
    journal_.reset();
    if (outcome.reason.isEmpty())
        return {};
    refusal_ = QStringLiteral("Soubor „%1“ nelze uložit: %2.").arg(QDir::toNativeSeparators(path_), outcome.reason);
    if (existed_ && outcome.untouched)
        refusal_ += QStringLiteral(" Původní soubor zůstal beze změny.");
    return refusal_ += outcome.postscript;
}

QString AtomicFile::commit()
{
    if (journal_)
        return commitInPlace();
    if (through_ >= 0) {
        if (::close(through_) != 0 && refusal_.isEmpty())
            refusal_ = failure(writeReason(errno));
        through_ = -1;
        return refusal_;
    }
    if (!file_)
        return refusal_;
    if (refusal_.isEmpty() && (!file_->flush() || !file_->commit()))
        refusal_ = failure(writeReason(0, file_->error()));
    // Whatever did not reach its place is thrown away, the old file kept.
    file_->cancelWriting();
    file_.reset();
    return refusal_;
}

QString saveAtomically(const QString& path, const QByteArray& bytes, QString* notice)
{
    AtomicFile file(path);
    const QString refusal = file.open();
    if (notice)
        *notice = file.notice();
    if (!refusal.isEmpty())
        return refusal;
    file.write(bytes);
    return file.commit();
}

QString mendInterruptedSave(const QString& path)
{
    const Target target = resolve(QFile::encodeName(QFileInfo(path).absoluteFilePath()));
    if (target.kind != Target::Regular)
        return {};
    return storage::mendInterruptedSave(target.path).notice;
}

} // namespace storage
