// The three windows of the generation flow on their own: layout, texts,
// keyboard order and what each reports.

#include "app/fonts.h"
#include "forest/forest_scene.h"
#include "rules/vocabulary.h"
#include "tests/support/find_child.h"
#include "tests/support/layout_faults.h"
#include "tests/support/typing.h"
#include "tests/support/vocabulary.h"
#include "ui/confirmation_window.h"
#include "ui/main_window.h"
#include "ui/subpovolani_window.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

namespace {

// Tests the main window, the sub-profession window and the confirmation window each on its own,
// without the flow: fixed sizes and control geometry, captions and fonts, the starting texts of
// the editable lists, the forest picture behind the controls, menus, the signal each button or
// action emits, tab order and how each window answers a close request. The helpers at the top read
// a list's entries, compute the contrast of two colours from their relative luminance, and move
// the focus by Tab. Tests of focus, painting and cursor position first show the window and wait
// for it to be exposed or active. Font substitutes are registered once, before any window is
// built.
QStringList entries(const QComboBox* combo)
{
    QStringList list;
    for (int i = 0; i < combo->count(); ++i)
        list << combo->itemText(i);
    return list;
}

// Relative luminance and contrast ratio as accessibility guidelines define them.
double luminance(QColor colour)
{
    // Turns a channel in [0, 1] to linear light: small values are scaled linearly, larger ones
    // follow the 2.4 power curve; the three weights then sum to 1.
    const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a), lb = luminance(b);
    // The lighter luminance over the darker, each plus 0.05, so the ratio runs from 1 for equal
    // colours to 21 for white on black (1.05 / 0.05).
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The widget that has the focus after `steps` more presses of Tab.
QWidget* focusAfterTabs(int steps)
{
    // Each Tab goes to the widget focused now, so steps count from the current focus; zero steps
    // only reads it.
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // An editable list's line edit stands in for the list.
    if (focus && qobject_cast<QComboBox*>(focus->parentWidget()))
        return focus->parentWidget();
    return focus;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void mainWindowFrame();
    void anchors_data();
    void anchors();
    void layoutHoldsTogether();
    void startsWithPlaceholdersAndTheLists();
    void titlesAndButtons();
    void titlesReadableOnThePicture();
    void backgroundPicture();
    void prepaintedViewMatchesThePainting();
    void iconPointerOverProfessionList();
    void menus();
    void buttonsAndMenusReport_data();
    void buttonsAndMenusReport();
    void runInputIsWhatTheBoxesHold();
    void keyboardOrderAndFirstFocus();
    void noDefaultButton();
    void closeRequestActsLikeKonec();

    void subpovolaniWindow();
    void subpovolaniButtonsReportWhichOne();
    void confirmationWindow();
};

void MainWindowTest::initTestCase()
{
    app::registerFontSubstitutes();
}

void MainWindowTest::mainWindowFrame()
{
    ui::MainWindow window;
    // Its size is known before it is shown, or it could not be centred.
    const QSize unshown = window.size();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing the window must not change its size.
    QCOMPARE(unshown, window.size());

    QCOMPARE(window.objectName(), "Form1");
    QCOMPARE(window.windowTitle(), "Tolem 1.0");
    // The client area is 180 by 181 pixels and equals the size the forest code declares for it.
    QCOMPARE(window.centralWidget()->size(), QSize(180, 181));
    QCOMPARE(window.centralWidget()->size(), forest::mainClientSize);
    // The menu bar sits above the client area, not inside it.
    QCOMPARE(window.centralWidget()->y(), window.menuBar()->geometry().bottom() + 1);
    // The window's height adds the menu bar to the client height.
    QCOMPARE(window.size(), QSize(180, 181 + window.menuBar()->height()));
    // Minimum equal to maximum: the window cannot be resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());

    // No title-bar buttons and no system menu are requested.
    const Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowSystemMenuHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!window.parentWidget());
}

// A few places checked by hand; the rest follows from the layout holding together.
void MainWindowTest::anchors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("pixels");

    // Image1 starts above and left of the client and is far larger, so only part of it is in view;
    // the 160,184 crop the size of the client is the part backgroundPicture compares.
    QTest::newRow("Image1") << "Image1" << QRect(-160, -184, 650, 1000);
    QTest::newRow("Text1") << "Text1" << QRect(16, 24, 81, 19);
    QTest::newRow("Combo3") << "Combo3" << QRect(104, 48, 65, 21);
    QTest::newRow("Command3") << "Command3" << QRect(64, 144, 49, 25);
}

