/*
 * Draws the experience table from rules::experienceTable into an image of fixed size. The image
 * starts black and every cell is filled grey on top of it, so the gaps left between cells become
 * the frame and grid lines. TablePainter holds the painter, font and digit height that every cell
 * shares. The header is laid first, then one row per level, with left and top advanced by the same
 * widths and heights the totals add up.
 */
#include "tools/experience_table_picture.h"

#include "rules/experience.h"
#include "tools/classic_look.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <numeric>
#include <string_view>
#include <tuple>

namespace tools {

namespace {

// Columns in the rules' order of professions, one row per level.
constexpr const auto& professions = rules::experienceTable;
// The level count comes from each row's levels array, and rowHeights must hold exactly that many
// entries.
constexpr int levels = int(std::tuple_size_v<decltype(rules::ExperienceRow::levels)>);

// Pixel geometry: line widths and cell sizes, left to right and top to bottom.
constexpr int outerFrame = 2, bottomFrame = 1;
constexpr int levelWidth = 38, professionLine = 2, experienceWidth = 47, innerLine = 1, priceWidth = 30;
constexpr int namesHeight = 15, namesLine = 1, headingHeight = 14, headerLine = 2, rowLine = 1;
constexpr std::array<int, levels> rowHeights = {15, 15, 16, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16, 15, 15, 15, 15, 14};

// Each profession takes 2 + 47 + 1 + 30 = 80 pixels, so the width is 2 + 38 + 5 * 80 + 2 = 442.
constexpr int professionWidth = professionLine + experienceWidth + innerLine + priceWidth;
constexpr int pictureWidth = outerFrame + levelWidth + int(professions.size()) * professionWidth + outerFrame;
// The header is 2 + 15 + 1 + 14 + 2 = 34, and the height is 34 + 271 of rows + 17 row lines + 1 =
// 323.
constexpr int headerHeight = outerFrame + namesHeight + namesLine + headingHeight + headerLine;
constexpr int pictureHeight =
    headerHeight + std::accumulate(rowHeights.begin(), rowHeights.end(), 0) + (levels - 1) * rowLine + bottomFrame;
static_assert(pictureWidth == 442 && pictureHeight == 323);

// The face whose digits are `digitHeight` pixels tall.
QFont tableFont()
{
    constexpr int digitHeight = 9;
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    // Grey and black only: smoothed edges would add every shade between.
    font.setStyleStrategy(QFont::NoAntialias);
    // Tries sizes upward until the digits stand at least 9 pixels tall; if none does, size 20 is
    // kept.
    for (int pixels = 6; pixels <= 20; ++pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).tightBoundingRect("0123456789").height() >= digitHeight)
            return font;
    }
    return font;
}

class TablePainter {
public:
    // The digit height is measured only after the font is set, so it matches the font the cells
    // are drawn in.
    explicit TablePainter(QImage& image) : painter_(&image), digits_(0)
    {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setFont(tableFont());
        painter_.setPen(Qt::black);
        digits_ = QFontMetrics(painter_.font()).tightBoundingRect("0123456789").height();
    }

    // A grey cell with its text centred; the text's digits sit in the middle.
    void cell(QRect box, const QString& caption)
    {
        painter_.fillRect(box, classicGrey);
        const QFontMetrics metrics(painter_.font());
        // The + 1 rounds up: a 10-pixel caption in a 47-pixel cell starts (37 + 1) / 2 = 19 pixels
        // in.
        const int x = box.left() + (box.width() - metrics.horizontalAdvance(caption) + 1) / 2;
        // Centres the digits rather than the whole font: a 15-pixel row with 9-pixel digits gets
        // its baseline 3 + 9 = 12 pixels down.
        const int baseline = box.top() + (box.height() - digits_) / 2 + digits_;
        painter_.drawText(x, baseline, caption);
    }

private:
    QPainter painter_;
    int digits_;
};

} // namespace

QImage experienceTablePicture(qreal ratio)
{
    // Everything that is no cell is a line: start black and lay the cells in.
    QImage image(QSize(pictureWidth, pictureHeight) * ratio, QImage::Format_RGB32);
    // With the ratio set, all drawing below stays in logical pixels.
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    TablePainter table(image);

    const int namesTop = outerFrame;
    const int headingTop = namesTop + namesHeight + namesLine;
    const int levelLeft = outerFrame;
    // This cell spans both header rows and the line between them, 15 + 1 + 14 = 30 pixels.
    table.cell(QRect(levelLeft, namesTop, levelWidth, headingTop + headingHeight - namesTop), QString());
    table.cell(QRect(levelLeft, headingTop, levelWidth, headingHeight), QStringLiteral("úroveň"));

    int left = levelLeft + levelWidth;
    for (const rules::ExperienceRow& profession : professions) {
        const int experienceLeft = left + professionLine;
        const int priceLeft = experienceLeft + experienceWidth + innerLine;
        table.cell(QRect(experienceLeft, namesTop, experienceWidth + innerLine + priceWidth, namesHeight),
                   QString::fromUtf8(profession.key).toLower());
        table.cell(QRect(experienceLeft, headingTop, experienceWidth, headingHeight), QStringLiteral("zkuš."));
        table.cell(QRect(priceLeft, headingTop, priceWidth, headingHeight), QStringLiteral("cena"));
        left += professionWidth;
    }

    int top = headerHeight;
    for (int level = 0; level < levels; ++level) {
        const int height = rowHeights[level];
        table.cell(QRect(levelLeft, top, levelWidth, height), QString::number(level + 1));
        left = levelLeft + levelWidth;
        for (const rules::ExperienceRow& profession : professions) {
            const rules::ExperienceStep& step = profession.levels[std::size_t(level)];
            const int experienceLeft = left + professionLine;
            const int priceLeft = experienceLeft + experienceWidth + innerLine;
            table.cell(QRect(experienceLeft, top, experienceWidth, height), QString::number(step.experience));
            table.cell(QRect(priceLeft, top, priceWidth, height), QString::number(step.price));
            left += professionWidth;
        }
        top += height + rowLine;
    }
    return image;
}

} // namespace tools
