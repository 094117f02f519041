/*
 * Saves a file through QSaveFile so that the target path changes only once everything has been
 * written. `open` checks the path and starts a temporary write, `write` appends bytes and records
 * the first failure, and `commit` either moves the finished file into place or discards it. The
 * first refusal message is kept in `refusal_`, and every later call returns it or leaves it alone,
 * so an error from `open` or `write` reaches the caller through `commit`. `saveAtomically` runs
 * these three calls in that order for one buffer.
 */
#include "character/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace character {

namespace {

// Turns the QSaveFile error left by a failed write or commit into a Czech reason. Any error other
// than a full disk or a failed final rename gets one general reason.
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

AtomicFile::AtomicFile(QString path) : path_(std::move(path))
{}

// An object destroyed before `commit` discards its partial temporary file, so the target is never
// touched.
AtomicFile::~AtomicFile()
{
    if (file_)
        file_->cancelWriting();
}

QString AtomicFile::failure(const QString& reason) const
{
    QString message = QStringLiteral("Soubor „%1“ nelze uložit: %2.").arg(QDir::toNativeSeparators(path_), reason);
    // The note about the old file is added only when `open` found a file already at the path.
    if (existed_)
        message += QStringLiteral(" Původní soubor zůstal beze změny.");
    return message;
}

QString AtomicFile::open()
{
    const QFileInfo info(path_);
    if (info.isDir())
        return refusal_ = failure(QStringLiteral("je to složka"));
    const QFileInfo folder(info.absolutePath());
    if (!folder.isDir())
        return refusal_ =
                   failure(QStringLiteral("složka „%1“ neexistuje").arg(QDir::toNativeSeparators(folder.filePath())));
    existed_ = info.exists();

    file_ = std::make_unique<QSaveFile>(path_);
    if (!file_->open(QIODevice::WriteOnly)) {
        // A permission error, or a folder that is not writable, is reported as missing rights. Any
        // other failure to open is reported as a file that cannot be created.
        const QString reason = file_->error() == QFileDevice::PermissionsError || !folder.isWritable()
                                   ? QStringLiteral("do složky nelze zapisovat (chybí oprávnění nebo je jen pro čtení)")
                                   : QStringLiteral("soubor nelze vytvořit");
        file_.reset();
        return refusal_ = failure(reason);
    }
    return {};
}

bool AtomicFile::write(QByteArrayView bytes)
{
    // After a refusal, or without an open file, nothing more is written and false is returned.
    // Bytes never go into a file that will be discarded.
    if (!refusal_.isEmpty() || !file_)
        return false;
    if (file_->write(bytes.data(), bytes.size()) != bytes.size()) {
        refusal_ = failure(writeReason(file_->error()));
        return false;
    }
    return true;
}

void AtomicFile::abandon(const QString& reason)
{
    // Only the first reason is kept; a later call or failure does not replace it.
    if (refusal_.isEmpty())
        refusal_ = failure(reason);
}

QString AtomicFile::commit()
{
    if (!file_)
        return refusal_;
    // The rename into place is tried only when no refusal was recorded. Otherwise the recorded
    // message is what `commit` returns.
    if (refusal_.isEmpty() && !file_->commit())
        refusal_ = failure(writeReason(file_->error()));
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
    // The result of `write` is not checked here: a failed write leaves a refusal, and `commit`
    // returns it.
    file.write(bytes);
    return file.commit();
}

} // namespace character