void MainWindowTest::anchors()
{
    QFETCH(QString, name);
    QFETCH(QRect, pixels);
    ui::MainWindow window;
    QWidget* control = child<QWidget>(window.centralWidget(), name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), window.centralWidget());
    // Geometry is checked in the client's coordinates, with the client as parent.
    QCOMPARE(control->geometry(), pixels);
}

void MainWindowTest::layoutHoldsTogether()
{
    ui::MainWindow window;
    // Image1 is left out of the layout checks, since it reaches beyond the client.
    const QStringList faults = layoutFaults(window.centralWidget(), {"Image1"});
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
}

void MainWindowTest::startsWithPlaceholdersAndTheLists()
{
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(child<QLineEdit>(&window, "Text1")->text(), "<Jméno>");
    struct List {
        const char* name;
        const char* placeholder;
        QStringList entries;
    };
    // Each list starts on its placeholder and holds exactly the vocabulary entries, in order.
    for (const List& list : {List{"Combo1", "<Rasa>", races}, List{"Combo2", "<Povolání>", professions},
                             List{"Combo3", "Úroveň", levels}}) {
        auto* combo = child<QComboBox>(&window, list.name);
        QVERIFY2(combo, list.name);
        QCOMPARE(combo->currentText(), QString(list.placeholder));
        QCOMPARE(entries(combo), list.entries);
        QVERIFY(combo->isEditable());
        // The start of the placeholder shows, not its end.
        QCOMPARE(combo->lineEdit()->cursorPosition(), 0);
        // The whole placeholder must fit the line edit's content width in its font.
        QVERIFY2(combo->lineEdit()->fontMetrics().horizontalAdvance(list.placeholder)
                     <= combo->lineEdit()->contentsRect().width(),
                 list.name);
    }

    // Typed text stays text: the lists neither grow nor sort.
    auto* race = child<QComboBox>(&window, "Combo1");
    race->setFocus();
    race->lineEdit()->selectAll();
    // By default Return in an editable list adds the text as an entry; here the list must stay
    // equal to races.
    QTest::keyClicks(race->lineEdit(), "Ork");
    QTest::keyClick(race->lineEdit(), Qt::Key_Return);
    QCOMPARE(race->currentText(), "Ork");
    QCOMPARE(entries(race), races);

    // Nothing is completed for the user while typing either.
    race->lineEdit()->selectAll();
    QTest::keyClicks(race->lineEdit(), "Hob");
    // Moving the focus away ends the edit; the text stays Hob, not completed to a race.
    child<QLineEdit>(&window, "Text1")->setFocus();
    QCOMPARE(race->currentText(), "Hob");
}

