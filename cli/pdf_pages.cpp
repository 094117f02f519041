#include "cli/pdf_pages.h"

#include "cli/sink.h"
#include "sheet/sheet_area.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_page.h"

#include <QDateTime>
#include <QIODevice>
#include <QLocale>

#include <optional>

namespace cli {

namespace {

QString tooLargeReason(qint64 largest)
{
    return QStringLiteral("PDF by bylo větší než %1, a to jeho formát nedovoluje; zadejte menší --pocet")
        .arg(QLocale(QLocale::Czech).formattedDataSize(largest + 1, 0, QLocale::DataSizeIecFormat));
}

const QString notDrawn = QStringLiteral("stránky PDF se nepodařilo vykreslit");

// The time SOURCE_DATE_EPOCH names, as reproducible builds ask; nothing when unset or not a time.
std::optional<QDateTime> sourceDate()
{
    bool ok = false;
    const qint64 seconds = qEnvironmentVariable("SOURCE_DATE_EPOCH").toLongLong(&ok);
    if (!ok || seconds < 0 || seconds > 253402300799) // to the end of the year 9999
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Puts `date` into the creation date that starts at `at` in `head`, in a form
// of the same length ("Z" or "+00'00'" for UTC), so that no offset in the file moves.
void redate(QByteArray& head, qsizetype at, qsizetype end, const QDateTime& date)
{
    const QByteArray prefix = "/CreationDate (D:";
    const qsizetype start = at + prefix.size();
    const QByteArray old = head.mid(start, end - start);
    QByteArray stamp = date.toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
    stamp += old.endsWith('Z') ? QByteArray("Z") : QByteArray("+00'00'");
    if (stamp.size() == old.size())
        head.replace(start, old.size(), stamp);
}

// The PDF writer's device: bytes go on into the sink, up to the largest size.
// The head of the file waits until its creation date has passed, to be dated
// as SOURCE_DATE_EPOCH asks.
class SinkDevice : public QIODevice {
public:
    SinkDevice(Sink& sink, qint64 largest) : sink_(sink), largest_(largest), date_(sourceDate())
    {
        open(QIODevice::WriteOnly);
    }

    bool tooLarge() const { return tooLarge_; }
    bool isSequential() const override { return true; }

    // What is still held back goes on as it is.
    void flushHead()
    {
        if (!head_.isEmpty())
            sink_.write(head_);
        head_.clear();
        date_.reset();
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }

    qint64 writeData(const char* data, qint64 size) override
    {
        if (tooLarge_ || size > largest_ - written_) {
            tooLarge_ = true;
            sink_.abandon(tooLargeReason(largest_));
            return -1;
        }
        written_ += size;
        if (!date_) {
            sink_.write(QByteArrayView(data, size));
            return size;
        }
        head_.append(data, size);
        const qsizetype at = head_.indexOf("/CreationDate (D:");
        const qsizetype end = at < 0 ? -1 : head_.indexOf(')', at);
        if (end >= 0)
            redate(head_, at, end, *date_);
        if (end >= 0 || head_.size() > headLimit)
            flushHead();
        return size;
    }

private:
    static constexpr qsizetype headLimit = 64 * 1024; // the date comes in the first lines

    Sink& sink_;
    const qint64 largest_;
    std::optional<QDateTime> date_;
    QByteArray head_;
    qint64 written_ = 0;
    bool tooLarge_ = false;
};

} // namespace

class PdfPages::Pages {
public:
    Pages(Sink& sink, qint64 largest)
        : sink(sink), largest(largest), device(sink, largest), writer(device, QString::fromUtf8(sheet::caption))
    {
    }

    Sink& sink;
    const qint64 largest;
    SinkDevice device;
    sheet::SheetPdfWriter writer;
    sheet::SheetArea area; // shows each page in turn, never on screen
};

PdfPages::PdfPages(Sink& sink, qint64 largestBytes) : pages_(std::make_unique<Pages>(sink, largestBytes)) {}

PdfPages::~PdfPages() = default;

bool PdfPages::add(const rules::Postava& postava)
{
    if (pages_->device.tooLarge() || pages_->sink.failed())
        return false;
    pages_->area.showPostava(postava);
    if (!pages_->writer.addPage(&pages_->area))
        pages_->sink.abandon(notDrawn);
    return !pages_->device.tooLarge() && !pages_->sink.failed();
}

QString PdfPages::finish()
{
    const bool whole = pages_->writer.finish();
    pages_->device.flushHead();
    if (pages_->device.tooLarge())
        return tooLargeReason(pages_->largest);
    if (!whole) {
        pages_->sink.abandon(notDrawn);
        return notDrawn;
    }
    return {};
}

} // namespace cli
