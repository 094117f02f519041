/*
 * Gathers a command's bytes in one buffer and passes them on in chunks of about 1 MiB, either to
 * an AtomicFile or to standard output. The order is open, then write (or buffer plus wrote), then
 * finish; abandon may come at any point. Once failed_ is set, later drains drop their bytes. When
 * readOnTerminal was called, each chunk for standard output goes through shownPage and the
 * locale's conversion before it is written.
 */
#include "cli/sink.h"

#include "character/shown_text.h"
#include "cli/locale_text.h"
#include "storage/atomic_file.h"
#include "storage/file_reasons.h"
#include "storage/write_all.h"

#include <QFileInfo>

#include <cerrno>
#include <unistd.h>

namespace cli {

namespace {

// A name that ends in "/" names a folder, as a shell reads it: never the file
// before the slash, and no file of that name is made.
QString folderRefusal(const QString& path)
{
    if (!path.endsWith(u'/'))
        return {};
    // Trailing slashes are stripped but one character is kept, so "out//" is checked as "out" and
    // "/" stays "/".
    QString before = path;
    while (before.size() > 1 && before.endsWith(u'/'))
        before.chop(1);
    const QFileInfo named(before);
    QString reason;
    if (named.isDir())
        reason = QStringLiteral("je to složka");
    else if (named.exists())
        reason = QStringLiteral("„%1“ není složka, jméno ale končí lomítkem")
                     .arg(QString::fromStdString(character::shownEnd(before.toStdString(), 40)));
    else
        reason = QStringLiteral("jméno končí lomítkem, a tak označuje složku, ne soubor");
    return QStringLiteral("Soubor „%1“ nelze uložit: %2.")
        .arg(QString::fromStdString(character::shownEnd(path.toStdString(), 40)), reason);
}

} // namespace

// "-" is standard output, as for most programs; a file of that name is "./-".
Sink::Sink(QString file) : path_(file == QLatin1String("-") ? QString() : std::move(file))
{}

Sink::~Sink() = default;

void Sink::readOnTerminal(const LocaleText& localeText)
{
    // Only standard output that is a terminal gets converted; a file or pipe keeps the raw bytes.
    if (path_.isEmpty() && ::isatty(STDOUT_FILENO))
        terminal_ = &localeText;
}

QString Sink::open()
{
    // Room for a chunk and a quarter more, since wrote drains only after the buffer reaches a
    // chunk and a piece can carry it past.
    buffer_.reserve(chunk + chunk / 4);
    if (path_.isEmpty())
        return {};
    // The refusal comes before any AtomicFile is made, so nothing is created under the name.
    if (const QString refusal = folderRefusal(path_); !refusal.isEmpty())
        return refusal;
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
        if (file_) {
            // A file write failure keeps no errno; only standard output's failure records one for
            // finish.
            failed_ = !file_->write(buffer_);
        } else {
            const QByteArray shown = terminal_ ? (*terminal_)(QByteArray::fromStdString(
                                         character::shownPage({buffer_.constData(), std::size_t(buffer_.size())})))
                                               : QByteArray();
            if (!storage::writeAll(STDOUT_FILENO, terminal_ ? QByteArrayView(shown) : QByteArrayView(buffer_))) {
                failed_ = true;
                // errno is read right after writeAll fails, before anything else can change it.
                error_ = errno;
            }
        }
    }
    // The buffer is emptied even after a failure, so dropped bytes do not pile up.
    buffer_.resize(0);
}

void Sink::abandon(const QString& reason)
{
    failed_ = true;
    // Only a file can be held back; bytes already on standard output stay there.
    if (file_)
        file_->abandon(reason);
}

QString Sink::finish()
{
    // The last partial chunk goes out before the result is decided.
    drain();
    if (!file_)
        return !failed_ ? QString()
               : error_
                   ? QStringLiteral("Zápis na standardní výstup selhal: %1.").arg(storage::writeErrorReason(error_))
                   : QStringLiteral("Zápis na standardní výstup selhal.");
    return file_->commit();
}

} // namespace cli
