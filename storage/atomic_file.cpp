#include "storage/atomic_file.h"

#include "storage/write_all.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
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
        Absent,      // nothing there yet
        Regular,     // a file to replace
        Folder,      //
        Device,      // a device or a named pipe: written through
        Socket,      //
        Descriptor,  // a descriptor already open, named as /dev/stdout or /dev/fd/N
        Dangling,    // a link to nothing
        Loop,        // links that lead back to themselves
        ForeignLink, // a link the kernel would not follow, in `path`'s shared folder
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

Target resolve(QByteArray path)
{
    constexpr int maxLinks = 40; // as many as the kernel follows
    for (int links = 0;; ++links) {
        if (const int descriptor = descriptorNamed(path); descriptor >= 0)
            return {Target::Descriptor, path, descriptor};
        struct stat entry {};
        if (::lstat(path.constData(), &entry) != 0) {
            if (links == 0)
                return {Target::Absent, path};
            return {errno == ELOOP ? Target::Loop : Target::Dangling, path};
        }
        if (!S_ISLNK(entry.st_mode))
            return {kindOf(entry.st_mode), path};
        if (links == maxLinks)
            return {Target::Loop, path};
        const QByteArray folder = folderOf(path);
        if (!followable(entry, folder))
            return {Target::ForeignLink, folder};
        QByteArray target(PATH_MAX, Qt::Uninitialized);
        const ssize_t length = ::readlink(path.constData(), target.data(), size_t(target.size()));
        if (length < 0)
            return {Target::Dangling, path};
        target.truncate(length);
        path = target.startsWith('/') ? target : folder + '/' + target;
    }
}

QString native(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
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
    const Target target = resolve(QFile::encodeName(QFileInfo(path_).absoluteFilePath()));
    switch (target.kind) {
    case Target::Absent: {
        const QFileInfo folder(QFileInfo(path_).absolutePath());
        if (!folder.isDir())
            return refusal_ = failure(
                       QStringLiteral("složka „%1“ neexistuje").arg(QDir::toNativeSeparators(folder.filePath())));
        return openReplacement(target.path);
    }
    case Target::Regular:
        existed_ = true;
        if (::access(target.path.constData(), W_OK) != 0 && (errno == EACCES || errno == EPERM))
            return refusal_ = failure(QStringLiteral("soubor je chráněn proti zápisu"));
        return openReplacement(target.path);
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
    }
    return {};
}

// `target` is no link: QSaveFile would otherwise follow one by its own rules.
QString AtomicFile::openReplacement(const QByteArray& target)
{
    const QString path = QFile::decodeName(target);
    file_ = std::make_unique<QSaveFile>(path);
    // Unbuffered: a write that fails says so at once, and no last flush can
    // fail unseen while the file is put in place.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const bool folderWritable = QFileInfo(QFileInfo(path).absolutePath()).isWritable();
        const QString reason = file_->error() == QFileDevice::PermissionsError || !folderWritable
                                   ? QStringLiteral("do složky nelze zapisovat (chybí oprávnění nebo je jen pro čtení)")
                                   : QStringLiteral("soubor nelze vytvořit");
        file_.reset();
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

QString AtomicFile::commit()
{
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
