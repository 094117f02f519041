#include "app/fonts.h"
#include "rules/postava.h"
#include "tests/support/postava_compare.h"
#include "ui/form_kit.h"
#include "ui/sheet_window.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace {

enum class Face { LucidaConsole, SansSerifSmall, WindowFont };

QLineEdit* boxOf(const ui::SheetWindow& sheet, int number)
{
    return sheet.findChild<QLineEdit*>(QStringLiteral("Text%1").arg(number));
}

QAction* action(const ui::SheetWindow& sheet, const char* name)
{
    return sheet.findChild<QAction*>(QLatin1String(name));
}

QStringList boxTexts(const ui::SheetWindow& sheet)
{
    QStringList texts;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        texts << boxOf(sheet, n)->text();
    return texts;
}

// A sixth-level character with every field written.
rules::Postava fullRecord()
{
    return postavaWith({{1, "Ďobřinka Žlutá"}, {2, "Kouzelník"}, {3, "Čaroděj"}, {4, "24"}, {5, "31"},
        {6, "9"}, {7, "-1"}, {8, "12"}, {9, "0"}, {10, "14"}, {11, "+1"}, {12, "Kudůk"}, {13, "IIIIII"},
        {14, "17"}, {15, "+3"}, {16, "11"}, {17, "0"}, {18, "13"}, {19, "+1"}, {20, "A"}, {21, "109"},
        {22, "47"}, {23, "10 750"}, {24, "83"}, {25, "240"}, {26, "2"}, {27, "13"}, {28, "+1"}, {29, "10"},
        {30, "0"}, {31, "7"}, {32, "-2"}, {33, "+2"}, {34, "41"}, {35, "+1"}, {36, "30"}});
}

} // namespace

Q_DECLARE_METATYPE(Face)

class SheetWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { app::registerFontSubstitutes(); }

    void windowIsAFixedSheetBelowItsMenuBar()
    {
        ui::SheetWindow sheet;
        QCOMPARE(sheet.objectName(), QStringLiteral("Form2"));
        QCOMPARE(sheet.windowTitle(), QStringLiteral("Vaše postava"));
        QVERIFY(sheet.isWindow());
        QVERIFY(!sheet.isVisible());
        const Qt::WindowFlags flags = sheet.windowFlags();
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(!(flags & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                           | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(sheet.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(sheet.font().pointSizeF(), 9.75);
        QVERIFY(sheet.font().bold());

        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto* bar = sheet.findChild<QMenuBar*>();
        QVERIFY(bar);
        QVERIFY(bar->height() > 0);
        QWidget* client = sheet.clientArea();
        QCOMPARE(client->size(), QSize(758, 617));
        QCOMPARE(client->geometry().top(), bar->geometry().bottom() + 1);
        QCOMPARE(sheet.size(), QSize(758, bar->height() + 617));
        QCOMPARE(sheet.minimumSize(), sheet.size());
        QCOMPARE(sheet.maximumSize(), sheet.size());

        // White corners: nothing else lies there.
        const QImage image = client->grab().toImage();
        for (const QPoint corner : {QPoint(1, 1), QPoint(756, 1), QPoint(1, 615), QPoint(756, 615)})
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
    }

    void menuBarHoldsTwoCommands()
    {
        ui::SheetWindow sheet;
        const auto* bar = sheet.findChild<QMenuBar*>();
        QVERIFY(bar);
        const QList<QAction*> actions = bar->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->objectName(), QStringLiteral("mnuTisk"));
        QCOMPARE(actions[0]->text(), QStringLiteral("&Tisk"));
        QCOMPARE(actions[1]->objectName(), QStringLiteral("mnuZpet"));
        QCOMPARE(actions[1]->text(), QStringLiteral("&Zpět"));
        for (const QAction* command : actions)
            QVERIFY(!command->menu());
        QCOMPARE(QKeySequence::mnemonic(actions[0]->text()), QKeySequence(Qt::ALT | Qt::Key_T));
        QCOMPARE(QKeySequence::mnemonic(actions[1]->text()), QKeySequence(Qt::ALT | Qt::Key_Z));
    }

    void altZHidesTheSheet()
    {
        ui::SheetWindow sheet;
        sheet.present();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QTest::keyClick(&sheet, Qt::Key_Z, Qt::AltModifier);
        QTRY_VERIFY(!sheet.isVisible());
    }

    void boxes_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<bool>("centred");
        QTest::addColumn<double>("points");

        const struct {
            int left, top, width, height;
            bool centred;
            double points;
        } rows[] = {
            {2040, 240, 1455, 285, false, 8.25}, {2040, 600, 1455, 285, false, 8.25},
            {2040, 960, 1455, 285, false, 8.25}, {2040, 1560, 975, 285, false, 8.25},
            {2040, 1920, 975, 285, false, 8.25}, {2040, 2520, 375, 285, true, 8.25},
            {2520, 2520, 375, 285, true, 8.25}, {2040, 2880, 375, 285, true, 8.25},
            {2520, 2880, 375, 285, true, 8.25}, {2040, 3240, 375, 285, true, 8.25},
            {2520, 3240, 375, 285, true, 8.25}, {4920, 240, 1455, 285, false, 8.25},
            {4920, 600, 1455, 285, false, 8.25}, {5880, 2520, 375, 285, true, 8.25},
            {6360, 2520, 375, 285, true, 8.25}, {5880, 2880, 375, 285, true, 8.25},
            {6360, 2880, 375, 285, true, 8.25}, {5880, 3240, 375, 285, true, 8.25},
            {6360, 3240, 375, 285, true, 8.25}, {1920, 5040, 495, 285, true, 8.25},
            {4920, 5040, 495, 285, true, 8.25}, {8040, 5040, 495, 285, true, 8.25},
            {5880, 1560, 1215, 285, false, 8.25}, {5880, 1920, 495, 285, false, 8.25},
            {1920, 5400, 495, 285, true, 8.25}, {1200, 8280, 615, 375, true, 9.75},
            {5880, 3600, 375, 285, true, 8.25}, {6360, 3600, 375, 285, true, 8.25},
            {5880, 3960, 375, 285, true, 8.25}, {6360, 3960, 375, 285, true, 8.25},
            {5880, 4320, 375, 285, true, 8.25}, {6360, 4320, 375, 285, true, 8.25},
            {9120, 3240, 375, 330, true, 9.75}, {9120, 3600, 375, 330, true, 9.75},
            {9120, 4320, 375, 330, true, 9.75}, {9120, 4680, 375, 330, true, 9.75},
        };
        int number = 1;
        for (const auto& row : rows) {
            QTest::addRow("Text%d", number) << number << QRect(row.left, row.top, row.width, row.height)
                                            << row.centred << row.points;
            ++number;
        }
    }

    void boxes()
    {
        QFETCH(int, number);
        QFETCH(QRect, twips);
        QFETCH(bool, centred);
        QFETCH(double, points);

        ui::SheetWindow sheet;
        const QLineEdit* box = boxOf(sheet, number);
        QVERIFY(box);
        QCOMPARE(box->parentWidget(), sheet.clientArea());
        QVERIFY(box->isReadOnly());
        QCOMPARE(box->geometry(), ui::twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
        QCOMPARE(box->alignment() & Qt::AlignHorizontal_Mask, Qt::Alignment(centred ? Qt::AlignHCenter : Qt::AlignLeft));
        QCOMPARE(box->font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(box->font().pointSizeF(), points);
        QVERIFY(!box->font().bold());
        QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
    }

    void boxNShowsFieldN()
    {
        // Every field different, so that a box showing the wrong field shows.
        rules::Postava postava;
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            postava.field(n) = QStringLiteral("ř%1ů").arg(n).toStdString();

        ui::SheetWindow sheet; // hidden: the boxes fill all the same
        sheet.showPostava(postava);
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            QCOMPARE(boxOf(sheet, n)->text(), QString::fromStdString(postava.field(n)));

        sheet.showPostava(fullRecord());
        QCOMPARE(boxOf(sheet, 23)->text(), QStringLiteral("10 750"));
        QCOMPARE(boxOf(sheet, 1)->text(), QStringLiteral("Ďobřinka Žlutá"));
    }

    void blankRecordShowsOnlyTheLevel()
    {
        ui::SheetWindow sheet;
        QStringList blank(rules::Postava::fieldCount, QString());
        blank[12] = QStringLiteral("IIIIII");
        QCOMPARE(boxTexts(sheet), blank);

        // A new record empties what the old one had written.
        sheet.showPostava(fullRecord());
        sheet.showPostava(rules::Postava{});
        QCOMPARE(boxTexts(sheet), blank);
    }

    void longTextShowsItsBeginning_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("beginning");

        QTest::newRow("long name") << 1 << QStringLiteral("Šťastný Žluťoučký Kůň Úpěl ďábelské ódy")
                                   << QStringLiteral("Šťastný");
        QTest::newRow("first-level sub-profession") << 3 << QString(32, QLatin1Char('-')) << QString(12, QLatin1Char('-'));
        QTest::newRow("first-level level") << 13 << QStringLiteral("I") << QStringLiteral("I");
    }

    void longTextShowsItsBeginning()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, beginning);

        ui::SheetWindow sheet;
        QLineEdit* box = boxOf(sheet, number);
        rules::Postava postava;
        postava.field(number) = beginning.toStdString();
        sheet.showPostava(postava);
        const QImage expected = box->grab().toImage();
        const QSize size = box->size();
        postava.field(number) = text.toStdString();
        sheet.showPostava(postava);
        const QImage shown = box->grab().toImage();

        QCOMPARE(box->text(), text);
        QCOMPARE(box->size(), size); // the box does not grow
        // The part where the beginning stands looks the same as the beginning alone.
        const int width = std::min(box->width(), QFontMetrics(box->font()).horizontalAdvance(beginning));
        const QRect part(0, 0, width, box->height());
        QCOMPARE(shown.copy(part), expected.copy(part));
    }

    void zpetHidesAndKeepsTheTexts()
    {
        ui::SheetWindow sheet;
        sheet.showPostava(fullRecord());
        sheet.present();
        const QStringList before = boxTexts(sheet);

        action(sheet, "mnuZpet")->trigger();
        QVERIFY(!sheet.isVisible());
        QCOMPARE(boxTexts(sheet), before);

        sheet.present();
        QVERIFY(sheet.isVisible());
        QCOMPARE(boxTexts(sheet), before);
    }

    void presentCentresOnceThenKeepsThePlace()
    {
        ui::SheetWindow sheet;
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QPoint offset = sheet.frameGeometry().center() - sheet.screen()->availableGeometry().center();
        QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));

        const QPoint moved = sheet.pos() + QPoint(-123, 45);
        sheet.move(moved);
        action(sheet, "mnuZpet")->trigger();
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.pos(), moved);
        sheet.present(); // already visible: stays put
        QCOMPARE(sheet.pos(), moved);
    }

    void lines_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");

        const int rows[][4] = {
            // melee table
            {360, 6360, 5400, 6360}, {5400, 6360, 5400, 8160}, {360, 8160, 5400, 8160}, {360, 6360, 360, 8160},
            {3240, 6360, 3240, 8160}, {4320, 6360, 4320, 8160}, {360, 6960, 5400, 6960}, {360, 7560, 5400, 7560},
            // ranged table
            {5880, 6360, 11160, 6360}, {11160, 6360, 11160, 8160}, {5880, 8160, 11160, 8160},
            {5880, 6360, 5880, 8160}, {8160, 6360, 8160, 8160}, {8760, 6360, 8760, 8160},
            {9360, 6360, 9360, 8160}, {9960, 6360, 9960, 8160}, {10560, 6360, 10560, 8160},
            {5880, 6960, 11160, 6960}, {5880, 7560, 11160, 7560},
            // load dashes
            {3960, 3720, 4200, 3720}, {3960, 4080, 4200, 4080}, {3960, 4440, 4200, 4440},
            // perception outline
            {7440, 3000, 7560, 3000}, {7440, 4080, 7560, 4080}, {7560, 3360, 7800, 3360},
            {7560, 3720, 7800, 3720}, {7560, 4440, 7800, 4440}, {7560, 4800, 7800, 4800},
        };
        int number = 1;
        for (const auto& row : rows) {
            QTest::addRow("Line%d", number++) << QPoint(ui::px(row[0]), ui::px(row[1]))
                                              << QPoint(ui::px(row[2]), ui::px(row[3]));
        }
    }

    void lines()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);

        ui::SheetWindow sheet;
        const auto* line = sheet.findChild<ui::LineControl*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(line);
        QCOMPARE(line->parentWidget(), sheet.clientArea());
        QCOMPARE(line->from(), from);
        QCOMPARE(line->to(), to);
        // Drawn in black, ends and middle.
        const QImage image = sheet.clientArea()->grab().toImage();
        for (const QPoint point : {from, to, (from + to) / 2})
            QCOMPARE(image.pixelColor(point), QColor(Qt::black));
    }

    void weaponTablesAreBlank()
    {
        ui::SheetWindow sheet;
        sheet.showPostava(fullRecord());
        const QImage image = sheet.clientArea()->grab().toImage();

        const struct {
            QList<int> xs, ys;
        } tables[] = {
            {{360, 3240, 4320, 5400}, {6360, 6960, 7560, 8160}},
            {{5880, 8160, 8760, 9360, 9960, 10560, 11160}, {6360, 6960, 7560, 8160}},
        };
        for (const auto& table : tables) {
            QList<int> xs, ys;
            for (int x : table.xs)
                xs << ui::px(x);
            for (int y : table.ys)
                ys << ui::px(y);
            // Every pixel inside that is not on a grid line is white.
            for (int x = xs.first() + 1; x < xs.last(); ++x) {
                for (int y = ys.first() + 1; y < ys.last(); ++y) {
                    if (xs.contains(x) || ys.contains(y))
                        continue;
                    if (image.pixelColor(x, y) != QColor(Qt::white))
                        QFAIL(qPrintable(QStringLiteral("ink in a table cell at %1, %2").arg(x).arg(y)));
                }
            }
        }
    }

    void labels_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<Face>("face");
        QTest::addColumn<bool>("fitting");

        using enum Face;
        const struct {
            const char* caption;
            int left, top, width, height;
            Face face;
            bool fitting = false;
        } rows[] = {
            {"Jméno", 240, 240, 1575, 255, LucidaConsole},
            {"Povolání", 240, 600, 1695, 255, LucidaConsole},
            {"Subpovolání", 240, 960, 1695, 255, LucidaConsole},
            {"Životy", 240, 1560, 1575, 255, LucidaConsole},
            {"Magenergie", 240, 1920, 1575, 255, LucidaConsole},
            {"Síla", 240, 2520, 1575, 255, LucidaConsole},
            {"Odolnost", 240, 2880, 1575, 255, LucidaConsole},
            {"Obratnost", 240, 3240, 1695, 255, LucidaConsole},
            {"Inteligence", 3960, 2520, 1455, 255, LucidaConsole},
            {"Charisma", 3960, 2880, 1095, 255, LucidaConsole},
            {"Pohyblivost", 3960, 3240, 1575, 255, LucidaConsole},
            {"Rasa", 3600, 240, 1095, 255, LucidaConsole},
            {"Úroveň", 3600, 600, 1215, 255, LucidaConsole},
            {"Velikost", 240, 5160, 1575, 255, LucidaConsole},
            {"Výška", 3360, 5160, 1335, 255, LucidaConsole},
            {"Váha", 7200, 5160, 1095, 375, LucidaConsole},
            {"Zkušenost", 4200, 1560, 1230, 195, LucidaConsole, true},
            {"Peníze", 4200, 1920, 825, 195, LucidaConsole, true},
            {"coulů(cm)", 5520, 5160, 840, 195, SansSerifSmall, true},
            {"kg", 8640, 5160, 375, 255, SansSerifSmall},
            {"Nosnost", 240, 5520, 1095, 375, LucidaConsole},
            {"   Zbraň pro boj tváří v tvář", 240, 5880, 3375, 375, WindowFont},
            {"      UČ", 3360, 5880, 855, 255, WindowFont},
            {"    Utoč.", 4320, 5880, 855, 255, WindowFont},
            {"Zbraň pro střelecký souboj", 5520, 5880, 2895, 255, WindowFont},
            {"ÚČ", 8400, 5880, 375, 255, WindowFont},
            {"Útoč.", 8880, 5880, 495, 255, WindowFont},
            {"M", 9600, 5880, 375, 375, WindowFont},
            {"S", 10200, 5880, 375, 375, WindowFont},
            {"V", 10800, 5880, 375, 375, WindowFont},
            {"OČ", 480, 8400, 495, 255, WindowFont},
            {"mírné", 4320, 3600, 1215, 255, WindowFont},
            {"střední", 4320, 3960, 1215, 255, WindowFont},
            {"velké", 4320, 4320, 1215, 255, WindowFont},
            {"Postřeh", 7440, 2520, 855, 255, WindowFont},
            {"Objekty", 7680, 2880, 855, 255, WindowFont},
            {"náhodný", 7920, 3240, 975, 255, WindowFont},
            {"hledání", 7920, 3600, 855, 255, WindowFont},
            {"Mechan.", 7680, 3960, 975, 255, WindowFont},
            {"náhodný", 7920, 4320, 855, 255, WindowFont},
            {"hledání", 7920, 4680, 855, 255, WindowFont},
            {"mn", 2520, 5520, 375, 255, WindowFont},
            {"k%", 9600, 3240, 375, 375, WindowFont},
            {"%", 9600, 3600, 210, 240, WindowFont, true},
            {"k%", 9600, 4320, 375, 375, WindowFont},
            {"%", 9600, 4680, 375, 375, WindowFont},
        };
        int number = 1;
        for (const auto& row : rows) {
            QTest::addRow("Label%d", number++) << QString::fromUtf8(row.caption)
                                               << QRect(row.left, row.top, row.width, row.height) << row.face
                                               << row.fitting;
        }
    }

    void labels()
    {
        QFETCH(QString, caption);
        QFETCH(QRect, twips);
        QFETCH(Face, face);
        QFETCH(bool, fitting);

        ui::SheetWindow sheet;
        const auto* label = sheet.findChild<QLabel*>(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(label);
        QCOMPARE(label->parentWidget(), sheet.clientArea());
        QCOMPARE(label->text(), caption);
        QVERIFY(!label->autoFillBackground());
        QCOMPARE(label->pos(), QPoint(ui::px(twips.x()), ui::px(twips.y())));

        const QFont font = label->font();
        switch (face) {
        case Face::LucidaConsole:
            QCOMPARE(font.family(), QStringLiteral("Lucida Console"));
            QCOMPARE(font.pointSizeF(), 9.75);
            break;
        case Face::SansSerifSmall:
            QCOMPARE(font.family(), QStringLiteral("MS Sans Serif"));
            QCOMPARE(font.pointSizeF(), 8.25);
            break;
        case Face::WindowFont:
            QCOMPARE(font, sheet.font());
            break;
        }
        QVERIFY(font.bold());

        // The whole caption shows, whatever face stands in for the named one.
        const QSize needed = label->sizeHint();
        if (fitting) {
            QCOMPARE(label->size(), needed);
        } else {
            QVERIFY(label->width() >= ui::px(twips.width()) && label->height() >= ui::px(twips.height()));
            QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                     qPrintable(QStringLiteral("%1x%2 for a caption of %3x%4")
                                    .arg(label->width()).arg(label->height()).arg(needed.width()).arg(needed.height())));
        }
    }

    void failedPrintIsReportedAndChangesNothing()
    {
        const QByteArray server = qgetenv("CUPS_SERVER");
        if (server.isEmpty() || QFileInfo::exists(QString::fromLocal8Bit(server)))
            QSKIP("needs CUPS_SERVER naming a socket that does not exist");

        ui::SheetWindow sheet;
        const rules::Postava record = fullRecord();
        sheet.showPostava(record);
        sheet.present();
        const QStringList before = boxTexts(sheet);
        const QRect placed = sheet.geometry();
        QSignalSpy failures(&sheet, &ui::SheetWindow::printFailed);
        QSignalSpy savePdf(&sheet, &ui::SheetWindow::savePdfRequested);

        action(sheet, "mnuTisk")->trigger();
        QVERIFY(failures.wait(10000));

        const QString message = QStringLiteral("Tisk se nezdařil: tisková služba CUPS neběží (%1).")
                                    .arg(QString::fromLocal8Bit(server));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().toString(), message);
        auto* box = sheet.findChild<QMessageBox*>();
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), message);
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(sheet.isVisible());
        QCOMPARE(sheet.geometry(), placed);
        QCOMPARE(boxTexts(sheet), before);

        // Closing the note is not the way forward; its own button is.
        box->button(QMessageBox::Ok)->click();
        QCOMPARE(savePdf.size(), 0);
        sheet.printSheet();
        QVERIFY(failures.wait(10000));
        QCOMPARE(failures.size(), 2);
        QTRY_COMPARE(sheet.findChildren<QMessageBox*>().size(), 1); // the first one is gone
        auto* again = sheet.findChild<QMessageBox*>();
        auto* forward = again->findChild<QPushButton*>(QStringLiteral("savePdfButton"));
        QVERIFY(forward);
        QCOMPARE(forward->text(), QStringLiteral("Uložit jako PDF…"));
        forward->click();
        QCOMPARE(savePdf.size(), 1);
        QVERIFY(!again->isVisible());
        QCOMPARE(boxTexts(sheet), before);
    }
};

QTEST_MAIN(SheetWindowTest)
#include "tst_sheet_window.moc"
