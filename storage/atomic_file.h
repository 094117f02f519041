#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>
#include <sys/stat.h>

class QSaveFile;

namespace storage {

class SaveJournal;

// A file written piece by piece that appears whole or not at all: a failure
// at any step leaves any old file as it was. Only a regular file is replaced;
// a device, a pipe or an open descriptor (/dev/stdout, /dev/fd/N) is written
// through as a shell's redirection would. A symbolic link anywhere in the path
// is followed only where the kernel's rule for shared sticky folders would
// follow it. Every message is Czech and names the file and the reason.
//
// A file saved over keeps what it was: its owner and group, its mode, its
// extended attributes (access lists among them) and its other names (hard
// links). Where a new file put in its place could not keep all of that, the
// old one is overwritten in place from a journal (save_journal.h), so that a
// kill at any instant leaves the old content whole or, once the next run has
// mended it, the new content whole.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Empty when the file can be written; else why not.
    QString open();
    // What open() found of an earlier save cut short and did about it: one
    // Czech line for the user, or empty.
    QString notice() const { return notice_; }
    // False from the first failed write on; what follows is thrown away.
    bool write(QByteArrayView bytes);
    // The file must not appear; `reason` (words to follow "cannot be saved:")
    // is what commit() then says.
    void abandon(const QString& reason);
    // Into place: empty on success, else why the file did not appear.
    QString commit();

private:
    QString failure(const QString& reason) const;
    QString openExisting(const QByteArray& target);
    QString openReplacement(const QByteArray& target, const struct stat* old);
    QString openInPlace(const QByteArray& target, bool besideAllowed);
    QString openThrough(int descriptor);
    QString commitInPlace();

    QString path_;
    std::unique_ptr<QSaveFile> file_;      // a regular file, replaced whole
    int through_ = -1;                     // anything else, written as it comes
    std::unique_ptr<SaveJournal> journal_; // a file written in place
    bool existed_ = false;
    QString notice_;
    bool journalBlocked_ = false; // a journal left alone holds the way
    QString journalRefusal_;
    QString refusal_; // the first failure, worded for the user
};

// Writes `bytes` to `path` all or nothing: empty on success, else a Czech
// message naming the file and the reason. A failure leaves any old file as it
// was. `notice`, when given, gets what AtomicFile::notice() says.
QString saveAtomically(const QString& path, const QByteArray& bytes, QString* notice = nullptr);

// Finishes or throws away an earlier save of `path` that was cut short, as
// opening or saving it does: one Czech line saying what was done, or empty.
QString mendInterruptedSave(const QString& path);

} // namespace storage
