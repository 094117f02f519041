/*
 * Tests ui::SheetWindow, the fixed-size sheet window: its frame and menu bar, where every control
 * sits against the sheet::controls layout table, the look and contents of the numbered read-only
 * boxes, tab order, hiding and showing again, and what happens when printing fails. Each test
 * builds its own SheetWindow, most of them hidden. It then either finds children by object name
 * through child<> or grabs the client area as an image and checks pixel colours. initTestCase
 * registers font substitutes before any test runs, so every font and size check sees the
 * substituted faces. The boxes are named Text1 to TextN, where N is rules::Postava::fieldCount,
 * and box n is expected to show postava.field(n).
 */
#include "app/fonts.h"
#include "formkit/form_kit.h"
#include "rules/postava.h"
#include "sheet/sheet_layout.h"
#include "tests/support/find_child.h"
#include "tests/support/full_postava.h"
#include "tests/support/layout_faults.h"
#include "tests/support/postava_compare.h"
#include "ui/sheet_window.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <tuple>

namespace {

// Finds the line edit named "Text" plus the number anywhere below the sheet; numbering starts at
// 1, like Postava::field.
QLineEdit* boxOf(const ui::SheetWindow& sheet, int number)
{
    return child<QLineEdit>(&sheet, QStringLiteral("Text%1").arg(number));
}

// Finds a menu command by object name, such as "mnuZpet", so a test can trigger it without going
// through the bar.
QAction* action(const ui::SheetWindow& sheet, const char* name)
{
    return child<QAction>(&sheet, QLatin1String(name));
}

// Collects the box texts in field order, so index i holds field i+1; two snapshots are equal only
// if no box changed.
QStringList boxTexts(const ui::SheetWindow& sheet)
{
    QStringList texts;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        texts << boxOf(sheet, n)->text();
    return texts;
}

} // namespace

class SheetWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot; the family and size checks below depend on these
    // substitutes being in place.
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
        // Only the title hint may be set; close, system menu, minimize and maximize must all be
        // absent, so the window can only be left through its own commands.
        QVERIFY(!(flags
                  & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                     | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(sheet.font().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(sheet.font().pointSizeF(), 9.75);
        QVERIFY(sheet.font().bold());

        // Geometry is checked only after exposure, because the menu bar gets its final height once
        // it is laid out.
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const auto* bar = child<QMenuBar>(&sheet);
        QVERIFY(bar);
        QVERIFY(bar->height() > 0);
        QWidget* client = sheet.clientArea();
        QCOMPARE(client->size(), QSize(758, 617));
        // QRect::bottom() is top + height - 1, so the client area starts on the first pixel row
        // below the bar.
        QCOMPARE(client->geometry().top(), bar->geometry().bottom() + 1);
        // With a 20-pixel bar the window is 758x637; equal minimum and maximum sizes then pin it
        // to that size.
        QCOMPARE(sheet.size(), QSize(758, bar->height() + 617));
        QCOMPARE(sheet.minimumSize(), sheet.size());
        QCOMPARE(sheet.maximumSize(), sheet.size());

        // White corners: nothing else lies there.
        const QImage image = client->grab().toImage();
        // Pixels run from 0 to 757 across and 0 to 616 down, so these points sit one pixel inside
        // each corner.
        for (const QPoint corner : {QPoint(1, 1), QPoint(756, 1), QPoint(1, 615), QPoint(756, 615)})
            QCOMPARE(image.pixelColor(corner), QColor(Qt::white));
    }

    void menuBarHoldsTwoCommands()
    {
        ui::SheetWindow sheet;
        const auto* bar = child<QMenuBar>(&sheet);
        QVERIFY(bar);
        const QList<QAction*> actions = bar->actions();
        QCOMPARE(actions.size(), 2);
        QCOMPARE(actions[0]->objectName(), QStringLiteral("mnuTisk"));
        QCOMPARE(actions[0]->text(), QStringLiteral("&Tisk"));
        QCOMPARE(actions[1]->objectName(), QStringLiteral("mnuZpet"));
        QCOMPARE(actions[1]->text(), QStringLiteral("&Zpět"));
        // Each entry is a command on the bar itself, with no drop-down.
        for (const QAction* command : actions)
            QVERIFY(!command->menu());
        // QKeySequence::mnemonic derives Alt plus the letter after the ampersand.
        QCOMPARE(QKeySequence::mnemonic(actions[0]->text()), QKeySequence(Qt::ALT | Qt::Key_T));
        QCOMPARE(QKeySequence::mnemonic(actions[1]->text()), QKeySequence(Qt::ALT | Qt::Key_Z));
    }

    void altZHidesTheSheet()
    {
        ui::SheetWindow sheet;
        sheet.present();
        // The window must be active, not merely exposed, for the key click to reach the shortcut.
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        QTest::keyClick(&sheet, Qt::Key_Z, Qt::AltModifier);
        // Polls, because the hide may only happen once queued events are processed.
        QTRY_VERIFY(!sheet.isVisible());
    }

    // Each row of the layout table as the window holds it: the kit reads
    // the table, so this is where its reading of every kind shows.
    void everyRowAsTheTableSays()
    {
        ui::SheetWindow sheet;
        QWidget* client = sheet.clientArea();
        // Each row must name a direct child of the client area, and its font must match what
        // formkit::fontFor builds from the row's font and the sheet font.
        for (const formkit::ControlRow& row : sheet::controls) {
            const QString name = QString::fromUtf8(row.name);
            auto* control = child<QWidget>(client, name);
            QCOMPARE(control->parentWidget(), client);
            QCOMPARE(control->font(), formkit::fontFor(row.font, sheet.font()));
            switch (row.kind) {
            case formkit::Kind::TextBox: {
                auto* box = qobject_cast<QLineEdit*>(control);
                QVERIFY2(box, qPrintable(name));
                // A text box takes its whole twips rectangle, converted to pixels.
                QCOMPARE(box->geometry(), formkit::twipsRect(row.left, row.top, row.width, row.height));
                QCOMPARE(box->isReadOnly(), row.options.testFlag(formkit::Option::ReadOnly));
                QCOMPARE(
                    box->alignment() & Qt::AlignHorizontal_Mask,
                    Qt::Alignment(row.options.testFlag(formkit::Option::Centred) ? Qt::AlignHCenter : Qt::AlignLeft));
                break;
            }
            case formkit::Kind::Label: {
                auto* label = qobject_cast<QLabel*>(control);
                QVERIFY2(label, qPrintable(name));
                QCOMPARE(label->text(), QString::fromUtf8(row.text));
                // Only a label's position comes from the table; its size may grow, which
                // captionsShowWhole checks.
                QCOMPARE(label->pos(), formkit::twipsRect(row.left, row.top, row.width, row.height).topLeft());
                QVERIFY(!label->autoFillBackground());
                break;
            }
            case formkit::Kind::Line: {
                auto* line = qobject_cast<formkit::LineControl*>(control);
                QVERIFY2(line, qPrintable(name));
                // For a line, the width and height columns hold the second end point, not a size,
                // and each coordinate goes through px on its own.
                QCOMPARE(line->from(), QPoint(formkit::px(row.left), formkit::px(row.top)));
                QCOMPARE(line->to(), QPoint(formkit::px(row.width), formkit::px(row.height)));
                break;
            }
            // Any other kind fails the test and names the row.
            default:
                QFAIL(qPrintable(name + " is of a kind the sheet does not use"));
            }
        }
    }

    // A few places checked by hand, so that a table and kit that agree on
    // the wrong thing still show.
    void anchors_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("pixels");

        QTest::newRow("first box") << "Text1" << QRect(136, 16, 97, 19);
        QTest::newRow("defence box") << "Text26" << QRect(80, 552, 41, 25);
        QTest::newRow("last box") << "Text36" << QRect(608, 312, 25, 22);
        // An empty rectangle marks a caption, whose size depends on the font, so only its top-left
        // corner is checked.
        QTest::newRow("first caption") << "Label1" << QRect(16, 16, 0, 0);
        QTest::newRow("fitting caption") << "Label44" << QRect(640, 240, 0, 0);
        // Built from two points, so topLeft and bottomRight give the line's two ends; the
        // rectangle is 1 pixel wide, not empty.
        QTest::newRow("ranged table's right edge") << "Line10" << QRect(QPoint(744, 424), QPoint(744, 544));
    }

    void anchors()
    {
        QFETCH(QString, name);
        QFETCH(QRect, pixels);
        ui::SheetWindow sheet;
        const auto* control = child<QWidget>(sheet.clientArea(), name);
        // Lines are tested first, then empty rectangles (position only), and everything else by
        // full geometry.
        if (const auto* line = qobject_cast<const formkit::LineControl*>(control)) {
            QCOMPARE(line->from(), pixels.topLeft());
            QCOMPARE(line->to(), pixels.bottomRight());
        } else if (pixels.isEmpty()) {
            QCOMPARE(control->pos(), pixels.topLeft());
        } else {
            QCOMPARE(control->geometry(), pixels);
        }
    }

    void layoutHoldsTogether()
    {
        ui::SheetWindow sheet;
        // layoutFaults returns one description per problem; they are joined into the failure
        // message.
        const QStringList faults = layoutFaults(sheet.clientArea());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    // Every box alike: black on white, the dialog face, never bold, and only shown.
    void boxesShareOneLook()
    {
        ui::SheetWindow sheet;
        // Unlike the table-driven test, this one requires every box to be read-only, whatever its
        // row says.
        for (int n = 1; n <= rules::Postava::fieldCount; ++n) {
            const QLineEdit* box = boxOf(sheet, n);
            QVERIFY(box->isReadOnly());
            QCOMPARE(box->font().family(), QStringLiteral("MS Sans Serif"));
            QVERIFY(!box->font().bold());
            QCOMPARE(box->palette().color(QPalette::Text), QColor(Qt::black));
            QCOMPARE(box->palette().color(QPalette::Base), QColor(Qt::white));
        }
    }

    void boxNShowsFieldN()
    {
        // Every field different, so that a box showing the wrong field shows.
        rules::Postava postava;
        // Each field gets its own text with non-ASCII letters, so both a mixed-up field number and
        // broken UTF-8 conversion through std::string would show.
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            postava.field(n) = QStringLiteral("ř%1ů").arg(n).toStdString();

        ui::SheetWindow sheet; // hidden: the boxes fill all the same
        sheet.showPostava(postava);
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            QCOMPARE(boxOf(sheet, n)->text(), QString::fromStdString(postava.field(n)));

        // Spot checks against the shared full record: a grouped number and a name with diacritics.
        sheet.showPostava(fullPostava());
        QCOMPARE(boxOf(sheet, 23)->text(), QStringLiteral("10 750"));
        QCOMPARE(boxOf(sheet, 1)->text(), QStringLiteral("Šťovíček Úlehla"));
    }

    void blankRecordShowsOnlyTheLevel()
    {
        ui::SheetWindow sheet;
        // In a fresh window every box is empty except index 12, which is box 13.
        QStringList blank(rules::Postava::fieldCount, QString());
        blank[12] = QStringLiteral("IIIIII");
        QCOMPARE(boxTexts(sheet), blank);

        // A new record empties what the old one had written.
        sheet.showPostava(fullPostava());
        // A default record must give exactly the fresh-window texts, so showPostava has to rewrite
        // every box, empty ones included.
        sheet.showPostava(rules::Postava{});
        QCOMPARE(boxTexts(sheet), blank);
    }

    // clang-format off
    void longTextShowsItsBeginning_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("beginning");

        QTest::newRow("long name") << 1 << QStringLiteral("Šťastný Žluťoučký Kůň Úpěl ďábelské ódy")
                                   << QStringLiteral("Šťastný");
        // The text is 32 dashes, of which the first 12 must look the same whether or not the rest
        // follows.
        QTest::newRow("first-level sub-profession") << 3 << QString(32, QLatin1Char('-')) << QString(12, QLatin1Char('-'));
        // Text and beginning are equal here, so a short text must render exactly as itself.
        QTest::newRow("first-level level") << 13 << QStringLiteral("I") << QStringLiteral("I");
    }
    // clang-format on

    void longTextShowsItsBeginning()
    {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QString, beginning);

        ui::SheetWindow sheet;
        QLineEdit* box = boxOf(sheet, number);
        rules::Postava postava;
        // First the beginning alone is rendered in the same box, giving a reference image with the
        // same size and font.
        postava.field(number) = beginning.toStdString();
        sheet.showPostava(postava);
        const QImage expected = box->grab().toImage();
        const QSize size = box->size();
        postava.field(number) = text.toStdString();
        sheet.showPostava(postava);
        // Then the full text is rendered in the same box for comparison.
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
        sheet.showPostava(fullPostava());
        sheet.present();
        const QStringList before = boxTexts(sheet);

        // Triggered directly rather than through the bar.
        action(sheet, "mnuZpet")->trigger();
        QVERIFY(!sheet.isVisible());
        QCOMPARE(boxTexts(sheet), before);

        // Showing the window again brings back the same texts without calling showPostava again.
        sheet.present();
        QVERIFY(sheet.isVisible());
        QCOMPARE(boxTexts(sheet), before);
    }

    void presentCentresOnceThenKeepsThePlace()
    {
        ui::SheetWindow sheet;
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        // frameGeometry includes the window frame; the 1-pixel tolerance allows for integer
        // rounding of odd sizes.
        const QPoint offset = sheet.frameGeometry().center() - sheet.screen()->availableGeometry().center();
        QVERIFY2(std::abs(offset.x()) <= 1 && std::abs(offset.y()) <= 1,
                 qPrintable(QStringLiteral("off centre by %1, %2").arg(offset.x()).arg(offset.y())));

        // An arbitrary move; hiding and showing again must keep this position and not centre the
        // window again.
        const QPoint moved = sheet.pos() + QPoint(-123, 45);
        sheet.move(moved);
        action(sheet, "mnuZpet")->trigger();
        sheet.present();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QCOMPARE(sheet.pos(), moved);
        sheet.present(); // already visible: stays put
        QCOMPARE(sheet.pos(), moved);
    }

    void linesAreBlack()
    {
        ui::SheetWindow sheet;
        const QImage image = sheet.clientArea()->grab().toImage();
        // findChildren searches recursively, so every line under the client area is checked.
        const QList<formkit::LineControl*> lines = sheet.clientArea()->findChildren<formkit::LineControl*>();
        QVERIFY(!lines.isEmpty());
        // Integer halving of the two ends gives a point on the line for any horizontal or vertical
        // line.
        for (const formkit::LineControl* line : lines) {
            // Ends and middle.
            for (const QPoint point : {line->from(), line->to(), (line->from() + line->to()) / 2})
                QVERIFY2(image.pixelColor(point) == QColor(Qt::black), qPrintable(line->objectName()));
        }
    }

    void weaponTablesAreBlank()
    {
        ui::SheetWindow sheet;
        sheet.showPostava(fullPostava());
        const QImage image = sheet.clientArea()->grab().toImage();

        // Twip coordinates of the grid lines of two tables; the first and last entry in each list
        // are the outer edges.
        const struct {
            QList<int> xs, ys;
        } tables[] = {
            {{360, 3240, 4320, 5400}, {6360, 6960, 7560, 8160}},
            {{5880, 8160, 8760, 9360, 9960, 10560, 11160}, {6360, 6960, 7560, 8160}},
        };
        // Converted with the same px function the window uses, so grid lines fall on exactly these
        // pixels.
        for (const auto& table : tables) {
            QList<int> xs, ys;
            for (int x : table.xs)
                xs << formkit::px(x);
            for (int y : table.ys)
                ys << formkit::px(y);
            // Every pixel inside that is not on a grid line is white.
            for (int x = xs.first() + 1; x < xs.last(); ++x) {
                for (int y = ys.first() + 1; y < ys.last(); ++y) {
                    if (xs.contains(x) || ys.contains(y))
                        continue;
                    // The first non-white pixel fails the test and names its coordinates.
                    if (image.pixelColor(x, y) != QColor(Qt::white))
                        QFAIL(qPrintable(QStringLiteral("ink in a table cell at %1, %2").arg(x).arg(y)));
                }
            }
        }
    }

    // Bold captions in the faces the sheet names, each drawn by its stand-in,
    // and whole: a stand-in that runs wider grows the caption, never cuts it.
    void captionsShowWhole()
    {
        ui::SheetWindow sheet;
        // The only families QFontInfo may resolve a caption font to once the substitutes are
        // registered.
        const QStringList standIns{"Liberation Sans", "DejaVu Sans Mono", "Liberation Mono"};
        for (const formkit::ControlRow& row : sheet::controls) {
            if (row.kind != formkit::Kind::Label)
                continue;
            const auto* label = child<QLabel>(sheet.clientArea(), QString::fromUtf8(row.name));
            const QString name = label->objectName();
            QVERIFY2(label->font().bold(), qPrintable(name));
            // QFontInfo reports the family actually matched, not the one requested.
            QVERIFY2(standIns.contains(QFontInfo(label->font()).family()),
                     qPrintable(name + " is drawn in " + QFontInfo(label->font()).family()));

            const QSize needed = label->sizeHint();
            // A fitting caption is sized exactly to its sizeHint; any other keeps at least its
            // table size and must still be as large as its sizeHint.
            if (row.options.testFlag(formkit::Option::Fitting)) {
                QCOMPARE(label->size(), needed);
            } else {
                QVERIFY(label->width() >= formkit::px(row.width) && label->height() >= formkit::px(row.height));
                QVERIFY2(label->width() >= needed.width() && label->height() >= needed.height(),
                         qPrintable(QStringLiteral("%1: %2x%3 for a caption of %4x%5")
                                        .arg(name)
                                        .arg(label->width())
                                        .arg(label->height())
                                        .arg(needed.width())
                                        .arg(needed.height())));
            }
        }
    }

    // Tab reads the page: the left column, the middle column, perception,
    // the rows of size and capacity, then OČ; each region top to bottom,
    // a row left to right.
    void tabFollowsThePage()
    {
        ui::SheetWindow sheet;
        sheet.present();
        QVERIFY(QTest::qWaitForWindowActive(&sheet));
        // Maps a box to a region from its pixel position, using thresholds in twips: top at or
        // below 8000 gives 4, at or below 5000 gives 3, otherwise the left edge picks column 0, 1
        // or 2. For example, left px(4000) and top px(1000) give region 1.
        const auto region = [](const QRect& box) {
            if (box.top() >= formkit::px(8000))
                return 4; // OČ
            if (box.top() >= formkit::px(5000))
                return 3; // size, height, weight; capacity
            return box.left() < formkit::px(3600) ? 0 : box.left() < formkit::px(7440) ? 1 : 2;
        };
        QList<QLineEdit*> page;
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            page << boxOf(sheet, n);
        // Sorting on (region, top, left) produces the expected order; stable_sort keeps field
        // order for any exact ties.
        std::stable_sort(page.begin(), page.end(), [&](QLineEdit* a, QLineEdit* b) {
            const QRect ra = a->geometry(), rb = b->geometry();
            return std::tuple(region(ra), ra.top(), ra.left()) < std::tuple(region(rb), rb.top(), rb.left());
        });
        QStringList expected;
        for (QLineEdit* box : page)
            expected << box->objectName();

        // Walks the chain forwards with Tab, then backwards with Shift+Tab, starting each time at
        // the first box.
        for (const bool backwards : {false, true}) {
            page.constFirst()->setFocus();
            QStringList visited{QApplication::focusWidget()->objectName()};
            // fieldCount steps from the first box should visit every other box once and land back
            // on the first.
            for (int step = 1; step <= rules::Postava::fieldCount; ++step) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                                backwards ? Qt::ShiftModifier : Qt::NoModifier);
                visited << QApplication::focusWidget()->objectName();
            }
            // The last focus must be the first box again, which closes the cycle.
            QCOMPARE(visited.takeLast(), expected.constFirst()); // round to the start
            if (backwards)
                std::reverse(visited.begin() + 1, visited.end());
            QCOMPARE(visited, expected);
        }
    }

    void failedPrintIsReportedAndChangesNothing()
    {
        // Printing can only fail in a predictable way when CUPS_SERVER names a socket path that
        // does not exist, so otherwise the test is skipped.
        const QByteArray server = qgetenv("CUPS_SERVER");
        if (server.isEmpty() || QFileInfo::exists(QString::fromLocal8Bit(server)))
            QSKIP("needs CUPS_SERVER naming a socket that does not exist");

        ui::SheetWindow sheet;
        const rules::Postava record = fullPostava();
        sheet.showPostava(record);
        sheet.present();
        const QStringList before = boxTexts(sheet);
        const QRect placed = sheet.geometry();
        // Spies record each failure message and each request to save a PDF.
        QSignalSpy failures(&sheet, &ui::SheetWindow::printFailed);
        QSignalSpy savePdf(&sheet, &ui::SheetWindow::savePdfRequested);

        action(sheet, "mnuTisk")->trigger();
        // Printing reports its failure through the signal, possibly after some delay, so the spy
        // waits up to ten seconds.
        QVERIFY(failures.wait(10000));

        // The expected text includes the server path taken from the environment.
        const QString message =
            QStringLiteral("Tisk se nezdařil: tisková služba CUPS neběží (%1).").arg(QString::fromLocal8Bit(server));
        QCOMPARE(failures.size(), 1);
        QCOMPARE(failures.first().first().toString(), message);
        auto* box = child<QMessageBox>(&sheet);
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->text(), message);
        // Plain text, so the path in the message is never read as markup.
        QCOMPARE(box->textFormat(), Qt::PlainText);
        QVERIFY(sheet.isVisible());
        // A failed print must leave the window where it was and the texts untouched.
        QCOMPARE(sheet.geometry(), placed);
        QCOMPARE(boxTexts(sheet), before);

        // Closing the note is not the way forward; its own button is.
        box->button(QMessageBox::Ok)->click();
        QCOMPARE(savePdf.size(), 0);
        // Calls printSheet directly; it should fail the same way as the menu command.
        sheet.printSheet();
        QVERIFY(failures.wait(10000));
        QCOMPARE(failures.size(), 2);
        // Polls until only the new message box remains.
        QTRY_COMPARE(sheet.findChildren<QMessageBox*>().size(), 1); // the first one is gone
        auto* again = sheet.findChild<QMessageBox*>();
        auto* forward = again->findChild<QPushButton*>(QStringLiteral("savePdfButton"));
        QVERIFY(forward);
        QCOMPARE(forward->text(), QStringLiteral("Uložit jako &PDF…"));
        // The note's own save button emits savePdfRequested once and closes the note.
        forward->click();
        QCOMPARE(savePdf.size(), 1);
        QVERIFY(!again->isVisible());
        QCOMPARE(boxTexts(sheet), before);
    }
};

// QTEST_MAIN creates the application and runs each private slot; the moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(SheetWindowTest)
#include "tst_sheet_window.moc"
