#include "tools/experience_table_picture.h"

#include "ui/form_kit.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>
#include <numeric>
#include <string_view>

namespace tools {

namespace {

constexpr std::array<std::string_view, 5> professions = {"alchymista", "hraničář", "kouzelník", "válečník", "zloděj"};

// Per level: experience and price for each profession in the order above.
constexpr int levels = 18;
constexpr std::array<std::array<int, 10>, levels> experience = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {575, 2, 525, 2, 610, 2, 450, 2, 325, 2},
    {1150, 4, 1050, 4, 1250, 4, 900, 4, 730, 4},
    {2300, 8, 2075, 8, 2575, 8, 1825, 8, 1575, 8},
    {4650, 13, 4125, 13, 5250, 13, 3675, 13, 3450, 12},
    {9325, 19, 8225, 19, 10750, 19, 7400, 19, 7450, 18},
    {18700, 26, 16350, 26, 22000, 27, 15000, 26, 16150, 25},
    {37500, 35, 32500, 34, 45000, 35, 30000, 34, 35000, 32},
    {62500, 44, 57500, 44, 70000, 45, 55000, 43, 60000, 41},
    {87500, 55, 82500, 54, 95000, 55, 80000, 53, 85000, 51},
    {112500, 67, 107500, 66, 120000, 67, 105000, 64, 110000, 61},
    {137500, 79, 132500, 78, 145000, 80, 130000, 77, 135000, 73},
    {162500, 94, 157500, 92, 170000, 94, 155000, 90, 160000, 86},
    {187500, 109, 182500, 107, 195000, 110, 180000, 105, 185000, 99},
    {212500, 125, 207500, 123, 220000, 126, 205000, 120, 210000, 114},
    {237500, 142, 232500, 140, 245000, 144, 230000, 137, 235000, 130},
    {262500, 161, 257500, 159, 270000, 162, 255000, 155, 260000, 147},
    {287500, 181, 282500, 178, 295000, 182, 280000, 173, 285000, 164},
}};

// Pixel geometry: line widths and cell sizes, left to right and top to bottom.
constexpr int outerFrame = 2, bottomFrame = 1;
constexpr int levelWidth = 38, professionLine = 2, experienceWidth = 47, innerLine = 1, priceWidth = 30;
constexpr int namesHeight = 15, namesLine = 1, headingHeight = 14, headerLine = 2, rowLine = 1;
constexpr std::array<int, levels> rowHeights = {15, 15, 16, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16, 15, 15, 15, 15, 14};

constexpr int professionWidth = professionLine + experienceWidth + innerLine + priceWidth;
constexpr int pictureWidth = outerFrame + levelWidth + int(professions.size()) * professionWidth + outerFrame;
constexpr int headerHeight = outerFrame + namesHeight + namesLine + headingHeight + headerLine;
constexpr int pictureHeight = headerHeight + std::accumulate(rowHeights.begin(), rowHeights.end(), 0)
                              + (levels - 1) * rowLine + bottomFrame;
static_assert(pictureWidth == 442 && pictureHeight == 323);

const QColor cellGrey(192, 192, 192);

// The face whose digits are `digitHeight` pixels tall.
QFont tableFont()
{
    constexpr int digitHeight = 9;
    QFont font("MS Sans Serif");
    font.setStyleHint(QFont::SansSerif);
    for (int pixels = 6; pixels <= 20; ++pixels) {
        font.setPixelSize(pixels);
        if (QFontMetrics(font).tightBoundingRect("0123456789").height() >= digitHeight)
            return font;
    }
    return font;
}

class TablePainter {
public:
    explicit TablePainter(QImage& image) : painter_(&image), digits_(0)
    {
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setFont(tableFont());
        painter_.setPen(Qt::black);
        digits_ = QFontMetrics(painter_.font()).tightBoundingRect("0123456789").height();
    }

    // A grey cell with its text centred; the text's digits sit in the middle.
    void cell(QRect box, std::string_view text)
    {
        painter_.fillRect(box, cellGrey);
        const QString caption = ui::toQString(text);
        const QFontMetrics metrics(painter_.font());
        const int x = box.left() + (box.width() - metrics.horizontalAdvance(caption) + 1) / 2;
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
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::black);
    TablePainter table(image);

    const int namesTop = outerFrame;
    const int headingTop = namesTop + namesHeight + namesLine;
    const int levelLeft = outerFrame;
    table.cell(QRect(levelLeft, namesTop, levelWidth, headingTop + headingHeight - namesTop), "");
    table.cell(QRect(levelLeft, headingTop, levelWidth, headingHeight), "úroveň");

    int left = levelLeft + levelWidth;
    for (std::string_view profession : professions) {
        const int experienceLeft = left + professionLine;
        const int priceLeft = experienceLeft + experienceWidth + innerLine;
        table.cell(QRect(experienceLeft, namesTop, experienceWidth + innerLine + priceWidth, namesHeight), profession);
        table.cell(QRect(experienceLeft, headingTop, experienceWidth, headingHeight), "zkuš.");
        table.cell(QRect(priceLeft, headingTop, priceWidth, headingHeight), "cena");
        left += professionWidth;
    }

    int top = headerHeight;
    for (int level = 0; level < levels; ++level) {
        const int height = rowHeights[level];
        table.cell(QRect(levelLeft, top, levelWidth, height), std::to_string(level + 1));
        left = levelLeft + levelWidth;
        for (std::size_t p = 0; p < professions.size(); ++p) {
            const int experienceLeft = left + professionLine;
            const int priceLeft = experienceLeft + experienceWidth + innerLine;
            table.cell(QRect(experienceLeft, top, experienceWidth, height), std::to_string(experience[level][2 * p]));
            table.cell(QRect(priceLeft, top, priceWidth, height), std::to_string(experience[level][2 * p + 1]));
            left += professionWidth;
        }
        top += height + rowLine;
    }
    return image;
}

} // namespace tools
