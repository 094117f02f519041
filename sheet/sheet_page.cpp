#include "sheet/sheet_page.h"

#include "sheet/sheet_area.h"
#include "sheet/sheet_layout.h"

#include <QBuffer>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
#include <QSignalBlocker>
#include <QTextBoundaryFinder>
#include <QWidget>

#include <algorithm>

namespace sheet {

namespace {

// The windows are laid out in pixels of a 96 dpi screen.
constexpr double screenDpi = 96.0;
constexpr double mmPerInch = 25.4;

// The usual printable area: at 5 mm the sheet fits across A4 at full size.
constexpr double pdfMarginMm = 5.0;

QSizeF sizeMm(const QWidget* area)
{
    return QSizeF(area->size()) * (mmPerInch / screenDpi);
}

// How much the sheet must shrink to fit the printable area (1 when it fits).
double fitFactor(const QSizeF& sheetMm, const QRectF& printableMm)
{
    return std::min({1.0, printableMm.width() / sheetMm.width(), printableMm.height() / sheetMm.height()});
}

// Portrait when the sheet fits there at full size, else whichever
// orientation shrinks it least.
QPageLayout::Orientation orientationFor(QPageLayout layout, const QSizeF& sheetMm)
{
    layout.setOrientation(QPageLayout::Portrait);
    const double portrait = fitFactor(sheetMm, layout.paintRect(QPageLayout::Millimeter));
    layout.setOrientation(QPageLayout::Landscape);
    const double landscape = fitFactor(sheetMm, layout.paintRect(QPageLayout::Millimeter));
    return portrait >= 1.0 || portrait >= landscape ? QPageLayout::Portrait : QPageLayout::Landscape;
}

// Paper shows the sheet, not where the user is in it: focus, caret and
// selections are put aside while it is recorded and given back afterwards
// (clearing the focus alone would lose a selection).
class UserPlaceAside {
public:
    explicit UserPlaceAside(QWidget* area)
    {
        QWidget* focused = area->window()->focusWidget();
        if (focused && area->isAncestorOf(focused))
            focused_ = focused;
        for (QLineEdit* box : area->findChildren<QLineEdit*>()) {
            if (box->hasSelectedText())
                selections_.append({box, box->selectionStart(), int(box->selectedText().size()),
                                    box->cursorPosition() == box->selectionStart()});
        }
        if (focused_)
            focused_->clearFocus();
        for (const Selection& selection : std::as_const(selections_))
            selection.box->deselect();
    }

    ~UserPlaceAside()
    {
        if (focused_)
            focused_->setFocus(Qt::OtherFocusReason);
        for (const Selection& selection : std::as_const(selections_)) {
            if (!selection.box)
                continue;
            if (selection.backwards)
                selection.box->setSelection(selection.start + selection.length, -selection.length);
            else
                selection.box->setSelection(selection.start, selection.length);
        }
    }

    UserPlaceAside(const UserPlaceAside&) = delete;
    UserPlaceAside& operator=(const UserPlaceAside&) = delete;

private:
    struct Selection {
        QPointer<QLineEdit> box;
        int start;
        int length;
        bool backwards; // the caret at its start
    };

