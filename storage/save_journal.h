#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace storage {

// A file that must be written in place (it has other names, belongs to
// someone else, or sits where no temporary name may be made) gets its new
// content first into a journal under a name found again from the file's:
// `.NAME.tolem-zaloha` beside it, or, where none can be made or removed
// there, `DEVICE-INODE.tolem-zaloha` (`cesta-HASH.tolem-zaloha` for a file
// not yet made) in the user's state folder ($XDG_STATE_HOME/tolem). Only once
// the journal is whole and on disk, its header sealed with a checksum, is the
// file overwritten from it; the journal is removed last. Killed before the
// seal, the file is untouched; killed after it, the next run finishes the copy.
class SaveJournal {
public:
    SaveJournal() = default;
    ~SaveJournal(); // an unsealed journal is thrown away
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

    // `target` is an absolute path with no link in it; `descriptor` the file
    // open for reading and writing, or -1 when the file is made at commit.
    // Empty when the journal is ready, else why not (words that follow
    // "cannot be saved:").
    QString begin(const QByteArray& target, int descriptor, bool besideAllowed);
    // False on the first failed write; errno says why.
    bool write(QByteArrayView bytes);
    struct Outcome {
        QString reason;     // empty: saved; else words that follow "cannot be saved:"
        bool untouched;     // the file is as it was
        QString postscript; // a sentence more, when something stays behind
    };
    // The file becomes the journal's content.
    Outcome commit();

private:
    void discard();

    QByteArray target_;
    QByteArray path_; // the journal's
    int journal_ = -1;
    int descriptor_ = -1; // the target, once open
    bool made_ = false;   // the target made by commit
    quint64 size_ = 0;
    quint64 oldSize_ = 0;
    quint32 checksum_ = 0;
};

// What a journal left by a save cut short did to the file at `target`: a
// Czech line for the user (empty: there was none); `blocked` when a journal
// was left alone, so that a save must not write there.
struct Mending {
    QString notice;
    bool blocked = false;
    QString refusal; // when blocked: words that follow "cannot be saved:"
};
Mending mendInterruptedSave(const QByteArray& target);

#ifdef TOLEM_SAVE_FAULTS
namespace faults {
// The process ends as if killed at the `step`th write, sync or removal of a save in place.
void killAfter(int step);
} // namespace faults
#endif

} // namespace storage
