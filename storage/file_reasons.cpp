/*
 * Turns errno values from writes and file creation into short Czech reasons, and tests whether a
 * folder's attribute flags would keep every name made in it. createReason asks the file system
 * (statvfs) before it trusts errno, because a folder out of inodes, a full disk and a missing
 * permission can show the same error. keepsEveryName reads the folder's inode flags through an
 * ioctl.
 */
#include "storage/file_reasons.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace storage {

// Known errors map to fixed phrases. Any other error gets its symbolic errno name from glibc.
// Zero, or a number glibc cannot name, gives the bare phrase.
QString writeErrorReason(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("na disku není dost místa");
    case EDQUOT:
        return QStringLiteral("na disku není dost místa (vyčerpaná kvóta)");
    case EFBIG:
        return QStringLiteral("soubor by byl větší, než smí být (omezení velikosti souborů, ulimit -f)");
    case EPIPE:
    case ECONNRESET:
        return QStringLiteral("druhá strana roury nebo spojení už nečte");
    case EBADF:
        return QStringLiteral("výstup není otevřený pro zápis");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("zařízení neexistuje nebo není připojené");
    case EIO:
        return QStringLiteral("chyba zařízení při zápisu");
    case EROFS:
        return QStringLiteral("disk je jen pro čtení");
    case EACCES:
    case EPERM:
        return QStringLiteral("zápis není dovolen");
    default: {
        const char* name = error ? ::strerrorname_np(error) : nullptr;
        return name ? QStringLiteral("zápis se nezdařil (chyba %1)").arg(QString::fromLatin1(name))
                    : QStringLiteral("zápis se nezdařil");
    }
    }
}

QString createReason(const QByteArray& folder, int error, bool permissionDenied)
{
    struct statvfs room {};
    // When statvfs fails the figures are unknown, and the checks that need them are skipped.
    const bool known = ::statvfs(folder.constData(), &room) == 0;
    // A full inode table answers ENOSPC as a full disk does.
    if (known && room.f_files > 0 && room.f_favail == 0)
        return QStringLiteral("na disku nezbývá místo pro nový soubor (souborový systém už nemá volné položky, "
                              "tzv. inody)");
    // Free blocks are checked before permission, so a create that fails with EACCES on a full disk
    // is still reported as lack of room; the inode test above needs f_files above zero, since a
    // file system that reports no inode counts would otherwise always look full.
    if (error == ENOSPC || error == EDQUOT || (known && room.f_bavail == 0))
        return QStringLiteral("na disku není dost místa");
    if (error == ENAMETOOLONG)
        return QStringLiteral("název souboru je příliš dlouhý");
    if (error == EROFS)
        return QStringLiteral("disk je jen pro čtení");
    // Permission is the last explanation tried: the caller's flag, a permission errno, or the
    // folder failing an access W_OK test.
    if (permissionDenied || error == EACCES || error == EPERM || ::access(folder.constData(), W_OK) != 0)
        return QStringLiteral("do složky nelze zapisovat (chybí oprávnění nebo je jen pro čtení)");
    return QStringLiteral("soubor nelze vytvořit");
}

bool keepsEveryName(const QByteArray& folder)
{
    // O_DIRECTORY refuses anything but a folder, and O_NONBLOCK keeps the open from blocking; a
    // folder that cannot be opened counts as one that lets names go.
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    int flags = 0;
    // Either the append-only flag or the immutable flag gives true; a file system without support
    // for the ioctl gives false.
    const bool keeps = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 && (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL));
    ::close(descriptor);
    return keeps;
}

} // namespace storage
