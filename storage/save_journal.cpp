/*
 * Overwrites an existing file in place so that a kill at any moment can be finished later. The new
 * content goes into a journal after a zeroed 64-byte header. The journal is then sealed with a
 * header holding the target's device and inode, its old and new sizes and a CRC-32 of the content,
 * and only after that is the content copied over the target. SaveJournal::begin creates and locks
 * the journal beside the target or in the user's state folder; write appends and sums; commit
 * seals, copies and removes; discard throws the journal away. mendInterruptedSave looks at the
 * names a save would have used: an all-zero header means the file was untouched and the journal is
 * removed, a sealed journal that matches the file is copied again, and anything else is left in
 * place and reported as blocking.
 */
#include "storage/save_journal.h"

#include "storage/file_reasons.h"
#include "storage/write_all.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace storage {

#ifdef TOLEM_SAVE_FAULTS
namespace faults {
namespace {
// Zero means no fault is armed.
int stepsLeft = 0;
}
void killAfter(int step)
{
    stepsLeft = step;
}
} // namespace faults
namespace {
// Each call marks a point where a kill must leave a state that can be recovered. Under
// TOLEM_SAVE_FAULTS, killAfter(N) makes the N-th call exit at once with 137, running no
// destructors.
void step()
{
    if (faults::stepsLeft > 0 && --faults::stepsLeft == 0)
        ::_exit(137);
}
constexpr qsizetype copyBlock = 512; // many steps even for a small file
} // namespace
#else
namespace {
void step()
{}
// Copies move 1 MiB at a time.
constexpr qsizetype copyBlock = qsizetype(1) << 20;
} // namespace
#endif