void MainWindowTest::titlesAndButtons()
{
    ui::MainWindow window;
    struct Caption {
        const char* name;
        const char* text;
        const char* face;
        double points;
    };
    for (const Caption& caption :
         {Caption{"Label3", "KYR", "Times New Roman", 15.75}, Caption{"Label4", "TOLEM", "Times New Roman", 14.25},
          Caption{"Command1", "Generuj", "Times New Roman", 9.75},
          Caption{"Command2", "O Programu", "Times New Roman", 9.75},
          Caption{"Command3", "Konec", "Times New Roman", 9.75}}) {
        QWidget* control = child<QWidget>(&window, caption.name);
        QVERIFY2(control, caption.name);
        // Reading the text property lets labels and buttons be checked alike.
        const QString text = control->property("text").toString();
        QCOMPARE(text, QString(caption.text));
        QCOMPARE(control->font().family(), QString(caption.face));
        // The sizes fall on quarter points and are compared exactly.
        QCOMPARE(control->font().pointSizeF(), caption.points);
        QCOMPARE(QFontInfo(control->font()).family(), "Liberation Serif"); // its stand-in
        QVERIFY(control->font().bold());
        // The whole caption fits, whatever face stands in.
        QVERIFY2(control->fontMetrics().horizontalAdvance(text) <= control->width(), caption.name);
    }

    auto* kyr = child<QLabel>(&window, "Label3");
    auto* tolem = child<QLabel>(&window, "Label4");
    // KYR is white and TOLEM a light grey, and neither fills its background, so the picture shows
    // behind both.
    QCOMPARE(kyr->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCOMPARE(tolem->palette().color(QPalette::WindowText), QColor(224, 224, 224));
    QVERIFY(!kyr->autoFillBackground());
    QVERIFY(!tolem->autoFillBackground());
}

// The titles stand straight on the picture, so the sky behind them has to be dark.
void MainWindowTest::titlesReadableOnThePicture()
{
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Only the grab's rectangle is used, to skip letter pixels outside the client.
    const QImage client = window.centralWidget()->grab().toImage();
    auto* picture = child<forest::ForestPicture>(&window, "Image1");
    const QImage background = forest::forestSceneImage();

    for (const char* name : {"Label3", "Label4"}) {
        auto* label = child<QLabel>(&window, name);
        const QColor ink = label->palette().color(QPalette::WindowText);
        // The bounding rectangle is relative to the baseline, so it is moved by the label's
        // position and by the ascent to reach client coordinates.
        const QRect text = label->fontMetrics()
                               .boundingRect(label->text())
                               .translated(label->pos())
                               .translated(0, label->fontMetrics().ascent());
        // Nearly every pixel behind the letters must be dark enough for them.
        int pixels = 0, poor = 0;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                if (!client.rect().contains(x, y))
                    continue;
                ++pixels;
                // Pixels come from the picture itself, shifted by its offset in the client
                // (160,184 for Image1), rather than from the grab, so the letters do not count as
                // background.
                const QColor behind = background.pixelColor(x - picture->x(), y - picture->y());
                // A pixel with contrast under 4.5 against the ink counts as poor.
                if (contrast(ink, behind) < 4.5)
                    ++poor;
            }
        }
        // More than 100 pixels must be sampled, so a misplaced rectangle cannot pass empty.
        QVERIFY2(pixels > 100, name);
        // Fewer than one pixel in twenty may be poor: of 400 pixels, at most 19.
        QVERIFY2(poor * 20 < pixels,
                 qPrintable(QString("%1: %2 of %3 pixels too light").arg(name).arg(poor).arg(pixels)));
    }
}

void MainWindowTest::backgroundPicture()
{
    ui::MainWindow window;
    auto* picture = child<forest::ForestPicture>(&window, "Image1");
    QVERIFY(picture);
    QCOMPARE(picture->size(), QSize(650, 1000));
    // Lowest of all: every other control is painted over it.
    QCOMPARE(window.centralWidget()->children().constFirst(), picture);
    QVERIFY(picture->focusPolicy() == Qt::NoFocus);

    // A painting, not a flat fill: many colours, and the same picture every time.
    const QImage image = forest::forestSceneImage();
    QCOMPARE(image.size(), QSize(650, 1000));
    QSet<QRgb> colours;
    // Every seventh pixel each way: 93 columns by 143 rows, 13 299 samples, of which more than
    // 1000 must have distinct colours.
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    QVERIFY2(colours.size() > 1000, qPrintable(QString::number(colours.size())));
    // A second call gives an equal image: the painting does not vary.
    QCOMPARE(forest::forestSceneImage(), image);
    // What the window shows is that picture, painted only where it is seen.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Grabs the part in view from the widget, at its own coordinates 160,184, and converts it to
    // the image's format so pixels compare.
    const QImage shown = picture->grab(QRect(160, 184, 180, 181)).toImage().convertToFormat(image.format());
    int differing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differing += shown.pixel(x, y) != image.pixel(160 + x, 184 + y);
    // Fewer than one pixel in a hundred may differ: of 180 by 181, 32 580 pixels, at most 325.
    QVERIFY2(differing * 100 < shown.width() * shown.height(), qPrintable(QString::number(differing)));
}

