#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

class QSaveFile;

namespace storage {

// A file written piece by piece that appears whole or not at all: a failure
// at any step leaves any old file as it was. Only a regular file is replaced;
// a device, a pipe or an open descriptor (/dev/stdout, /dev/fd/N) is written
// through as a shell's redirection would. A symbolic link is followed only
// where the kernel's rule for shared sticky folders would follow it. Every
// message is Czech and names the file and the reason.
class AtomicFile {
public:
    explicit AtomicFile(QString path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Empty when the file can be written; else why not.
    QString open();
    // False from the first failed write on; what follows is thrown away.
    bool write(QByteArrayView bytes);
    // The file must not appear; `reason` (words to follow "cannot be saved:")
    // is what commit() then says.
    void abandon(const QString& reason);
    // Into place: empty on success, else why the file did not appear.
    QString commit();

private:
    QString failure(const QString& reason) const;
    QString openReplacement(const QByteArray& target);
    QString openThrough(int descriptor);

    QString path_;
    std::unique_ptr<QSaveFile> file_; // a regular file, replaced whole
    int through_ = -1;                // anything else, written as it comes
    bool existed_ = false;
    QString refusal_; // the first failure, worded for the user
};

// Writes `bytes` to `path` all or nothing: empty on success, else a Czech
// message naming the file and the reason. A failure leaves any old file as it was.
QString saveAtomically(const QString& path, const QByteArray& bytes);

} // namespace storage
