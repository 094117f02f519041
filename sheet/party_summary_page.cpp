/*
 * Renders a party's summary into an in-memory PDF. character::partySummaryPages supplies the text:
 * each inner list is one page, whose first line is drawn bold. The lines go top down at the font's
 * line spacing on A4 inside 15 mm margins. If the painter cannot begin, a page cannot be added or
 * painting cannot finish, the result is an empty array.
 */
#include "sheet/party_summary_page.h"

#include "character/party_summary.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace sheet {

namespace {

constexpr qreal marginMm = 15;
constexpr qreal pointSize = 9;

} // namespace

QByteArray partySummaryPdf(const character::Party& party)
{
    const std::vector<std::vector<std::string>> pages = character::partySummaryPages(party);
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(party.name.empty() ? QStringLiteral("Družina") : QString::fromStdString(party.name));
        writer.setCreator(QStringLiteral("Tolem"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter));
        QPainter painter;
        if (!painter.begin(&writer))
            return {};
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::Monospace);
        font.setPointSizeF(pointSize);
        painter.setFont(font);
        // Measured on the writer, so ascent and line spacing are in the PDF's own units, not a
        // screen's.
        const QFontMetricsF metrics(font, &writer);
        for (std::size_t page = 0; page < pages.size(); ++page) {
            if (page > 0 && !writer.newPage())
                return {};
            // drawText places text on its baseline, so starting at the ascent puts the top of the
            // first line at the margin.
            qreal y = metrics.ascent();
            for (std::size_t i = 0; i < pages[page].size(); ++i) {
                QFont lineFont = font;
                lineFont.setBold(i == 0); // the party's name heads each page
                painter.setFont(lineFont);
                painter.drawText(QPointF(0, y), QString::fromStdString(pages[page][i]));
                y += metrics.lineSpacing();
            }
        }
        if (!painter.end())
            return {};
    }
    return pdf;
}

} // namespace sheet