// The first view is painted when the program is built: it has to be what the
// painting code paints there now, to the pixel.
void MainWindowTest::prepaintedViewMatchesThePainting()
{
    const QImage prepainted = forest::prepaintedForestCrop();
    // The prepainted image must be exactly the size of forestFirstCrop.
    QCOMPARE(prepainted.size(), forest::forestFirstCrop.size());
    // Paints the same crop now, in the prepainted image's format, for a pixel-exact comparison.
    const QImage painted =
        forest::paintForestCrop(forest::forestFirstCrop, 1).toImage().convertToFormat(prepainted.format());
    QCOMPARE(prepainted, painted);

    // And the window shows it where the painting would be: exactly that part
    // of the picture is in view, or start-up paints the scene after all.
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* picture = child<forest::ForestPicture>(&window, "Image1");
    // The part of the picture in view must be exactly that crop.
    QCOMPARE(picture->visibleRegion().boundingRect(), forest::forestFirstCrop);
    const QImage shown = picture->grab(forest::forestFirstCrop).toImage().convertToFormat(prepainted.format());
    // And the window's pixels there must equal the prepainted ones.
    QCOMPARE(shown, prepainted);
}

void MainWindowTest::iconPointerOverProfessionList()
{
    ui::MainWindow window;
    auto* profession = child<QComboBox>(&window, "Combo2");
    // Both the list and its line edit carry the cursor, so it shows over the whole box.
    for (QWidget* part : {static_cast<QWidget*>(profession), static_cast<QWidget*>(profession->lineEdit())}) {
        QCOMPARE(part->cursor().shape(), Qt::BitmapCursor);
        // A square inside a square: the centre is drawn, a ring around it is blank, the outline drawn.
        const QImage shape = part->cursor().bitmap().toImage().convertToFormat(QImage::Format_Mono);
        const QImage mask = part->cursor().mask().toImage().convertToFormat(QImage::Format_Mono);
        const QPoint hot = part->cursor().hotSpot();
        // ink and shown read the bitmap and mask at offsets from the hot spot, so the checks hold
        // wherever the hot spot sits.
        const auto ink = [&](int x, int y) { return shape.pixelIndex(hot.x() + x, hot.y() + y) == 1; };
        const auto shown = [&](int x, int y) { return mask.pixelIndex(hot.x() + x, hot.y() + y) == 1; };
        QVERIFY(shown(0, 0) && shown(-7, -7) && shown(7, 7));
        QVERIFY(ink(-3, 0) && ink(0, -3));  // inner square
        QVERIFY(!ink(-5, 0) && !ink(0, 5)); // the gap between the squares
        QVERIFY(ink(-8, 0) && ink(7, 0));   // outer square
        QVERIFY(!shown(-12, 0) && !shown(12, 12));
    }
    // The race list keeps the ordinary arrow.
    QCOMPARE(child<QComboBox>(&window, "Combo1")->cursor().shape(), Qt::ArrowCursor);
}

void MainWindowTest::menus()
{
    ui::MainWindow window;
    const QList<QAction*> top = window.menuBar()->actions();
    // Exactly two top-level entries: the Nástroje menu and the Help action.
    QCOMPARE(top.size(), 2);
    QCOMPARE(top[0]->text(), "&Nástroje");
    QVERIFY(top[0]->menu());
    QCOMPARE(top[0]->menu()->objectName(), "mnuNastroje");
    QCOMPARE(top[1]->text(), "&Help");
    QCOMPARE(top[1]->objectName(), "mnuHelp");
    QVERIFY(!top[1]->menu()); // acts at once, opens no menu

    QStringList items, names;
    for (QAction* action : top[0]->menu()->actions()) {
        items << action->text();
        names << action->objectName();
    }
    // The items and their object names are checked in order.
    QCOMPARE(items, (QStringList{"&Kostka", "&Tabulka zkušeností", "&Výpočet životů nestvůr"}));
    QCOMPARE(names, (QStringList{"mnuKostka", "mnuTabulka", "mnuVZN"}));
}

void MainWindowTest::buttonsAndMenusReport_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("Generuj") << "Command1" << QByteArray(SIGNAL(generateClicked()));
    QTest::newRow("O Programu") << "Command2" << QByteArray(SIGNAL(aboutClicked()));
    QTest::newRow("Konec") << "Command3" << QByteArray(SIGNAL(quitClicked()));
    QTest::newRow("Kostka") << "mnuKostka" << QByteArray(SIGNAL(diceRequested()));
    QTest::newRow("Tabulka") << "mnuTabulka" << QByteArray(SIGNAL(experienceTableRequested()));
    QTest::newRow("VZN") << "mnuVZN" << QByteArray(SIGNAL(monsterRequested()));
    QTest::newRow("Help") << "mnuHelp" << QByteArray(SIGNAL(helpRequested()));
}

