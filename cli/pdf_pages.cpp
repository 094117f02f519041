/*
 * Streams a PDF of character pages into a Sink as they are drawn. Each add shows one character in
 * an off-screen SheetArea and has the PDF writer draw that area as a page; the writer's bytes pass
 * through SinkDevice into the sink. SinkDevice counts the bytes and fails the first write that
 * would pass the limit, abandoning the sink, after which add returns false. finish reports a
 * too-large PDF before a drawing failure.
 */
#include "cli/pdf_pages.h"

#include "cli/sink.h"
#include "sheet/sheet_area.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_page.h"

#include <QIODevice>
#include <QLocale>

namespace cli {

namespace {

QString tooLargeReason(qint64 largest)
{
    // The size named is one byte past the limit: with the default limit of 2147483647 it formats
    // 2147483648 bytes, shown in IEC units with no decimals.
    return QStringLiteral("PDF by bylo větší než %1, a to jeho formát nedovoluje; zadejte menší --pocet")
        .arg(QLocale(QLocale::Czech).formattedDataSize(largest + 1, 0, QLocale::DataSizeIecFormat));
}

const QString notDrawn = QStringLiteral("stránky PDF se nepodařilo vykreslit");

// The PDF writer's device: bytes go on into the sink, up to the largest size.
class SinkDevice : public QIODevice {
public:
    SinkDevice(Sink& sink, qint64 largest) : sink_(sink), largest_(largest) { open(QIODevice::WriteOnly); }

    bool tooLarge() const { return tooLarge_; }
    // Sequential tells the writer that the device cannot seek, so every byte must go straight on
    // in order.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        // Subtracting instead of adding keeps the check from overflowing: with a limit of 100 and
        // 90 written, 10 bytes pass and 11 are refused. Once refused, every later write fails too.
        if (tooLarge_ || size > largest_ - written_) {
            tooLarge_ = true;
            sink_.abandon(tooLargeReason(largest_));
            return -1;
        }
        written_ += size;
        sink_.write(QByteArrayView(data, size));
        return size;
    }

private:
    Sink& sink_;
    const qint64 largest_;
    qint64 written_ = 0;
    bool tooLarge_ = false;
};

} // namespace

class PdfPages::Pages {
public:
    Pages(Sink& sink, qint64 largest)
        : sink(sink), largest(largest), device(sink, largest), writer(device, QString::fromUtf8(sheet::caption))
    {}

    Sink& sink;
    const qint64 largest;
    SinkDevice device;
    sheet::SheetPdfWriter writer;
    sheet::SheetArea area; // shows each page in turn, never on screen
};

PdfPages::PdfPages(Sink& sink, qint64 largestBytes) : pages_(std::make_unique<Pages>(sink, largestBytes))
{}

PdfPages::~PdfPages() = default;

bool PdfPages::add(const rules::Postava& postava)
{
    // Nothing is drawn once the limit is reached or the sink has failed.
    if (pages_->device.tooLarge() || pages_->sink.failed())
        return false;
    pages_->area.showPostava(postava);
    if (!pages_->writer.addPage(&pages_->area))
        pages_->sink.abandon(notDrawn);
    return !pages_->device.tooLarge() && !pages_->sink.failed();
}

QString PdfPages::finish()
{
    // The writer is finished even after the limit was hit; the limit's reason still comes first.
    const bool whole = pages_->writer.finish();
    if (pages_->device.tooLarge())
        return tooLargeReason(pages_->largest);
    if (!whole) {
        pages_->sink.abandon(notDrawn);
        return notDrawn;
    }
    return {};
}

} // namespace cli
