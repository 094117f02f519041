#include "ui/sheet_printer.h"

#include <QPageLayout>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>

namespace ui {

namespace {

// The windows are laid out in pixels of a 96 dpi screen.
constexpr double screenDpi = 96.0;
constexpr double mmPerInch = 25.4;

PrintResult failed(const QString& reason)
{
    return {false, reason};
}

// How much the sheet must shrink to fit the printable area (1 when it fits).
double fitFactor(const QSizeF& sheetMm, const QRectF& printableMm)
{
    return std::min({1.0, printableMm.width() / sheetMm.width(), printableMm.height() / sheetMm.height()});
}

// Portrait when the sheet fits there at full size, else whichever
// orientation shrinks it least.
void chooseOrientation(QPrinter& printer, const QSizeF& sheetMm)
{
    QPageLayout layout = printer.pageLayout();
    layout.setOrientation(QPageLayout::Portrait);
    const double portrait = fitFactor(sheetMm, layout.paintRect(QPageLayout::Millimeter));
    layout.setOrientation(QPageLayout::Landscape);
    const double landscape = fitFactor(sheetMm, layout.paintRect(QPageLayout::Millimeter));
    printer.setPageOrientation(portrait >= 1.0 || portrait >= landscape ? QPageLayout::Portrait
                                                                         : QPageLayout::Landscape);
}

QPicture record(QWidget* area)
{
    // A focused box would print with its focus frame.
    QWidget* focused = area->window()->focusWidget();
    if (focused && area->isAncestorOf(focused))
        focused->clearFocus();
    else
        focused = nullptr;

    QPicture picture;
    {
        QPainter recorder(&picture);
        area->render(&recorder, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    if (focused)
        focused->setFocus(Qt::OtherFocusReason);
    return picture;
}

} // namespace

QString PrintResult::message() const
{
    return ok ? QString() : QStringLiteral("Tisk se nezdařil: %1").arg(reason);
}

PrintResult printOnDefaultPrinter(QWidget* area, const QString& jobName)
{
    // Without a default QPrinter quietly takes the first printer, or a PDF
    // file with no name: ask first.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return failed(QStringLiteral("není nastavena výchozí tiskárna."));
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(jobName);
    return printWidget(area, printer);
}

PrintResult printWidget(QWidget* area, QPrinter& printer)
{
    const QSizeF sheetMm = QSizeF(area->size()) * (mmPerInch / screenDpi);
    chooseOrientation(printer, sheetMm);

    // Replaying a recorded picture keeps the text as text; render() straight
    // onto the printer would send one page-sized bitmap.
    const QPicture picture = record(area);

    const QString name = printer.printerName().isEmpty() ? printer.outputFileName() : printer.printerName();
    QPainter painter;
    if (!painter.begin(&printer))
        return failed(QStringLiteral("tiskárnu „%1“ se nepodařilo otevřít.").arg(name));

    const double shrink = fitFactor(sheetMm, printer.pageLayout().paintRect(QPageLayout::Millimeter));
    // drawPicture() already scales from the picture's dpi to the printer's;
    // this turns the picture's dpi into the 96 the layout is made for.
    painter.scale(shrink * picture.logicalDpiX() / screenDpi, shrink * picture.logicalDpiY() / screenDpi);
    painter.drawPicture(0, 0, picture);

    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return failed(QStringLiteral("tiskárna „%1“ úlohu nepřijala.").arg(name));
    return {true, {}};
}

} // namespace ui
