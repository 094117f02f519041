#include "cli/sink.h"

#include "storage/atomic_file.h"
#include "storage/write_all.h"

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
        else
            failed_ = !storage::writeAll(STDOUT_FILENO, buffer_);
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
        return failed_ ? QStringLiteral("Zápis na standardní výstup selhal.") : QString();
    return file_->commit();
}

} // namespace cli
