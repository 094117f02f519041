#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <memory>

namespace storage {
class AtomicFile;
}

namespace cli {

class LocaleText;

// Where a command's bytes go: standard output through one buffer, or a file
// that appears whole or not at all.
class Sink {
public:
    explicit Sink(QString file); // empty or "-": standard output
    ~Sink();

    // The text is for reading: when standard output is a terminal, it goes in
    // the locale's code set with the controls that would act on the terminal
    // or turn the text around written out. A file or pipe gets the bytes as
    // they are.
    void readOnTerminal(const LocaleText& localeText);
    // Empty when it can be written; else a Czech reason.
    QString open();
    // What opening the file mended of an earlier save cut short, or empty.
    QString notice() const;
    void write(QByteArrayView bytes);
    // For writers that append in place: the buffer, then wrote() after each piece.
    QByteArray& buffer() { return buffer_; }
    void wrote()
    {
        if (buffer_.size() >= chunk)
            drain();
    }
    // True once a write went wrong: what follows is thrown away.
    bool failed() const { return failed_; }
    // Nothing more is to be written, and a file must not appear; `reason`
    // (words to follow "cannot be saved:") is what finish() then says.
    void abandon(const QString& reason);
    // Everything out and, for a file, in place; empty when it all went well.
    QString finish();

private:
    static constexpr qsizetype chunk = 1 << 20;

    void drain();

    QString path_;
    std::unique_ptr<storage::AtomicFile> file_;
    QByteArray buffer_;
    const LocaleText* terminal_ = nullptr;
    bool failed_ = false;
    int error_ = 0; // errno of standard output's failed write
};

} // namespace cli
