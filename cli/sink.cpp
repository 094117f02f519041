#include "cli/sink.h"

#include "storage/atomic_file.h"
#include "storage/file_reasons.h"
#include "storage/write_all.h"

#include <cerrno>
#include <unistd.h>

namespace cli {

// "-" is standard output, as for most programs; a file of that name is "./-".
Sink::Sink(QString file) : path_(file == QLatin1String("-") ? QString() : std::move(file))
{}

Sink::~Sink() = default;

QString Sink::open()
{
    buffer_.reserve(chunk + chunk / 4);
    if (path_.isEmpty())
        return {};
    file_ = std::make_unique<storage::AtomicFile>(path_);
    return file_->open();
}

QString Sink::notice() const
{
    return file_ ? file_->notice() : QString();
}

void Sink::write(QByteArrayView bytes)
{
    buffer_.append(bytes);
    wrote();
}

void Sink::drain()
{
    if (!failed_ && !buffer_.isEmpty()) {
        if (file_)
            failed_ = !file_->write(buffer_);
        else if (!storage::writeAll(STDOUT_FILENO, buffer_)) {
            failed_ = true;
            error_ = errno;
        }
    }
    buffer_.resize(0);
}

void Sink::abandon(const QString& reason)
{
    failed_ = true;
    if (file_)
        file_->abandon(reason);
}

QString Sink::finish()
{
    drain();
    if (!file_)
        return !failed_ ? QString()
               : error_
                   ? QStringLiteral("Zápis na standardní výstup selhal: %1.").arg(storage::writeErrorReason(error_))
                   : QStringLiteral("Zápis na standardní výstup selhal.");
    return file_->commit();
}

} // namespace cli