void MainWindowTest::buttonsAndMenusReport()
{
    QFETCH(QString, control);
    QFETCH(QByteArray, signal);
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Every signal is spied on, so the test shows that a control emits its own signal and no
    // other.
    const QList<QByteArray> all{
        SIGNAL(generateClicked()),          SIGNAL(aboutClicked()),     SIGNAL(quitClicked()),  SIGNAL(diceRequested()),
        SIGNAL(experienceTableRequested()), SIGNAL(monsterRequested()), SIGNAL(helpRequested())};
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const QByteArray& each : all)
        spies.push_back(std::make_unique<QSignalSpy>(&window, each.constData()));

    // Buttons get a real mouse click; actions are triggered.
    if (auto* button = window.findChild<QPushButton*>(control))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        child<QAction>(&window, control)->trigger();

    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(spies[std::size_t(i)]->count(), all[i] == signal ? 1 : 0);
}

void MainWindowTest::runInputIsWhatTheBoxesHold()
{
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Before any typing, the run input carries the placeholders as they are.
    rules::RunInput input = window.runInput();
    QCOMPARE(input.name, "<Jméno>");
    QCOMPARE(input.race, "<Rasa>");
    QCOMPARE(input.profession, "<Povolání>");
    QCOMPARE(input.level, "Úroveň");

    // Typed with diacritics and a stray space; nothing is trimmed or matched.
    const auto retype = [](QLineEdit* box, const QString& text) {
        box->setFocus();
        box->selectAll();
        typeText(box, text);
    };
    retype(child<QLineEdit>(&window, "Text1"), " Žofie Řeháková");
    retype(child<QComboBox>(&window, "Combo1")->lineEdit(), "trpaslík");
    retype(child<QComboBox>(&window, "Combo3")->lineEdit(), "6. úroveň");
    auto* profession = child<QComboBox>(&window, "Combo2");
    profession->setFocus();
    // The profession is taken from the list's current text after a key selection, not only from
    // typing.
    QTest::keyClick(profession, Qt::Key_Down); // picks the first entry
    input = window.runInput();
    QCOMPARE(input.name, " Žofie Řeháková");
    QCOMPARE(input.race, "trpaslík");
    QCOMPARE(input.profession, "Válečník");
    QCOMPARE(input.level, "6. úroveň");
}

void MainWindowTest::keyboardOrderAndFirstFocus()
{
    ui::MainWindow window;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // Combo1 comes at both ends: the order wraps round after Combo3.
    const QStringList order{"Combo1", "Combo2", "Command1", "Command2", "Command3", "Text1", "Combo3", "Combo1"};
    for (int step = 0; step < order.size(); ++step) {
        // The first step presses no Tab and checks where the focus starts.
        QWidget* focus = focusAfterTabs(step == 0 ? 0 : 1);
        QVERIFY2(focus, qPrintable(order[step]));
        QCOMPARE(focus->objectName(), order[step]);
    }
}

void MainWindowTest::noDefaultButton()
{
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // No push button is default or auto-default.
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    // Enter in a box presses nothing.
    QSignalSpy generate(&window, &ui::MainWindow::generateClicked);
    QSignalSpy quit(&window, &ui::MainWindow::quitClicked);
    QTest::keyClick(child<QLineEdit>(&window, "Text1"), Qt::Key_Return);
    QTest::keyClick(child<QComboBox>(&window, "Combo3")->lineEdit(), Qt::Key_Return);
    QCOMPARE(generate.count(), 0);
    QCOMPARE(quit.count(), 0);
}

void MainWindowTest::closeRequestActsLikeKonec()
{
    ui::MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy quit(&window, &ui::MainWindow::quitClicked);
    QVERIFY(!window.close()); // the window itself leaves the ending to whoever listens
    QCOMPARE(quit.count(), 1);
    // The window stays visible; only the signal is sent.
    QVERIFY(window.isVisible());
}

