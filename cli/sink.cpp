#include "cli/sink.h"

#include "storage/atomic_file.h"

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

} // namespace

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
            failed_ = !writeAll(STDOUT_FILENO, buffer_.constData(), buffer_.size());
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
