#pragma once

// The sheet's printed page: what "&Tisk" sends and a saved PDF holds.

#include <QByteArray>
#include <QList>
#include <QString>

class QPagedPaintDevice;
class QWidget;

namespace ui {

// Each area as displayed, on a page of its own, at its size on a 96 dpi
// screen: shrunk only when the printable area is smaller, turned when that
// shrinks it less. The page shows no focus frame, caret or selection; the
// user keeps them. False when the device cannot be painted on.
bool paintSheetPages(QPagedPaintDevice& device, const QList<QWidget*>& areas);

// The same pages as a PDF: A4 with margins that most printers can print,
// text as text with its fonts embedded. Empty for no areas.
QByteArray sheetPdf(const QList<QWidget*>& areas, const QString& title);

} // namespace ui
