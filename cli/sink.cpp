#include "cli/sink.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace cli {

namespace {

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

QString fileRefusal(const QString& file, const QSaveFile& saveFile)
{
    const QFileInfo info(file);
    QString reason;
    if (info.isDir())
        reason = QStringLiteral("je to složka");
    else if (!info.absoluteDir().exists())
        reason = QStringLiteral("složka „%1“ neexistuje").arg(QDir::toNativeSeparators(info.absolutePath()));
    else if (saveFile.error() == QFileDevice::OpenError || saveFile.error() == QFileDevice::PermissionsError)
        reason = QStringLiteral("do složky nelze zapisovat (chybí oprávnění nebo je jen pro čtení)");
    else
        reason = QStringLiteral("zápis se nezdařil (plný disk nebo chyba zařízení); původní soubor zůstal beze změny");
    return QStringLiteral("Soubor „%1“ nelze uložit: %2.").arg(QDir::toNativeSeparators(file), reason);
}

} // namespace

Sink::Sink(QString file) : file_(std::move(file)) {}

Sink::~Sink() = default;

QString Sink::open()
{
    buffer_.reserve(chunk + chunk / 4);
    if (file_.isEmpty())
        return {};
    saveFile_ = std::make_unique<QSaveFile>(file_);
    if (!saveFile_->open(QIODevice::WriteOnly))
        return fileRefusal(file_, *saveFile_);
    return {};
}

void Sink::write(QByteArrayView bytes)
{
    buffer_.append(bytes);
    wrote();
}

void Sink::drain()
{
    if (!failed_ && !buffer_.isEmpty()) {
        if (saveFile_)
            failed_ = saveFile_->write(buffer_) != buffer_.size();
        else
            failed_ = !writeAll(STDOUT_FILENO, buffer_.constData(), buffer_.size());
    }
    buffer_.resize(0);
}

QString Sink::finish()
{
    drain();
    if (!saveFile_)
        return failed_ ? QStringLiteral("Zápis na standardní výstup selhal.") : QString();
    if (failed_) {
        saveFile_->cancelWriting();
        saveFile_->commit();
        return fileRefusal(file_, *saveFile_);
    }
    if (!saveFile_->commit())
        return fileRefusal(file_, *saveFile_);
    return {};
}

} // namespace cli
