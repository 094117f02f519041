// The experience table picture and the help window with its picture of the main window.
#include "app/fonts.h"
#include "formkit/form_kit.h"
#include "tests/support/find_child.h"
#include "tools/experience_table_picture.h"
#include "tools/experience_table_window.h"
#include "tools/help_window.h"
#include "tools/main_window_picture.h"
#include "ui/main_window.h"

#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTextLayout>

#include <set>

namespace {

const QColor grey(192, 192, 192);

// The table's geometry, counted out from its description.
struct Band {
    int start, size;
};

struct TableGrid {
    std::vector<Band> columns; // cells, left to right; the level column first
    std::vector<Band> rows;    // the 18 level rows
    std::set<int> fullLines;   // pixel columns that are black from top to bottom
    std::set<int> innerLines;  // black below the name row only
    std::set<int> headerLines; // pixel rows black across the whole width
    std::set<int> rowLines;    // pixel rows black across the whole width
    int nameLine = 0;          // black under the names only
};

TableGrid tableGrid()
{
    TableGrid grid;
    int x = 0;
    auto line = [&](std::set<int>& into, int width) {
        for (int i = 0; i < width; ++i)
            into.insert(x++);
    };
    auto cell = [&](int width) {
        grid.columns.push_back({x, width});
        x += width;
    };
    line(grid.fullLines, 2);
    cell(38);
    for (int p = 0; p < 5; ++p) {
        line(grid.fullLines, 2);
        cell(47);
        line(grid.innerLines, 1);
        cell(30);
    }
    line(grid.fullLines, 2);

    grid.headerLines = {0, 1, 32, 33};
    grid.nameLine = 17;
    int y = 34;
    for (int level = 1; level <= 18; ++level) {
        const int height = level == 3 || level == 13 ? 16 : level == 18 ? 14 : 15;
        grid.rows.push_back({y, height});
        y += height;
        grid.rowLines.insert(y++);
    }
    return grid;
}

bool isBlack(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == QColor(Qt::black);
}

// Pixels of text inside a box: everything that is not cell grey.
QRect inkIn(const QImage& image, QRect box)
{
    QRect ink;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.pixelColor(x, y) != grey)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

class ToolPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::registerFontSubstitutes(); }

    void tableLines()
    {
        const QImage image = tools::experienceTablePicture();
        QCOMPARE(image.size(), QSize(442, 323));
        const TableGrid grid = tableGrid();
        QCOMPARE(grid.columns.size(), 11u);
        QCOMPARE(grid.rowLines.size(), 18u);
        QCOMPARE(*grid.rowLines.rbegin(), 322); // the bottom frame closes the picture

        for (int x : grid.fullLines)
            for (int y = 0; y < image.height(); ++y)
                QVERIFY2(isBlack(image, x, y), qPrintable(QString("column %1, row %2").arg(x).arg(y)));
        for (int x : grid.innerLines) {
            for (int y = 18; y < image.height(); ++y)
                QVERIFY2(isBlack(image, x, y), qPrintable(QString("column %1, row %2").arg(x).arg(y)));
            QCOMPARE(image.pixelColor(x, 2), grey); // the name runs over both columns
        }
        std::set<int> fullRows = grid.headerLines;
        fullRows.insert(grid.rowLines.begin(), grid.rowLines.end());
        for (int y : fullRows)
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(isBlack(image, x, y), qPrintable(QString("column %1, row %2").arg(x).arg(y)));
        // The name line stops at the level column, whose header spans both rows.
        for (int x = 2; x < 40; ++x)
            QCOMPARE(image.pixelColor(x, grid.nameLine), grey);
        for (int x = 40; x < image.width(); ++x)
            QVERIFY(isBlack(image, x, grid.nameLine));
    }

    // Every cell is grey at its corners and holds one centred text; the
    // numbers' digits are 9 pixels high and centred in their rows.
    void tableCells()
    {
        const QImage image = tools::experienceTablePicture();
        const TableGrid grid = tableGrid();
        std::vector<QRect> cells;
        for (Band row : grid.rows)
            for (Band column : grid.columns)
                cells.push_back(QRect(column.start, row.start, column.size, row.size));
        for (const QRect& cell : cells) {
            const QString where = QString("cell at %1, %2").arg(cell.x()).arg(cell.y());
            for (QPoint corner : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
                QVERIFY2(image.pixelColor(corner) == grey, qPrintable(where));
            const QRect ink = inkIn(image, cell);
            QVERIFY2(!ink.isEmpty(), qPrintable(where));
            QVERIFY2(ink.height() == 9, qPrintable(where + QString(": digits %1 high").arg(ink.height())));
            QVERIFY2(std::abs((ink.top() - cell.top()) - (cell.bottom() - ink.bottom())) <= 1, qPrintable(where));
            QVERIFY2(std::abs((ink.left() - cell.left()) - (cell.right() - ink.right())) <= 2, qPrintable(where));
        }
        // The header: the level cell spans both rows and is written in its lower half.
        const QRect levelHeader(2, 2, 38, 30);
        const QRect levelInk = inkIn(image, levelHeader);
        QVERIFY(levelInk.top() >= 18);
        QCOMPARE(image.pixelColor(levelHeader.topLeft()), grey);
        for (int p = 0; p < 5; ++p) {
            const int left = grid.columns[1 + 2 * p].start;
            const QRect name(left, 2, 78, 15);
            const QRect nameInk = inkIn(image, name);
            QVERIFY(!nameInk.isEmpty());
            QVERIFY(std::abs((nameInk.left() - name.left()) - (name.right() - nameInk.right())) <= 2);
            for (const QRect heading : {QRect(left, 18, 47, 14), QRect(left + 48, 18, 30, 14)}) {
                QVERIFY(!inkIn(image, heading).isEmpty());
                QCOMPARE(image.pixelColor(heading.topLeft()), grey);
                QCOMPARE(image.pixelColor(heading.bottomRight()), grey);
            }
        }
    }

    // Text without anti-aliasing: no shade between the grey and the black.
    void tableHoldsTwoColours_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("96 dpi") << 1.0;
        QTest::newRow("pixel ratio 2") << 2.0;
    }

    void tableHoldsTwoColours()
    {
        QFETCH(qreal, ratio);
        const QImage image = tools::experienceTablePicture(ratio);
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours == (std::set<QRgb>{grey.rgb(), QColor(Qt::black).rgb()}),
                 qPrintable(QString("%1 colours").arg(colours.size())));
    }

    void tableWindowCutsOffTwoColumns()
    {
        tools::ExperienceTableWindow window;
        QCOMPARE(window.objectName(), "Form6");
        QCOMPARE(window.windowTitle(), "Tabulka");
        QCOMPARE(window.size(), QSize(440, 324));
        auto* image = child<QLabel>(&window, "Image1");
        QCOMPARE(image->geometry(), QRect(0, 0, 442, 323));
        QCOMPARE(image->pixmap().toImage(), tools::experienceTablePicture().convertToFormat(QImage::Format_RGB32));
    }

    // clang-format off
    void helpCaptionsBreak_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("secondLine");
        QTest::newRow("profession") << "Label6" << "hrdiny";
        QTest::newRow("generate") << "Label2" << "postavy";
    }
    // clang-format on

    // The label's own text, laid out at its width, breaks before the last word
    // and both lines fit the box.
    void helpCaptionsBreak()
    {
        QFETCH(QString, label);
        QFETCH(QString, secondLine);
        tools::HelpWindow window;
        auto* caption = child<QLabel>(&window, qPrintable(label));
        QVERIFY(caption->wordWrap());
        const QString text = caption->text();
        QVERIFY(text.contains("     " + secondLine));

        QTextLayout layout(text, caption->font());
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        qreal height = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(caption->contentsRect().width());
            height += line.height();
        }
        layout.endLayout();
        QCOMPARE(layout.lineCount(), 2);
        QCOMPARE(text.mid(layout.lineAt(1).textStart()), secondLine);
        QVERIFY(height <= caption->height() + 1);
        QCOMPARE(caption->heightForWidth(caption->width()), qCeil(height));
    }

    // clang-format off
    void helpArrowsPointAtTheirItems_data()
    {
        QTest::addColumn<int>("shaft");     // number of the arrow's first line
        QTest::addColumn<QString>("item");  // control of the main window, or "menu"
        QTest::addColumn<bool>("fromRight");
        QTest::newRow("1 level") << 1 << "Combo3" << true;
        QTest::newRow("2 Generuj") << 4 << "Command1" << false;
        QTest::newRow("3 menu") << 7 << "menu" << false;
        QTest::newRow("4 O Programu") << 10 << "Command2" << true;
        QTest::newRow("5 race") << 13 << "Combo1" << false;
        QTest::newRow("6 profession") << 16 << "Combo2" << false;
    }
    // clang-format on

    void helpArrowsPointAtTheirItems()
    {
        QFETCH(int, shaft);
        QFETCH(QString, item);
        QFETCH(bool, fromRight);
        tools::HelpWindow window;
        auto line = [&](int n) { return child<formkit::LineControl>(&window, qPrintable(QString("Line%1").arg(n))); };

        // Shaft towards the tip, two strokes back from it, 16 px along and 8 px off.
        const QPoint tip = line(shaft)->to();
        QCOMPARE(line(shaft)->from().y(), tip.y());
        QCOMPARE(line(shaft)->from().x() > tip.x(), fromRight);
        const int back = fromRight ? 16 : -16;
        QCOMPARE(line(shaft + 1)->from(), tip);
        QCOMPARE(line(shaft + 2)->from(), tip);
        QCOMPARE(line(shaft + 1)->to(), tip + QPoint(back, -8));
        QCOMPARE(line(shaft + 2)->to(), tip + QPoint(back, 8));

        // Where the item is in the picture, from a main window of our own.
        auto* image = child<QLabel>(&window, "Image1");
        QCOMPARE(image->geometry(), QRect(200, 88, 188, 227));
        ui::MainWindow mainWindow;
        const tools::MainWindowPicture picture = tools::pictureOfWindow(mainWindow);
        QCOMPARE(image->pixmap().toImage(), picture.image);
        const QPoint inPicture = tip - image->pos();
        if (item == "menu") {
            auto* menuBar = child<QMenuBar>(&mainWindow);
            QCOMPARE(menuBar->actions().first()->text(), "&Nástroje");
            QVERIFY(menuBar->actionGeometry(menuBar->actions().first()).left() < 10);
            QVERIFY(inPicture.y() > picture.menuBar.top() && inPicture.y() < picture.menuBar.bottom());
            QVERIFY(inPicture.x() < 0 && inPicture.x() > -16);
            return;
        }
        const QMap<QString, QRect> boxes = [&] {
            QMap<QString, QRect> map;
            for (const char* name : {"Text1", "Combo1", "Combo3", "Combo2", "Command1", "Command2", "Command3"}) {
                QWidget* control = child(&mainWindow, name);
                const QRect inWindow(control->mapTo(&mainWindow, QPoint()), control->size());
                map.insert(name, picture.windowToPicture.mapRect(inWindow));
            }
            return map;
        }();
        const QRect target = boxes[item];
        QVERIFY(QRect(QPoint(), picture.image.size()).contains(target));
        QVERIFY2(
            inPicture.y() > target.top() && inPicture.y() < target.bottom(),
            qPrintable(
                QString("tip at %1, item from %2 to %3").arg(inPicture.y()).arg(target.top()).arg(target.bottom())));
        const int gap = fromRight ? inPicture.x() - target.right() : target.left() - inPicture.x();
        QVERIFY2(gap > 0 && gap <= 16, qPrintable(QString("gap %1").arg(gap)));
        // No other box lies between the tip and the item, or level with the tip on its side.
        for (auto [name, box] : boxes.asKeyValueRange()) {
            if (name == item || inPicture.y() < box.top() || inPicture.y() > box.bottom())
                continue;
            QVERIFY2(fromRight ? box.right() < target.left() : box.left() > target.right(), qPrintable(name));
        }
    }

    // The client area is the fresh main window pixel for pixel; the frame and
    // title bar fill the rest.
    void pictureShowsAFreshMainWindow()
    {
        const tools::MainWindowPicture picture = tools::mainWindowPicture();
        QCOMPARE(picture.image.size(), QSize(188, 227));

        ui::MainWindow fresh;
        fresh.setAttribute(Qt::WA_DontShowOnScreen);
        fresh.show();
        const QImage shot = fresh.grab().toImage();
        const int menuHeight = fresh.menuBar()->height();
        const QRect client(0, menuHeight, fresh.width(), fresh.height() - menuHeight);
        QCOMPARE(client.size(), QSize(180, 181));
        const QRect inPicture = picture.windowToPicture.mapRect(client);
        QCOMPARE(inPicture.size(), client.size());
        QCOMPARE(picture.image.copy(inPicture), shot.copy(client).convertToFormat(QImage::Format_RGB32));
        QVERIFY(picture.menuBar.bottom() < inPicture.top());
        QVERIFY(picture.menuBar.top() > 15); // room for the title bar
        QVERIFY(inPicture.bottom() < 227 - 1 && inPicture.left() > 0 && inPicture.right() < 188 - 1);
    }
};

QTEST_MAIN(ToolPicturesTest)
#include "tst_tool_pictures.moc"
