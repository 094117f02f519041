#include "cli/pdf_pages.h"

#include "ui/sheet_page.h"
#include "ui/sheet_window.h"

#include <QList>

#include <memory>

namespace cli {

QByteArray pdfPages(const std::vector<rules::Postava>& characters)
{
    std::vector<std::unique_ptr<ui::SheetWindow>> sheets;
    QList<QWidget*> areas;
    for (const rules::Postava& postava : characters) {
        sheets.push_back(std::make_unique<ui::SheetWindow>());
        sheets.back()->showPostava(postava);
        areas.append(sheets.back()->clientArea());
    }
    return ui::sheetPdf(areas, QStringLiteral("Vaše postava"));
}

} // namespace cli
