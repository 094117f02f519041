#include "sheet/sheet_page.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPointer>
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

QPicture record(QWidget* area)
{
    const UserPlaceAside aside(area);
    QPicture picture;
    QPainter recorder(&picture);
    area->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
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
