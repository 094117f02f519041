/*
 * Reads character and party files for the core parser and writes them through the all-or-nothing
 * saver. Each read first mends any earlier save of the same path that was cut short, so the bytes
 * parsed are finished content. characterFileBytes then asks stat why the path cannot be read,
 * refuses a file over the core's size limit before opening it, and reads at most one byte past
 * that limit. Every error comes back as a Czech sentence naming the file, and the mending notice
 * is returned alongside whatever the read gives.
 */
#include "storage/character_storage.h"

#include "storage/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace storage {

namespace {

// Wraps `reason` in the core's refusal sentence, with the path in native separators; callers here
// use only its error text.
CharacterRead refused(const QString& path, const QString& reason)
{
    return {std::nullopt, QString::fromStdString(
                              character::refusal(QDir::toNativeSeparators(path).toStdString(), reason.toStdString()))};
}

// Why `path` cannot be opened for reading, from the system's own answer.
QString whyUnreadable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // stat follows links, so its errno describes the final target; a missing target is told apart
    // from a missing name just below.
    if (::stat(name.constData(), &status) != 0) {
        switch (errno) {
        case ELOOP:
            return QStringLiteral("symbolické odkazy tvoří smyčku");
        case EACCES:
            return QStringLiteral("chybí oprávnění ke vstupu do složky");
        case ENAMETOOLONG:
            return QStringLiteral("název je příliš dlouhý");
        case ENOENT:
            // lstat succeeds on a dangling link, whose own entry exists though stat found no
            // target; otherwise the name itself is missing.
            if (::lstat(name.constData(), &status) == 0)
                return QStringLiteral("odkaz vede na soubor, který neexistuje");
            [[fallthrough]];
        default:
            return QStringLiteral("soubor neexistuje");
        }
    }
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("je to složka, ne soubor");
    // A pipe or a device could block or never end.
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("není to obyčejný soubor");
    // With stat passed, only permission remains to check; errors from access other than EACCES or
    // EPERM are ignored, and the later open decides.
    if (::access(name.constData(), R_OK) != 0 && (errno == EACCES || errno == EPERM))
        return QStringLiteral("chybí oprávnění ke čtení");
    // Empty means stat saw a regular file that access allows; open can still fail, and
    // characterFileBytes asks again then.
    return {};
}

} // namespace

namespace {

// The bytes of the file at `path`, at most one past the reader's limit, or
// the sentence that says why they cannot be read.
struct FileBytes {
    QByteArray bytes;
    QString error;
};

// Checks first, then measures, then reads, so a folder, a pipe or an oversized file is refused
// without reading any of it.
FileBytes characterFileBytes(const QString& path)
{
    if (const QString reason = whyUnreadable(path); !reason.isEmpty())
        return {{}, refused(path, reason).error};
    // Refused before a byte is read, however big.
    if (QFileInfo(path).size() > qint64(character::largestFile))
        return {{}, QString::fromStdString(character::tooBig(QDir::toNativeSeparators(path).toStdString()))};

    QFile file(path);
    // The path is examined again after a failed open, since it may have changed since the first
    // check; if nothing explains the failure, a generic reason is used.
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = whyUnreadable(path);
        return {{}, refused(path, reason.isEmpty() ? QStringLiteral("soubor nelze přečíst") : reason).error};
    }
    // The file may have grown since it was measured.
    FileBytes read{file.read(qint64(character::largestFile) + 1), {}};
    // A read error throws away whatever bytes did arrive.
    if (file.error() != QFileDevice::NoError)
        return {{}, refused(path, QStringLiteral("soubor nelze přečíst")).error};
    return read;
}

} // namespace

CharacterRead readCharacterFile(const QString& path)
{
    // Mending runs before measuring, so a journal left by an interrupted save is applied first;
    // its notice is returned even when the read then fails.
    const QString notice = mendInterruptedSave(path);
    const FileBytes file = characterFileBytes(path);
    if (!file.error.isEmpty())
        return {std::nullopt, file.error, notice};
    character::ReadResult read = character::parseCharacter({file.bytes.constData(), std::size_t(file.bytes.size())},
                                                           QDir::toNativeSeparators(path).toStdString());
    return {std::move(read.character), QString::fromStdString(read.error), notice};
}

CharactersRead readCharactersFile(const QString& path)
{
    // Mended and read as readCharacterFile does, then parsed as one or many characters.
    const QString notice = mendInterruptedSave(path);
    const FileBytes file = characterFileBytes(path);
    if (!file.error.isEmpty())
        return {{}, file.error, notice};
    character::CharactersRead read = character::parseCharacters(
        {file.bytes.constData(), std::size_t(file.bytes.size())}, QDir::toNativeSeparators(path).toStdString());
    return {std::move(read.characters), QString::fromStdString(read.error), notice};
}

QString writeCharacterFile(const QString& path, const character::SavedCharacter& saved, QString* notice)
{
    // The core's text goes to saveAtomically whole, so a failed save leaves the old file.
    return saveAtomically(path, characterBytes(saved), notice);
}

QByteArray characterBytes(const character::SavedCharacter& saved, character::Layout layout)
{
    return QByteArray::fromStdString(character::characterFile(saved, layout));
}

} // namespace storage
