// At two device pixels to the logical one every window keeps its layout,
// doubles its pixels and draws them itself: text, lines and pictures at the
// screen's resolution, not scaled up from a picture at one.
#include "app/fonts.h"
#include "forest/forest_scene.h"
#include "tests/app/program_windows.h"
#include "tools/experience_table_picture.h"
#include "tools/main_window_picture.h"
#include "ui/main_window.h"
#include "ui/sheet_window.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr qreal ratio = 2;

QImage device(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels of `sharp` that neither a blocky nor a smooth enlargement of
// `coarse` comes near: detail that only drawing at the higher resolution gives.
int detailBeyondEnlargement(const QImage& sharp, const QImage& coarse)
{
    int fewest = std::numeric_limits<int>::max();
    for (Qt::TransformationMode mode : {Qt::FastTransformation, Qt::SmoothTransformation}) {
        const QImage enlarged =
            coarse.scaled(sharp.size(), Qt::IgnoreAspectRatio, mode).convertToFormat(QImage::Format_RGB32);
        int differing = 0;
        for (int y = 0; y < sharp.height(); ++y)
            for (int x = 0; x < sharp.width(); ++x)
                if (std::abs(qGray(sharp.pixel(x, y)) - qGray(enlarged.pixel(x, y))) > 32)
                    ++differing;
        fewest = std::min(fewest, differing);
    }
    return fewest;
}

int inkPixels(const QImage& image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    return ink;
}

// A one-pixel line, horizontal at logical row `at` from `from` to `to`
// (or vertical at that column), as device pixels: exactly `ratio` rows of
// pure black, and on either side nothing but black or the background.
void checkCrispLine(const QImage& image, Qt::Orientation orientation, int at, int from, int to, QRgb background)
{
    const auto pixel = [&](int along, int across) {
        return orientation == Qt::Horizontal ? image.pixel(along, across) : image.pixel(across, along);
    };
    const int first = int(at * ratio), last = int((at + 1) * ratio) - 1;
    for (int along = int(from * ratio); along < int((to + 1) * ratio); ++along) {
        const QString where = QString("%1 line at %2, device pixel %3")
                                  .arg(orientation == Qt::Horizontal ? "horizontal" : "vertical")
                                  .arg(at)
                                  .arg(along);
        for (int across = first; across <= last; ++across)
            QVERIFY2(pixel(along, across) == qRgb(0, 0, 0), qPrintable(where));
        for (int across : {first - 1, last + 1}) {
            const QRgb beside = pixel(along, across);
            QVERIFY2(beside == background || beside == qRgb(0, 0, 0),
                     qPrintable(where + QString(": %1 beside it").arg(qGray(beside))));
        }
    }
}

} // namespace

class HighDpiTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qApp->devicePixelRatio() == ratio, "run with QT_SCALE_FACTOR=2");
        app::registerFontSubstitutes();
    }

    void windowsKeepLayoutAndDoublePixels_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("client"); // logical pixels, as at a ratio of 1
        QTest::newRow("main") << "Form1" << QSize(180, 181);
        QTest::newRow("sub-profession") << "Form4" << QSize(173, 118);
        QTest::newRow("confirmation") << "Form7" << QSize(180, 70);
        QTest::newRow("sheet") << "Form2" << QSize(758, 617);
        QTest::newRow("dice") << "Form9" << QSize(211, 130);
        QTest::newRow("monster") << "Form5" << QSize(172, 137);
        QTest::newRow("table") << "Form6" << QSize(440, 324);
        QTest::newRow("help") << "Form8" << QSize(634, 406);
        QTest::newRow("about") << "Form3" << QSize(301, 182);
    }

    void windowsKeepLayoutAndDoublePixels()
    {
        QFETCH(QString, form);
        QFETCH(QSize, client);
        ProgramWindows windows;
        QWidget* window = windows.open(form);
        QCOMPARE(window->devicePixelRatioF(), ratio);
        QWidget* area = window;
        if (auto* main = qobject_cast<ui::MainWindow*>(window))
            area = main->centralWidget();
        else if (auto* sheet = qobject_cast<ui::SheetWindow*>(window))
            area = sheet->clientArea();
        QCOMPARE(area->size(), client);

        const QPixmap shot = window->grab();
        QCOMPARE(shot.devicePixelRatio(), ratio);
        QCOMPARE(shot.size(), window->size() * ratio);
    }

    void picturesPaintedAtTheRatio_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QSize>("size");
        QTest::newRow("experience table") << "Form6" << QSize(442, 323);
        QTest::newRow("main window") << "Form8" << tools::MainWindowPicture::size;
    }

    // The picture keeps its place and logical size, with twice the pixels, and
    // shows more than the picture at a ratio of 1 enlarged would.
    void picturesPaintedAtTheRatio()
    {
        QFETCH(QString, form);
        QFETCH(QSize, size);
        ProgramWindows windows;
        auto* picture = child<QLabel>(windows.open(form), "Image1");
        QCOMPARE(picture->size(), size);
        const QPixmap pixmap = picture->pixmap();
        QCOMPARE(pixmap.devicePixelRatio(), ratio);
        QCOMPARE(pixmap.size(), size * ratio);
        QCOMPARE(pixmap.deviceIndependentSize(), QSizeF(size));

        const QImage coarse = form == "Form6" ? tools::experienceTablePicture(1) : tools::mainWindowPicture(1).image;
        QCOMPARE(coarse.size(), size);
        const int detail = detailBeyondEnlargement(device(pixmap), coarse);
        const int pixels = pixmap.width() * pixmap.height();
        QVERIFY2(detail > pixels / 100, qPrintable(QString("%1 of %2 pixels").arg(detail).arg(pixels)));
    }

    // What the main window shows of its background is the scene painted at the
    // ratio, pixel for pixel; a soft painting, but with sharper edges than
    // the scene at a ratio of 1 enlarged.
    void forestAtTheRatio()
    {
        const QImage scene = forest::forestSceneImage(ratio);
        QCOMPARE(scene.devicePixelRatio(), ratio);
        QCOMPARE(scene.size(), forest::forestSceneSize * ratio);
        const int detail = detailBeyondEnlargement(scene, forest::forestSceneImage(1));
        const int pixels = scene.width() * scene.height();
        QVERIFY2(detail > pixels / 2000, qPrintable(QString("%1 of %2 pixels").arg(detail).arg(pixels)));

        ProgramWindows windows;
        auto* main = static_cast<ui::MainWindow*>(windows.open("Form1"));
        QWidget* picture = child(main, "Image1");
        // A corner of the client area where no control lies over the picture.
        const QRect corner(0, 145, 40, 36);
        const QImage shown = device(main->centralWidget()->grab(corner));
        const QPoint inScene = (corner.topLeft() - picture->pos()) * ratio;
        QCOMPARE(shown, scene.copy(QRect(inScene, corner.size() * ratio)).convertToFormat(QImage::Format_RGB32));
    }

    void linesTwoDevicePixelsWide_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<int>("at");   // logical row, or column
        QTest::addColumn<int>("from"); // logical, along the line
        QTest::addColumn<int>("to");
        QTest::addColumn<QColor>("background");
        const QColor grey(192, 192, 192);
        // The experience table: under level 1, and between the first
        // profession's two columns.
        QTest::newRow("table row") << "Form6" << Qt::Horizontal << 49 << 0 << 439 << grey;
        QTest::newRow("table column") << "Form6" << Qt::Vertical << 89 << 18 << 322 << grey;
        // The sheet's melee table: its top edge and its right edge.
        QTest::newRow("sheet row") << "Form2" << Qt::Horizontal << 424 << 24 << 360 << QColor(Qt::white);
        QTest::newRow("sheet column") << "Form2" << Qt::Vertical << 360 << 424 << 544 << QColor(Qt::white);
    }

    void linesTwoDevicePixelsWide()
    {
        QFETCH(QString, form);
        QFETCH(Qt::Orientation, orientation);
        QFETCH(int, at);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QColor, background);
        ProgramWindows windows;
        QWidget* window = windows.open(form);
        if (auto* sheet = qobject_cast<ui::SheetWindow*>(window))
            window = sheet->clientArea(); // below the menu bar
        checkCrispLine(device(window->grab()), orientation, at, from, to, background.rgb());
    }

    // clang-format off
    void textDrawnAtTheRatio_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("label");
        QTest::newRow("sheet heading") << "Form2" << "Label6";
        QTest::newRow("sheet caption") << "Form2" << "Label22";
        QTest::newRow("help note") << "Form8" << "Label8";
        QTest::newRow("about") << "Form3" << "Label2";
    }
    // clang-format on

    // The label as shown against the same label drawn at a ratio of 1 and
    // enlarged: glyph edges that the enlargement cannot have.
    void textDrawnAtTheRatio()
    {
        QFETCH(QString, form);
        QFETCH(QString, label);
        ProgramWindows windows;
        auto* caption = child<QLabel>(windows.open(form), qPrintable(label));
        const QImage sharp = device(caption->grab());
        QCOMPARE(sharp.size(), caption->size() * ratio);

        QImage coarse(caption->size(), QImage::Format_RGB32);
        coarse.setDevicePixelRatio(1);
        coarse.fill(caption->palette().color(caption->backgroundRole()));
        caption->render(&coarse);
        const int ink = inkPixels(sharp);
        QVERIFY(ink > 0);
        const int detail = detailBeyondEnlargement(sharp, coarse);
        QVERIFY2(detail > ink / 4, qPrintable(QString("%1 of %2 ink pixels").arg(detail).arg(ink)));
    }

    void captionsFitTheirLabels_data()
    {
        QTest::addColumn<QString>("form");
        for (const QString& form : ProgramWindows::forms())
            QTest::newRow(qPrintable(form)) << form;
    }

    // Text measured at this ratio may run wider than at 1: a one-line
    // caption must still fit its label.
    void captionsFitTheirLabels()
    {
        QFETCH(QString, form);
        ProgramWindows windows;
        QWidget* window = windows.open(form);
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->wordWrap() || label->text().isEmpty() || label->window() != window)
                continue;
            const qreal needed = QFontMetricsF(label->font()).horizontalAdvance(label->text());
            QVERIFY2(needed <= label->contentsRect().width(), qPrintable(QString("%1 \"%2\": %3 wide in %4")
                                                                             .arg(label->objectName(), label->text())
                                                                             .arg(needed)
                                                                             .arg(label->contentsRect().width())));
        }
    }
};

QTEST_MAIN(HighDpiTest)
#include "tst_high_dpi.moc"