namespace {

// All three journal names end with this, so a save and a later mend agree on them.
constexpr char suffix[] = ".tolem-zaloha";
// Fifteen characters plus the terminating NUL fill all 16 bytes; decode compares all 16.
constexpr char magic[16] = "tolem-zaloha 1\n";
// 16 bytes of magic, four 8-byte fields and the 4-byte content sum take 52 bytes; bytes 52–59 stay
// zero, and bytes 60–63 hold the CRC of bytes 0–59.
constexpr qsizetype headerSize = 64;
constexpr qsizetype checkedSize = headerSize - 4; // the header's own checksum closes it

// Each field is written little-endian, in declaration order, right after the magic.
struct Header {
    quint64 device = 0;
    quint64 inode = 0;
    quint64 oldSize = 0; // the file's before the copy began
    quint64 newSize = 0; // the content's, which follows the header
    quint32 checksum = 0;
};

// zlib's crc32 takes a uInt length, so the bytes go in pieces of at most 1 GiB; chaining the
// running value makes the result equal to one pass over all of them.
quint32 crc(quint32 running, QByteArrayView bytes)
{
    while (!bytes.isEmpty()) {
        const auto piece = std::min<qsizetype>(bytes.size(), qsizetype(1) << 30);
        running = quint32(::crc32(running, reinterpret_cast<const Bytef*>(bytes.data()), uInt(piece)));
        bytes = bytes.sliced(piece);
    }
    return running;
}

QByteArray encode(const Header& header)
{
    QByteArray bytes(headerSize, '\0');
    std::memcpy(bytes.data(), magic, sizeof magic);
    char* at = bytes.data() + sizeof magic;
    for (const quint64 value : {header.device, header.inode, header.oldSize, header.newSize}) {
        qToLittleEndian(value, at);
        at += sizeof value;
    }
    qToLittleEndian(header.checksum, at);
    // The header's own CRC also covers the content checksum at offset 48, so a torn header write
    // cannot pass as sealed.
    qToLittleEndian(crc(0, bytes.first(checkedSize)), bytes.data() + checkedSize);
    return bytes;
}

enum class Seal {
    None,    // killed before the header was written: the file was never touched
    Whole,   // the content is complete and on disk
    Damaged, // not a journal of this program, or broken
};

Seal decode(const QByteArray& bytes, Header* header)
{
    // An empty buffer also counts, so a journal killed before even its zeroed header reached the
    // disk is treated as never having touched the file.
    if (std::all_of(bytes.begin(), bytes.end(), [](char byte) { return byte == 0; }))
        return Seal::None;
    // A header shorter than 64 bytes, a wrong magic or a wrong header CRC all count as damage,
    // never as an empty journal.
    if (bytes.size() < headerSize || std::memcmp(bytes.constData(), magic, sizeof magic) != 0
        || qFromLittleEndian<quint32>(bytes.constData() + checkedSize) != crc(0, bytes.first(checkedSize)))
        return Seal::Damaged;
    const char* at = bytes.constData() + sizeof magic;
    for (quint64* value : {&header->device, &header->inode, &header->oldSize, &header->newSize}) {
        *value = qFromLittleEndian<quint64>(at);
        at += sizeof *value;
    }
    header->checksum = qFromLittleEndian<quint32>(at);
    return Seal::Whole;
}

QString native(const QByteArray& path)
{
    return QDir::toNativeSeparators(QFile::decodeName(path));
}

QByteArray folderOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // A slash at position 0, a file in the root, gives "/".
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Beside the file; empty when the name would be too long.
QByteArray besideName(const QByteArray& target)
{
    const QByteArray name = target.mid(target.lastIndexOf('/') + 1);
    // The hidden name is the file's name, one dot and the 13-byte suffix: a 241-byte name makes
    // exactly 255 and fits, a 242-byte one does not.
    if (name.size() + 1 + qsizetype(sizeof suffix) - 1 > NAME_MAX)
        return {};
    return folderOf(target) + "/." + name + suffix;
}

QByteArray stateName(const QByteArray& folder, const struct stat& file)
{
    // Named by device and inode, so the journal belongs to the file under any of its names.
    return folder + '/' + QByteArray::number(quint64(file.st_dev)) + '-' + QByteArray::number(quint64(file.st_ino))
           + suffix;
}

// A file not made yet has no inode: its journal is named by its path.
QByteArray newFileName(const QByteArray& folder, const QByteArray& target)
{
    // The hex SHA-1 of the path gives a name of fixed length, however long the path is.
    return folder + "/cesta-" + QCryptographicHash::hash(target, QCryptographicHash::Sha1).toHex() + suffix;
}

// The user's own state folder ($XDG_STATE_HOME/tolem), made when `make`;
// empty when it is missing or not the user's alone.
QByteArray stateFolder(bool make)
{
    // A relative XDG_STATE_HOME or HOME is ignored, and the passwd entry of the effective user
    // comes last.
    QByteArray base = qgetenv("XDG_STATE_HOME");
    if (!base.startsWith('/')) {
        QByteArray home = qgetenv("HOME");
        if (!home.startsWith('/')) {
            const passwd* user = ::getpwuid(::geteuid());
            home = user ? QByteArray(user->pw_dir) : QByteArray();
        }
        if (!home.startsWith('/'))
            return {};
        base = home + "/.local/state";
    }
    const QByteArray folder = base + "/tolem";
    // Errors from making the folders are ignored; the lstat check below decides whether the folder
    // can be used.
    if (make && QDir().mkpath(QFile::decodeName(base)))
        ::mkdir(folder.constData(), 0700);
    struct stat entry {};
    // lstat refuses a symbolic link in place of the folder; the folder must belong to the
    // effective user and must not be writable by group or others.
    if (::lstat(folder.constData(), &entry) != 0 || !S_ISDIR(entry.st_mode) || entry.st_uid != ::geteuid()
        || (entry.st_mode & (S_IWGRP | S_IWOTH)))
        return {};
    return folder;
}

// fsync on the folder makes a name's creation or removal durable.
bool syncFolder(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

bool sameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Removes `path` only while it still names the file open as `descriptor`.
bool removeIfSame(const QByteArray& path, int descriptor)
{
    struct stat named {
    }, open{};
    // Comparing the name's inode with the open descriptor keeps a journal that another run has
    // since put under the same name.
    if (::lstat(path.constData(), &named) != 0 || ::fstat(descriptor, &open) != 0 || !sameFile(named, open))
        return false;
    const bool removed = ::unlink(path.constData()) == 0;
    step();
    // The folder is synced only after a successful unlink.
    return removed && syncFolder(folderOf(path));
}

bool readAt(int descriptor, char* into, qsizetype size, off_t at)
{
    while (size > 0) {
        // pread leaves the file offset alone; EINTR is retried, and end of file before `size`
        // bytes reports EIO.
        const ssize_t got = ::pread(descriptor, into, size_t(size), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            if (got == 0)
                errno = EIO; // shorter than its header says
            return false;
        }
        into += got;
        size -= got;
        at += got;
    }
    return true;
}

bool writeAt(int descriptor, const char* from, qsizetype size, off_t at)
{
    while (size > 0) {
        // Retries EINTR and continues after short writes until every byte is at its offset.
        const ssize_t put = ::pwrite(descriptor, from, size_t(size), at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return false;
        from += put;
        size -= put;
        at += put;
    }
    return true;
}

// The journal's content over the file, block by block; on disk when true.
// The size is set first, so that a file caught half way has the old size or
// the new one, never another.
bool copyInPlace(int journal, int target, quint64 size)
{
    // Because the size changes first, a kill during the copy leaves the target at the new size,
    // which mendFrom's size test still accepts.
    if (::ftruncate(target, off_t(size)) != 0)
        return false;
    step();
    QByteArray block;
    for (quint64 at = 0; at < size;) {
        const auto piece = qsizetype(std::min<quint64>(size - at, quint64(copyBlock)));
        // Copied by the kernel where it can, else through a block of our own.
        ssize_t copied = -1;
        // Once the fallback block exists, the kernel copy is not tried again for the later pieces.
        if (block.isEmpty()) {
            loff_t from = off_t(headerSize + at), to = off_t(at);
            copied = ::copy_file_range(journal, &from, target, &to, size_t(piece), 0);
            if (copied == 0)
                errno = EIO; // the journal is shorter than its header says
            // These errors mean the kernel cannot copy between this pair of files, so the copy
            // falls back to reading and writing; any other error fails the copy.
            const bool kernelCannot = copied < 0
                                      && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                                          || errno == EBADF || errno == EPERM);
            if (copied == 0 || (copied < 0 && !kernelCannot))
                return false;
        }
        if (copied < 0) {
            block.resize(copyBlock);
            if (!readAt(journal, block.data(), piece, off_t(headerSize + at))
                || !writeAt(target, block.constData(), piece, off_t(at)))
                return false;
            copied = piece;
        }
        step();
        // copy_file_range may copy less than it was asked to; the loop goes on from where it
        // stopped.
        at += quint64(copied);
    }
    if (::fsync(target) != 0)
        return false;
    step();
    return true;
}

bool contentMatches(int journal, const Header& header)
{
    // Recomputes the content CRC in 1 MiB blocks and compares it with the sum stored in the
    // header.
    QByteArray block(qsizetype(1) << 20, Qt::Uninitialized);
    quint32 running = 0;
    for (quint64 at = 0; at < header.newSize;) {
        const auto piece = qsizetype(std::min<quint64>(header.newSize - at, quint64(block.size())));
        if (!readAt(journal, block.data(), piece, off_t(headerSize + at)))
            return false;
        running = crc(running, QByteArrayView(block).first(piece));
        at += quint64(piece);
    }
    return running == header.checksum;
}

bool beyondSizeLimit(quint64 size)
{
    rlimit limit{};
    // Checked before anything changes, since a write past RLIMIT_FSIZE would fail only after the
    // target had been partly overwritten.
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && rlim_t(size) > limit.rlim_cur;
}

// The room taken before the first byte is written, where the file system can:
// a full disk then stops the save before it changes anything.
bool reserve(int descriptor, quint64 size)
{
    // FALLOC_FL_KEEP_SIZE reserves blocks without changing st_size; a file system that cannot
    // preallocate passes, and only a lack of room stops the save.
    if (size == 0 || ::fallocate(descriptor, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0)
        return true;
    return errno != ENOSPC && errno != EDQUOT && errno != EFBIG;
}

int createJournal(const QByteArray& path)
{
    // O_EXCL with O_NOFOLLOW never opens an existing name and never follows a planted link; the
    // journal is readable by its owner alone.
    return ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

QString existsReason(const QByteArray& journal)
{
    return QStringLiteral("jeho deník „%1“ právě založil jiný běh programu").arg(native(journal));
}

} // namespace

// Removes a journal still held open and closes the target descriptor taken in begin.
SaveJournal::~SaveJournal()
{
    discard();
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

// Does nothing once the journal is closed, so a sealed journal kept after a failed copy survives
// destruction.
void SaveJournal::discard()
{
    if (journal_ < 0)
        return;
    removeIfSame(path_, journal_);
    ::close(std::exchange(journal_, -1));
}

QString SaveJournal::begin(const QByteArray& target, int descriptor, bool besideAllowed)
{
    target_ = target;
    descriptor_ = descriptor;
    // A negative descriptor means the target does not exist yet; commit creates it.
    made_ = descriptor < 0;
    struct stat file {};
    if (!made_) {
        if (::fstat(descriptor, &file) != 0)
            return QStringLiteral("soubor nelze přečíst");
        oldSize_ = quint64(file.st_size);
    }
    QString besideReason;
    // The journal beside the target comes first when allowed and the name fits. EEXIST means
    // another run's journal and ends the attempt; any other error is kept as the reason in case
    // the state folder fails too.
    if (const QByteArray beside = besideName(target); besideAllowed && !beside.isEmpty()) {
        journal_ = createJournal(beside);
        if (journal_ >= 0)
            path_ = beside;
        else if (errno == EEXIST)
            return existsReason(beside);
        else
            besideReason = createReason(folderOf(target), errno);
    }
    if (journal_ < 0) {
        const QByteArray state = stateFolder(true);
        if (state.isEmpty())
            return !besideReason.isEmpty() ? besideReason
                                           : QStringLiteral("deník uložení nelze založit: vlastní složku programu "
                                                            "v $XDG_STATE_HOME (~/.local/state/tolem) nelze vytvořit "
                                                            "nebo nepatří jen uživateli");
        // An existing file's journal is named by its inode, a new file's by its path, matching
        // what mendInterruptedSave looks for.
        const QByteArray name = made_ ? newFileName(state, target) : stateName(state, file);
        journal_ = createJournal(name);
        if (journal_ < 0) {
            if (errno == EEXIST)
                return existsReason(name);
            return !besideReason.isEmpty() ? besideReason : createReason(state, errno);
        }
        path_ = name;
    }
    // Whoever owns the file may finish what root began.
    if (!made_ && ::geteuid() == 0 && file.st_uid != 0 && ::fchown(journal_, file.st_uid, gid_t(-1)) != 0) {
        discard();
        return QStringLiteral("deník uložení nelze předat majiteli souboru");
    }
    // Held until the journal is gone: a run that finds it locked leaves it be.
    // The name is checked once locked, in case another run took it away meanwhile.
    struct stat named {
    }, open{};
    if (::flock(journal_, LOCK_EX | LOCK_NB) != 0 || ::lstat(path_.constData(), &named) != 0
        || ::fstat(journal_, &open) != 0 || !sameFile(named, open)) {
        ::close(std::exchange(journal_, -1));
        return existsReason(path_);
    }
    // From here until the seal, a kill leaves an all-zero header, which mending treats as
    // untouched and removes.
    if (!writeAll(journal_, QByteArray(headerSize, '\0'))) {
        const int error = errno;
        discard();
        return writeErrorReason(error);
    }
    step();
    return {};
}

bool SaveJournal::write(QByteArrayView bytes)
{
    if (journal_ < 0) {
        errno = EBADF;
        return false;
    }
    if (!writeAll(journal_, bytes))
        return false;
    step();
    // The running CRC and size become the sealed header's content sum and new size.
    checksum_ = crc(checksum_, bytes);
    size_ += quint64(bytes.size());
    return true;
}

SaveJournal::Outcome SaveJournal::commit()
{
    // A failure before sealing removes the journal, and its Outcome's flag is true.
    const auto refuse = [this](int error) {
        discard();
        return Outcome{writeErrorReason(error), true, {}};
    };
    if (journal_ < 0)
        return {QStringLiteral("deník uložení chybí"), true, {}};
    // The file-size limit is tested before the target is created or touched.
    if (beyondSizeLimit(size_))
        return refuse(EFBIG);
    if (made_) {
        // A new target is created only now, exclusively; the 0666 mode is narrowed by the umask.
        descriptor_ = ::open(target_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (descriptor_ < 0) {
            const int error = errno;
            discard();
            return {createReason(folderOf(target_), error), true, {}};
        }
        step();
    }
    struct stat file {};
    // fstat supplies the device and inode for the header, and syncing the content before the
    // header is written keeps a sealed header from pointing at content not yet on disk.
    if (::fstat(descriptor_, &file) != 0 || !reserve(descriptor_, size_) || ::fsync(journal_) != 0) {
        Outcome outcome = refuse(errno);
        // A name made in a folder that keeps every name stays, empty.
        if (made_ && ::unlink(target_.constData()) != 0)
            outcome.postscript = QStringLiteral(" Ze složky nelze nic odstranit (chattr +a), a tak v ní zůstal prázdný "
                                                "soubor.");
        return outcome;
    }
    step();
    // A new file records an old size of zero.
    const QByteArray header =
        encode({quint64(file.st_dev), quint64(file.st_ino), made_ ? 0 : oldSize_, size_, checksum_});
    if (!writeAt(journal_, header.constData(), header.size(), 0))
        return refuse(errno);
    step();
    // Syncing the header and then the journal's folder makes the seal and the journal's name
    // durable before the target changes.
    if (::fsync(journal_) != 0 || !syncFolder(folderOf(path_)))
        return refuse(errno);
    step();
    // Sealed: from here on the next run finishes what this one leaves.
    if (!copyInPlace(journal_, descriptor_, size_)) {
        const QString reason = writeErrorReason(errno);
        ::close(std::exchange(journal_, -1));
        // The journal is closed but kept, so the next run can finish the copy; the flag is false
        // here.
        return {reason, false,
                QStringLiteral(" Nový obsah zůstal v deníku „%1“; program jej do souboru dopíše, až soubor příště "
                               "otevře nebo uloží.")
                    .arg(native(path_))};
    }
    // On success the journal is removed only while its name still refers to it.
    removeIfSame(path_, journal_);
    ::close(std::exchange(journal_, -1));
    return {};
}

namespace {

// One journal found for `target`: applied, thrown away, or left alone and named.
void mendFrom(const QByteArray& target, const struct stat* file, const QByteArray& journal, Mending& mending)
{
    struct stat entry {};
    // No journal under this name means nothing to do.
    if (::lstat(journal.constData(), &entry) != 0)
        return;
    const auto say = [&](const QString& sentence) {
        mending.notice += (mending.notice.isEmpty() ? QString() : QStringLiteral(" ")) + sentence;
    };
    const auto leaveAlone = [&](const QString& why) {
        mending.blocked = true;
        mending.refusal = QStringLiteral("v cestě leží „%1“, který program nepoužil: %2").arg(native(journal), why);
        say(QStringLiteral("U souboru „%1“ leží „%2“, který program nepoužil: %3.")
                .arg(native(target), native(journal), why));
    };
    if (!S_ISREG(entry.st_mode))
        return leaveAlone(QStringLiteral("není to deník uložení, ale jiný druh souboru"));
    // Another user in a shared folder must not be able to plant a journal.
    if (entry.st_uid != ::geteuid() && !(file && entry.st_uid == file->st_uid))
        return leaveAlone(QStringLiteral("patří jinému uživateli"));
    // O_NOFOLLOW refuses a link, and comparing fstat with the earlier lstat catches a file swapped
    // in between.
    const int descriptor = ::open(journal.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat open {};
    if (descriptor < 0)
        return leaveAlone(QStringLiteral("nelze jej přečíst"));
    const auto closing = qScopeGuard([descriptor] { ::close(descriptor); });
    if (::fstat(descriptor, &open) != 0 || !sameFile(open, entry))
        return leaveAlone(QStringLiteral("právě se změnil"));
    // A lock held by another run's begin means that save is still in progress.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
        return leaveAlone(QStringLiteral("právě do souboru ukládá jiný běh programu"));

    // At most 64 bytes are read; a shorter journal gives a shorter buffer, which is treated as
    // untouched if all zero and as damaged otherwise.
    QByteArray bytes(std::min<qsizetype>(headerSize, qsizetype(open.st_size)), Qt::Uninitialized);
    Header header;
    const Seal seal = readAt(descriptor, bytes.data(), bytes.size(), 0) ? decode(bytes, &header) : Seal::Damaged;
    if (seal == Seal::None) {
        if (removeIfSame(journal, descriptor))
            say(QStringLiteral("Minulé uložení souboru „%1“ bylo přerušeno dřív, než soubor změnilo; soubor zůstal, "
                               "jak byl, a nedokončený deník „%2“ byl odstraněn.")
                    .arg(native(target), native(journal)));
        else
            leaveAlone(QStringLiteral("nelze jej odstranit"));
        return;
    }
    if (seal == Seal::Damaged)
        return leaveAlone(QStringLiteral("není to platný deník uložení (nesouhlasí kontrolní součet)"));
    if (!file)
        return leaveAlone(QStringLiteral("soubor, ke kterému patří, neexistuje"));
    if (header.device != quint64(file->st_dev) || header.inode != quint64(file->st_ino))
        return leaveAlone(QStringLiteral("patří k jinému souboru (nesouhlasí zařízení nebo i-uzel)"));
    // A kill before the resize leaves the old size, one after it the new size; with old 100 and
    // new 40, a file of 40 or 100 bytes is accepted and one of 70 is not.
    if (quint64(file->st_size) != header.oldSize && quint64(file->st_size) != header.newSize)
        return leaveAlone(QStringLiteral("soubor se od přerušeného uložení změnil (nesouhlasí jeho velikost)"));
    // The journal must be exactly header plus content, and its content must match the sealed sum.
    if (quint64(open.st_size) != quint64(headerSize) + header.newSize || !contentMatches(descriptor, header))
        return leaveAlone(QStringLiteral("je poškozený (nesouhlasí kontrolní součet obsahu)"));
    // Opened without truncation; fstat against the stat taken earlier makes sure the same inode is
    // written.
    const int writable = ::open(target.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat written {};
    if (writable < 0)
        return leaveAlone(QStringLiteral("do souboru nelze zapisovat"));
    const bool copied = ::fstat(writable, &written) == 0 && sameFile(written, *file)
                        && copyInPlace(descriptor, writable, header.newSize);
    // errno is saved before close can overwrite it.
    const int error = errno;
    ::close(writable);
    if (!copied)
        return leaveAlone(QStringLiteral("uložení nelze dokončit, %1").arg(writeErrorReason(error)));
    // The copy is complete, so a journal that cannot be removed is not reported as blocking.
    removeIfSame(journal, descriptor);
    say(QStringLiteral(
            "Minulé uložení souboru „%1“ bylo přerušeno; program je dokončil z deníku „%2“ a deník odstranil.")
            .arg(native(target), native(journal)));
}

} // namespace

// stat follows links, and only a regular file counts as existing. The beside and inode-named
// journals are looked for only for an existing file; the path-named one is looked for in every
// case. stateFolder(false) never creates the folder.
Mending mendInterruptedSave(const QByteArray& target)
{
    Mending mending;
    struct stat file {};
    const bool exists = ::stat(target.constData(), &file) == 0 && S_ISREG(file.st_mode);
    if (exists)
        if (const QByteArray beside = besideName(target); !beside.isEmpty())
            mendFrom(target, &file, beside, mending);
    if (const QByteArray state = stateFolder(false); !state.isEmpty()) {
        if (exists)
            mendFrom(target, &file, stateName(state, file), mending);
        mendFrom(target, exists ? &file : nullptr, newFileName(state, target), mending);
    }
    return mending;
}

} // namespace storage
