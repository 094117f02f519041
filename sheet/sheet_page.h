#pragma once

// The sheet's printed page: what "&Tisk" sends and a saved PDF holds.

#include <QByteArray>
#include <QList>
#include <QPainter>
#include <QString>

#include <memory>

class QIODevice;
class QPagedPaintDevice;
class QPdfWriter;
class QWidget;

namespace sheet {

// Each area as displayed, on a page of its own, at its size on a 96 dpi
// screen: shrunk only when the printable area is smaller, turned when that
// shrinks it less. The page shows no focus frame, caret or selection; the
// user keeps them. A page at a time: one area may show something else for
// each page, and a device that writes as it goes holds no page back.
class SheetPages {
public:
    explicit SheetPages(QPagedPaintDevice& device);
    ~SheetPages();
    SheetPages(const SheetPages&) = delete;
    SheetPages& operator=(const SheetPages&) = delete;

    // False when the device cannot be painted on; every later page then fails too.
    [[nodiscard]] bool add(QWidget* area);
    // False when no page was added or one failed.
    [[nodiscard]] bool finish();

private:
    QPagedPaintDevice& device_;
    QPainter painter_;
    bool failed_ = false;
};

// The pages as a PDF written into `out` (open for writing) as they come: A4
// with margins that most printers can print, text as text with its fonts
// embedded. `out` must outlive the writer; Qt neither opens nor closes it.
class SheetPdfWriter {
public:
    SheetPdfWriter(QIODevice& out, const QString& title);
    ~SheetPdfWriter();
    SheetPdfWriter(const SheetPdfWriter&) = delete;
    SheetPdfWriter& operator=(const SheetPdfWriter&) = delete;

    [[nodiscard]] bool addPage(QWidget* area);
    // Writes the fonts and the index; false when no page was added or one failed.
    [[nodiscard]] bool finish();

private:
    std::unique_ptr<QPdfWriter> writer_;
    SheetPages pages_;
};

// The same PDF in memory. Empty for no areas.
[[nodiscard]] QByteArray sheetPdf(const QList<QWidget*>& areas, const QString& title);

} // namespace sheet