    QPointer<QWidget> focused_;
    QList<Selection> selections_;
};

// How much of `text` fits in `width`, in whole letters, at least one.
qsizetype fitting(const QString& text, const QFontMetricsF& metrics, double width)
{
    QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, text);
    qsizetype fits = letters.toNextBoundary();
    for (qsizetype next = letters.toNextBoundary(); next > 0 && metrics.horizontalAdvance(text.left(next)) <= width;
         next = letters.toNextBoundary())
        fits = next;
    return fits;
}

// A text broken into lines no wider than `width`: at spaces, and inside a
// word only where the word alone is wider than a line.
QStringList wrapped(const QString& text, const QFontMetricsF& metrics, double width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString joined = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(joined) > width) {
            lines << line;
            line = word;
        } else {
            line = joined;
        }
        while (metrics.horizontalAdvance(line) > width) {
            const qsizetype cut = fitting(line, metrics, width);
            lines << line.left(cut);
            line = line.mid(cut);
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The boxes whose values are wider than the box: emptied while the area is
// recorded and their values painted whole instead, wrapped and as much
// smaller as they must be, inside the box; given back afterwards.
class LongValuesAside {
public:
    explicit LongValuesAside(QWidget* area) : area_(area)
    {
        for (QLineEdit* box : area->findChildren<QLineEdit*>()) {
            const QRect rect = textRect(*box);
            if (box->text().isEmpty() || QFontMetricsF(box->font()).horizontalAdvance(box->text()) <= rect.width())
                continue;
            values_.append({box, box->text(), box->cursorPosition()});
            const QSignalBlocker quiet(box);
            box->clear();
        }
    }

    ~LongValuesAside()
    {
        for (const Value& value : std::as_const(values_)) {
            if (!value.box)
                continue;
            const QSignalBlocker quiet(value.box.data());
            value.box->setText(value.text);
            value.box->setCursorPosition(value.cursor);
        }
    }

    LongValuesAside(const LongValuesAside&) = delete;
    LongValuesAside& operator=(const LongValuesAside&) = delete;

    void paint(QPainter& painter) const
    {
        for (const Value& value : values_) {
            const QLineEdit& box = *value.box;
            const QRectF rect = textRect(box).translated(box.mapTo(area_, QPoint()));
            QFont font = box.font();
            QStringList lines;
            int size = QFontInfo(font).pixelSize();
            for (;; --size) {
                font.setPixelSize(size);
                lines = wrapped(value.text, QFontMetricsF(font, painter.device()), rect.width());
                if (lines.size() * size <= rect.height() || size <= smallestPrintedPixelSize)
                    break;
            }
            // Past the smallest size, what has no room is cut, marked by an ellipsis.
            const qsizetype room = std::max<qsizetype>(1, qsizetype(rect.height()) / size);
            if (lines.size() > room) {
                const QString rest = lines.mid(room - 1).join(u' ');
                lines.resize(room);
                lines.last() = QFontMetricsF(font, painter.device()).elidedText(rest, Qt::ElideRight, rect.width());
            }
            painter.save();
            painter.setFont(font);
            painter.setPen(box.palette().color(QPalette::Text));
            const double top = rect.top() + (rect.height() - double(lines.size() * size)) / 2;
            const Qt::Alignment across = box.alignment() & Qt::AlignHorizontal_Mask;
            for (qsizetype i = 0; i < lines.size(); ++i)
                painter.drawText(QRectF(rect.left(), top + double(i * size), rect.width(), size),
                                 int(across | Qt::AlignVCenter), lines[i]);
            painter.restore();
        }
    }

private:
    struct Value {
        QPointer<QLineEdit> box;
        QString text;
        int cursor;
    };

    QWidget* area_;
    QList<Value> values_;
};

QPicture record(QWidget* area)
{
    const UserPlaceAside aside(area);
    const LongValuesAside longValues(area);
    QPicture picture;
    QPainter recorder(&picture);
    area->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    longValues.paint(recorder);
    recorder.end();
    return picture;
}

void drawPage(QPainter& painter, const QPagedPaintDevice& device, QWidget* area)
{
    // Replaying a recorded picture keeps the text as text; render() straight
    // onto the page would make it one page-sized bitmap.
    const QPicture picture = record(area);
    const double shrink = fitFactor(sizeMm(area), device.pageLayout().paintRect(QPageLayout::Millimeter));
    painter.save();
    // drawPicture() already scales from the picture's dpi to the device's;
    // this turns the picture's dpi into the 96 the layout is made for.
    painter.scale(shrink * picture.logicalDpiX() / screenDpi, shrink * picture.logicalDpiY() / screenDpi);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

} // namespace

SheetPages::SheetPages(QPagedPaintDevice& device) : device_(device)
{}

SheetPages::~SheetPages() = default;

bool SheetPages::add(QWidget* area)
{
    if (failed_)
        return false;
    // The orientation applies from the page begun next.
    device_.setPageOrientation(orientationFor(device_.pageLayout(), sizeMm(area)));
    if (painter_.isActive() ? !device_.newPage() : !painter_.begin(&device_)) {
        failed_ = true;
        return false;
    }
    drawPage(painter_, device_, area);
    return true;
}

bool SheetPages::finish()
{
    if (!painter_.isActive())
        return false;
    return painter_.end() && !failed_;
}

namespace {

QPdfWriter& setUp(QPdfWriter& writer, const QString& title)
{
    writer.setTitle(title);
    writer.setCreator(QStringLiteral("Tolem"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(pdfMarginMm, pdfMarginMm, pdfMarginMm, pdfMarginMm),
                                     QPageLayout::Millimeter));
    return writer;
}

} // namespace

SheetPdfWriter::SheetPdfWriter(QIODevice& out, const QString& title)
    : writer_(std::make_unique<QPdfWriter>(&out)), pages_(setUp(*writer_, title))
{}

SheetPdfWriter::~SheetPdfWriter() = default;

bool SheetPdfWriter::addPage(QWidget* area)
{
    return pages_.add(area);
}

bool SheetPdfWriter::finish()
{
    return pages_.finish();
}

QByteArray sheetPdf(const QList<QWidget*>& areas, const QString& title)
{
    QByteArray pdf;
    {
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        SheetPdfWriter writer(buffer, title);
        for (QWidget* area : areas) {
            if (!writer.addPage(area))
                return {};
        }
        if (!writer.finish())
            return {};
    }
    return pdf;
}

} // namespace sheet