void MainWindowTest::subpovolaniWindow()
{
    ui::SubpovolaniWindow window;
    QCOMPARE(window.objectName(), "Form4");
    QCOMPARE(window.windowTitle(), "Subpovolání");
    // Fixed at 173 by 118, with no close button or system menu.
    QCOMPARE(window.size(), QSize(173, 118));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowSystemMenuHint));

    auto* upper = child<QPushButton>(&window, "Command1");
    auto* lower = child<QPushButton>(&window, "Command2");
    QCOMPARE(upper->geometry(), QRect(24, 24, 121, 33));
    QCOMPARE(lower->geometry(), QRect(24, 72, 121, 33));
    QVERIFY(upper->text().isEmpty() && lower->text().isEmpty());
    for (QPushButton* button : {upper, lower}) {
        QCOMPARE(button->font().family(), "Times New Roman");
        QCOMPARE(button->font().pointSizeF(), 9.75);
        QVERIFY(button->font().bold());
    }

    // setCaptions sets the upper and then the lower button's text.
    window.setCaptions("Čaroděj", "Theurhg");
    QCOMPARE(upper->text(), "Čaroděj");
    QCOMPARE(lower->text(), "Theurhg");

    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // The focus starts on the upper button, and Tab moves it to the lower.
    QCOMPARE(QApplication::focusWidget(), upper);
    QTest::keyClick(upper, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), lower);

    // Without a close button there is no other way out than a choice.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
}

void MainWindowTest::subpovolaniButtonsReportWhichOne()
{
    ui::SubpovolaniWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy chosen(&window, &ui::SubpovolaniWindow::chosen);
    // A mouse click and Space both press a button; the signal carries which one, in the order
    // pressed.
    QTest::mouseClick(child<QPushButton>(&window, "Command2"), Qt::LeftButton);
    QTest::keyClick(child<QPushButton>(&window, "Command1"), Qt::Key_Space);
    QCOMPARE(chosen.count(), 2);
    QCOMPARE(chosen[0][0].value<ui::SubpovolaniWindow::Button>(), ui::SubpovolaniWindow::Lower);
    QCOMPARE(chosen[1][0].value<ui::SubpovolaniWindow::Button>(), ui::SubpovolaniWindow::Upper);
}

void MainWindowTest::confirmationWindow()
{
    // Owned here, so the window is deleted when the test ends.
    auto window = std::make_unique<ui::ConfirmationWindow>();
    QCOMPARE(window->objectName(), "Form7");
    QCOMPARE(window->windowTitle(), "Tolem");
    QCOMPARE(window->size(), QSize(180, 70));
    // Unlike Form1 and Form4, this window has a close button.
    QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);

    auto* label = child<QLabel>(window.get(), "Label1");
    QCOMPARE(label->text(), "Postava je vygenerována, chcete vidět osobní deník?");
    QCOMPARE(label->geometry(), QRect(0, 0, 169, 45));
    QVERIFY(label->wordWrap());
    // Only horizontal centring is required of the alignment flags.
    QVERIFY(label->alignment() & Qt::AlignHCenter);
    QCOMPARE(label->font().family(), "MS Sans Serif");
    QCOMPARE(label->font().pointSizeF(), 9.75);
    // Wrapped, the question still fits above the buttons' text.
    QVERIFY(label->heightForWidth(label->width()) <= 45);

    auto* view = child<QPushButton>(window.get(), "Command1");
    auto* back = child<QPushButton>(window.get(), "Command2");
    QCOMPARE(view->text(), "Podívat");
    QCOMPARE(back->text(), "Zpět");
    QCOMPARE(view->geometry(), QRect(8, 40, 73, 25));
    // The two buttons sit side by side, 8 and 96 pixels from the left, each 73 by 25.
    QCOMPARE(back->geometry(), QRect(96, 40, 73, 25));

    QSignalSpy viewed(window.get(), &ui::ConfirmationWindow::viewRequested);
    QSignalSpy backed(window.get(), &ui::ConfirmationWindow::backRequested);
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // Podívat has the focus first, then Tab moves it to Zpět.
    QCOMPARE(QApplication::focusWidget(), view);
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), back);
    QTest::mouseClick(view, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    QCOMPARE(viewed.count(), 1);
    // Each button emits its own signal once.
    QCOMPARE(backed.count(), 1);
}

// QTEST_MAIN builds the application object and runs the private slots in declaration order.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
