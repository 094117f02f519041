#include "storage/atomic_file.h"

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
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("na disku není dost místa");
    case EFBIG:
        return QStringLiteral("soubor by byl větší, než smí být (omezení velikosti souborů, ulimit -f)");
    default:
        break;
    }
    switch (qtError) {
    case QFileDevice::ResourceError:
        return QStringLiteral("na disku není dost místa");
    case QFileDevice::RenameError:
        return QStringLiteral("hotový soubor nelze přesunout na jeho místo");
    default:
        return QStringLiteral("zápis se nezdařil (plný disk nebo chyba zařízení)");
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

// A folder others may put files in that only their owners may take away
// (/tmp and its like; a group's shared folder with the sticky bit too).
bool sharedSticky(const struct stat& folder)
{
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & (S_IWOTH | S_IWGRP));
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

// A folder that takes new names but lets none go (chattr +a), or none at all
// (chattr +i): a temporary file made there could never be removed.
bool keepsEveryName(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    int flags = 0;
    const bool keeps = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
    ::close(descriptor);
    return keeps;
}

// Why a new file could not be made in `folder`.
QString createReason(const QByteArray& folder, int error, bool permissionDenied)
{
    struct statvfs room {};
    const bool known = ::statvfs(folder.constData(), &room) == 0;
    if (known && room.f_files > 0 && room.f_favail == 0)
        return QStringLiteral("na disku nezbývá místo pro nový soubor (souborový systém už nemá volné položky, "
                              "tzv. inody)");
    if (error == ENOSPC || error == EDQUOT || (known && room.f_bavail == 0))
        return QStringLiteral("na disku není dost místa");
    if (error == ENAMETOOLONG)
        return QStringLiteral("název souboru je příliš dlouhý");
    if (error == EROFS)
        return QStringLiteral("disk je jen pro čtení");
    if (permissionDenied || error == EACCES || error == EPERM || !writable(folder))
        return QStringLiteral("do složky nelze zapisovat (chybí oprávnění nebo je jen pro čtení)");
    return QStringLiteral("soubor nelze vytvořit");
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

bool readAll(int descriptor, QByteArray& bytes)
{
    bytes.clear();
    char block[64 * 1024];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(descriptor, block, sizeof block, at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        bytes.append(block, got);
        at += got;
    }
}

// The room for `size` bytes taken before the first is written, where the
// file system can: a full disk then stops the save before it changes anything.
bool reserve(int descriptor, qsizetype size)
{
    if (size == 0 || ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return true;
    return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

// Beyond the file-size limit (ulimit -f) a write stops half way: known before
// the first byte, so that a file written in place is never left half new.
bool beyondSizeLimit(qsizetype size)
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur;
}

// The whole content of `descriptor` becomes `bytes`, and reaches the disk.
bool overwrite(int descriptor, const QByteArray& bytes)
{
    return ::lseek(descriptor, 0, SEEK_SET) == 0 && writeAll(descriptor, bytes)
           && ::ftruncate(descriptor, off_t(bytes.size())) == 0 && ::fsync(descriptor) == 0;
}

// A copy of `bytes` next to the file, on disk before the file is touched;
// empty when none could be made, with errno saying why.
QByteArray keepAside(const QByteArray& folder, const QByteArray& bytes)
{
    QByteArray path = folder + "/.tolem-zaloha-XXXXXX";
    const int descriptor = ::mkostemp(path.data(), O_CLOEXEC);
    if (descriptor < 0)
        return {};
    const bool written = writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    const int error = errno;
    ::close(descriptor);
    if (written)
        return path;
    ::unlink(path.constData());
    errno = error;
    return {};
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
    if (inPlaceDescriptor_ >= 0)
        ::close(inPlaceDescriptor_);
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
    switch (target.kind) {
    case Target::Absent: {
        const QByteArray folder = folderOf(target.path);
        // Where a temporary file could not be removed or named, the file itself is written.
        if (keepsEveryName(folder) || nameOf(target.path).size() + 7 > NAME_MAX)
            return openInPlace(target.path, true);
        return openReplacement(target.path, nullptr);
    }
    case Target::Regular:
        return openExisting(target.path);
    case Target::Folder:
        return refusal_ = failure(QStringLiteral("je to složka"));
    case Target::Device: {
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
    struct stat shared {};
    const uid_t me = ::geteuid();
    // As the kernel refuses a shell's ">" there (fs.protected_regular): the
    // file may have been put there to catch what the administrator writes.
    if (me == 0 && old.st_uid != me && ::stat(folder.constData(), &shared) == 0 && sharedSticky(shared)
        && old.st_uid != shared.st_uid)
        return refusal_ = failure(QStringLiteral("soubor patří jinému uživateli a leží ve sdílené složce „%1“, kde jej "
                                                 "správce systému nepřepíše, stejně jako jádro odmítne přesměrování "
                                                 "„>“ v shellu")
                                      .arg(native(folder)));
    if (::access(target.constData(), W_OK) != 0) {
        if (errno == EROFS)
            return refusal_ = failure(QStringLiteral("disk je jen pro čtení"));
        if (errno == EACCES || errno == EPERM)
            return refusal_ = failure(QStringLiteral("soubor je chráněn proti zápisu"));
    }
    const bool ownerKept = me == 0 || (old.st_uid == me && inGroup(old.st_gid));
    const bool tempAllowed = writable(folder) && !keepsEveryName(folder) && nameOf(target).size() + 7 <= NAME_MAX;
    if (old.st_nlink > 1 || !ownerKept || !tempAllowed)
        return openInPlace(target, !tempAllowed);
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

QString AtomicFile::openInPlace(const QByteArray& target, bool nothingAside)
{
    writingInPlace_ = true;
    inPlace_ = target;
    inPlaceOnly_ = nothingAside;
    if (!existed_)
        return {}; // made at commit, once its content is known
    inPlaceDescriptor_ = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (inPlaceDescriptor_ < 0) {
        if (errno == EACCES || errno == EPERM)
            return refusal_ = failure(QStringLiteral("soubor nelze přečíst, a tak jej nelze bezpečně přepsat na místě "
                                                     "(jeho obsah by nebylo kam uschovat)"));
        return refusal_ = failure(QStringLiteral("soubor nelze otevřít"));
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
    if (writingInPlace_) {
        pending_.append(bytes);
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
    pending_.squeeze();
    if (!refusal_.isEmpty())
        return refusal_;
    if (beyondSizeLimit(pending_.size())) {
        if (inPlaceDescriptor_ >= 0)
            ::close(std::exchange(inPlaceDescriptor_, -1));
        return refusal_ = failure(writeReason(EFBIG));
    }
    if (inPlaceDescriptor_ < 0) { // a new file
        const int descriptor = ::open(inPlace_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor < 0)
            return refusal_ = failure(createReason(folderOf(inPlace_), errno, false));
        if (reserve(descriptor, pending_.size()) && writeAll(descriptor, pending_) && ::fsync(descriptor) == 0
            && ::close(descriptor) == 0)
            return {};
        const int error = errno;
        const bool emptied = ::ftruncate(descriptor, 0) == 0;
        ::close(descriptor);
        refusal_ = failure(writeReason(error));
        if (::unlink(inPlace_.constData()) != 0 && emptied)
            refusal_ += QStringLiteral(" Ze složky nelze nic odstranit (chattr +a), a tak v ní zůstal prázdný soubor.");
        return refusal_;
    }

    const int descriptor = std::exchange(inPlaceDescriptor_, -1);
    QByteArray old;
    if (!readAll(descriptor, old)) {
        ::close(descriptor);
        return refusal_ = failure(QStringLiteral("soubor nelze přečíst"));
    }
    QByteArray aside;
    if (!inPlaceOnly_) {
        aside = keepAside(folderOf(inPlace_), old);
        if (aside.isEmpty()) {
            const int error = errno;
            ::close(descriptor);
            const bool noRoom = error == ENOSPC || error == EDQUOT || error == EFBIG;
            return refusal_ = failure(noRoom ? writeReason(error) : createReason(folderOf(inPlace_), error, false));
        }
    }
    if (!reserve(descriptor, pending_.size()) || !overwrite(descriptor, pending_)) {
        refusal_ = failure(writeReason(errno));
        if (!overwrite(descriptor, old)) {
            refusal_ = QStringLiteral("Soubor „%1“ nelze uložit: %2.")
                           .arg(QDir::toNativeSeparators(path_), writeReason(errno));
            refusal_ += aside.isEmpty() ? QStringLiteral(" Původní obsah se nepodařilo vrátit.")
                                        : QStringLiteral(" Původní obsah zůstal v souboru „%1“.").arg(native(aside));
            aside.clear();
        }
    }
    if (::close(descriptor) != 0 && refusal_.isEmpty())
        refusal_ = failure(writeReason(errno));
    if (!aside.isEmpty())
        ::unlink(aside.constData());
    return refusal_;
}

QString AtomicFile::commit()
{
    if (writingInPlace_)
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

QString saveAtomically(const QString& path, const QByteArray& bytes)
{
    AtomicFile file(path);
    if (QString refusal = file.open(); !refusal.isEmpty())
        return refusal;
    file.write(bytes);
    return file.commit();
}

} // namespace storage
