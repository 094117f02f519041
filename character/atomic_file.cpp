#include "character/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace character {

namespace {

QString failure(const QString& path, const QString& reason, bool oldFileKept)
{
    QString message = QStringLiteral("Soubor „%1“ nelze uložit: %2.").arg(QDir::toNativeSeparators(path), reason);
    if (oldFileKept)
        message += QStringLiteral(" Původní soubor zůstal beze změny.");
    return message;
}

QString writeReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::ResourceError:
        return QStringLiteral("na disku není dost místa");
    case QFileDevice::RenameError:
        return QStringLiteral("hotový soubor nelze přesunout na jeho místo");
    default:
        return QStringLiteral("zápis se nezdařil (plný disk nebo chyba zařízení)");
    }
}

} // namespace

QString saveAtomically(const QString& path, const QByteArray& bytes)
{
    const QFileInfo info(path);
    if (info.isDir())
        return failure(path, QStringLiteral("je to složka"), false);
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return failure(path, QStringLiteral("složka „%1“ neexistuje").arg(QDir::toNativeSeparators(folder.filePath())),
                       false);
    const bool existed = info.exists();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        const QString reason = file.error() == QFileDevice::PermissionsError || !folder.isWritable()
            ? QStringLiteral("do složky nelze zapisovat (chybí oprávnění nebo je jen pro čtení)")
            : QStringLiteral("soubor nelze vytvořit");
        return failure(path, reason, existed);
    }
    if (file.write(bytes) != bytes.size()) {
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        return failure(path, writeReason(error), existed);
    }
    if (!file.commit())
        return failure(path, writeReason(file.error()), existed);
    return {};
}

} // namespace character
