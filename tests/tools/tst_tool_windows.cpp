// The dice, monster and About windows, and how the tool windows open and close.
#include "app/fonts.h"
#include "formkit/form_kit.h"
#include "rules/generation.h"
#include "tests/support/find_child.h"
#include "tests/support/postava_compare.h"
#include "tests/support/scripted_random.h"
#include "tools/about_window.h"
#include "tools/dice_window.h"
#include "tools/monster_window.h"
#include "tools/tool_windows.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double top = ScriptedRandom::top;

using Opener = void (tools::ToolWindows::*)();
using Accessor = QWidget* (tools::ToolWindows::*)() const;

// Reads the result label "Label1", which both the dice window and the monster window show.
QString labelText(QWidget* window)
{
    return child<QLabel>(window, "Label1")->text();
}

// The controls Tab visits, starting at the one that has the focus.
QStringList tabOrder(QWidget* window)
{
    QStringList names;
    QWidget* start = window->focusWidget();
    // With no focused widget there is no start for the chain, so the list stays empty.
    if (!start)
        return names;
    QWidget* widget = start;
    // The focus chain is circular, so the loop stops on coming back to the start; widgets without
    // Tab focus, such as labels, are walked past but not listed.
    do {
        if (widget->focusPolicy() & Qt::TabFocus)
            names << widget->objectName();
        widget = widget->nextInFocusChain();
    } while (widget != start);
    return names;
}

// Counts only visible top-level widgets, so a window that was hidden or closed and deleted counts
// as zero.
int openWindowsNamed(const QString& name)
{
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            ++count;
    return count;
}

bool centred(QWidget* window)
{
    // Compares against the available area of the window's own screen, which excludes task bars,
    // rather than the full screen.
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    const QPoint offset = window->frameGeometry().center() - screenCentre;
    // Placed before the frame is known: the frame may shift it by its width.
    return std::abs(offset.x()) <= 2 && std::abs(offset.y()) <= 2;
}

// Delivers pending deleteLater requests, so a QPointer to a closed window becomes null without
// running the event loop.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Pointers to member functions must be known to the meta-type system before they can be test data
// columns and be used with QFETCH.
Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Accessor)

class ToolWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test builds a window, so every window below measures and draws text
    // with the same font substitutes.
    void initTestCase() { app::registerFontSubstitutes(); }

    // Command1 is the six-sided die and Command2 the ten-sided one. The rows agree with face =
    // floor(draw × sides) + 1: 0.5 × 6 = 3 gives 4, and 0.6999 × 10 = 6.999 gives 7, just short of
    // 8.
    void dieFaces_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("face");
        QTest::newRow("6k lowest") << "Command1" << 0.0 << "1";
        QTest::newRow("6k highest") << "Command1" << top << "6";
        QTest::newRow("6k middle") << "Command1" << 0.5 << "4";
        QTest::newRow("10k lowest") << "Command2" << 0.0 << "1";
        QTest::newRow("10k highest") << "Command2" << top << "10";
        QTest::newRow("10k just below 0.7") << "Command2" << 0.6999 << "7";
    }

    void dieFaces()
    {
        QFETCH(QString, button);
        QFETCH(double, draw);
        QFETCH(QString, face);
        // A script of one draw, so a press that took more than one would show in taken().
        ScriptedRandom random{draw};
        tools::DiceWindow window(random);
        // Before any press the label is empty and building the window has taken no draw.
        QCOMPARE(labelText(&window), QString());
        QCOMPARE(random.taken(), 0u);
        child<QPushButton>(&window, qPrintable(button))->click();
        QCOMPARE(labelText(&window), face);
        QCOMPARE(random.taken(), 1u);
    }

    void everyPressIsOneDraw()
    {
        // Five draws for five presses. On the ten-sided die 0.25 × 10 = 2.5 gives 3, and top gives
        // 10.
        ScriptedRandom random{0.0, top, top, 0.0, 0.25};
        tools::DiceWindow window(random);
        auto* six = child<QPushButton>(&window, "Command1");
        auto* ten = child<QPushButton>(&window, "Command2");
        QStringList faces;
        for (QPushButton* button : {six, ten, six, ten, ten}) {
            button->click();
            faces << labelText(&window);
        }
        QCOMPARE(faces, (QStringList{"1", "10", "6", "1", "3"}));
        // Nothing is left in the script, so no press took more than its one draw.
        QCOMPARE(random.remaining(), 0u);
    }

    void diceLayout()
    {
        ScriptedRandom random;
        tools::DiceWindow window(random);
        QCOMPARE(window.objectName(), "Form9");
        QCOMPARE(window.windowTitle(), "Kostka");
        QCOMPARE(window.size(), QSize(211, 130));
        QCOMPARE(tabOrder(&window), (QStringList{"Command1", "Command2"}));
        // The four lines close a square around the result.
        QList<QPoint> corners;
        for (const char* name : {"Line1", "Line2", "Line3", "Line4"}) {
            auto* line = child<formkit::LineControl>(&window, name);
            corners << line->from() << line->to();
        }
        // Each of the four corners must be an endpoint of exactly two of the eight endpoints, so
        // the lines meet end to end in a closed square with sides of 56 pixels.
        for (QPoint corner : {QPoint(72, 16), QPoint(128, 16), QPoint(72, 72), QPoint(128, 72)})
            QCOMPARE(corners.count(corner), 2);
        // A 57-pixel rectangle from 72 reaches 128 inclusive, so the label may touch the square's
        // lines but not cross them.
        QVERIFY(QRect(72, 16, 57, 57).contains(child(&window, "Label1")->geometry()));
    }

    // The lowest draw shows the vitality itself, rounded down for 2,5. The highest shows ten times
    // the vitality less one: 3 gives 29, 1 gives 9, 2,5 gives 24. A decimal comma and a decimal
    // point are read alike.
    void monsterHitPoints_data()
    {
        QTest::addColumn<QString>("vitality");
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3 lowest") << "3" << 0.0 << "3";
        QTest::newRow("3 highest") << "3" << top << "29";
        QTest::newRow("1 highest") << "1" << top << "9";
        // A vitality of 0 shows 0 whatever the draw.
        QTest::newRow("0") << "0" << 0.7 << "0";
        QTest::newRow("2,5 lowest") << "2,5" << 0.0 << "2";
        QTest::newRow("2,5 highest") << "2,5" << top << "24";
        QTest::newRow("2.5 highest") << "2.5" << top << "24";
        QTest::newRow("placeholder") << "<Životaschopnost>" << 0.5 << "";
        QTest::newRow("empty") << "" << 0.5 << "";
        QTest::newRow("letters") << "abc" << 0.5 << "";
        // Every digit fits inside the window, or the result is refused.
        QTest::newRow("12 digits") << "10000000000" << 0.0 << "10000000000";
        // 99999999999 × 10 − 1 = 999999999989, twelve digits, which still fits the window.
        QTest::newRow("12 digits highest") << "99999999999" << top << "999999999989";
        QTest::newRow("21 digits") << "100000000000000000000" << 0.0 << "";
        QTest::newRow("negative 21 digits") << "-100000000000000000000" << 0.0 << "";
        // The tools' rule: a negative vitality, or one too large for exact hit points, is no number here.
        QTest::newRow("negative") << "-3" << 0.0 << "";
        // Ten times this is 9007199254741000, more than 2^53 = 9007199254740992, past which a
        // double no longer holds every whole number.
        QTest::newRow("above the largest exact") << "900719925474100" << 0.0 << "";
        // Spaces around the number are ignored.
        QTest::newRow("spaces around") << "  7 " << 0.0 << "7";
    }

    // Each row follows a first result, so a text that is no number is seen to clear it.
    void monsterHitPoints()
    {
        QFETCH(QString, vitality);
        QFETCH(double, draw);
        QFETCH(QString, shown);
        // The first draw serves the "5" press; the second serves the row's own press.
        ScriptedRandom random{0.0, draw};
        tools::MonsterWindow window(random);
        auto* text = child<QLineEdit>(&window, "Text1");
        auto* result = child<QLabel>(&window, "Label1");
        auto* generate = child<QPushButton>(&window, "Command1");
        text->setText("5");
        generate->click();
        // Vitality 5 with the lowest draw shows 5.
        QCOMPARE(result->text(), "5");
        text->setText(vitality);
        generate->click();
        QCOMPARE(result->text(), shown);
        // The script is used up even for refused texts, so every press takes one draw, whether or
        // not the text is a number.
        QCOMPARE(random.remaining(), 0u);
        // The label grows with its text from its fixed top-left corner.
        QCOMPARE(result->pos(), QPoint(40, 56));
        // The label must be at least as wide as its text and still end inside the window, which is
        // what the twelve-digit and refused rows test.
        QVERIFY(result->width() >= result->fontMetrics().horizontalAdvance(shown));
        QVERIFY(result->geometry().right() < window.width());
    }

    // However the box gets the focus, the first key typed replaces the placeholder.
    void monsterPlaceholderGivesWayToTyping_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("window opens") << "open";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("click") << "click";
        QTest::newRow("back to the window") << "reactivate";
    }

    // Uses ToolWindows, so the window is shown and given focus through showMonster.
    void monsterPlaceholderGivesWayToTyping()
    {
        QFETCH(QString, how);
        // One draw of 0.0 for the final press, so a vitality of 4 shows 4.
        ScriptedRandom random{0.0};
        tools::ToolWindows tools(random);
        tools.showMonster();
        QWidget* window = tools.monster();
        QVERIFY(QTest::qWaitForWindowActive(window));
        auto* text = child<QLineEdit>(window, "Text1");
        if (how == "tab") {
            // Tab from Command2 wraps to Text1, the first control in the window's tab order.
            child<QPushButton>(window, "Command2")->setFocus();
            QTest::keyClick(window->focusWidget(), Qt::Key_Tab);
        } else if (how == "click") {
            child<QPushButton>(window, "Command1")->setFocus();
            // Focus starts on Command1, so the click has to move the focus to the box.
            QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(text->width() / 2, text->height() / 2));
            QCoreApplication::processEvents(); // as before any next key
        } else if (how == "reactivate") {
            // Activating another window takes the activation away; the widget is destroyed at the
            // end of this block, after it has been hidden.
            QWidget other;
            other.show();
            QVERIFY(QTest::qWaitForWindowActive(&other));
            other.hide();
            tools.showMonster();
            QVERIFY(QTest::qWaitForWindowActive(window));
        }
        // Whichever way was used, the box must now hold the application focus.
        QCOMPARE(QApplication::focusWidget(), text);
        QTest::keyClicks(text, "4");
        // The typed "4" must replace the placeholder, not be added to it.
        QCOMPARE(text->text(), "4");
        child<QPushButton>(window, "Command1")->click();
        QCOMPARE(labelText(window), "4");
    }

    void monsterLayout()
    {
        ScriptedRandom random;
        tools::MonsterWindow window(random);
        QCOMPARE(window.objectName(), "Form5");
        QCOMPARE(window.windowTitle(), "Generator životů");
        QCOMPARE(window.size(), QSize(172, 137));
        QCOMPARE(child<QLineEdit>(&window, "Text1")->text(), "<Životaschopnost>");
        QCOMPARE(tabOrder(&window), (QStringList{"Text1", "Command1", "Command2"}));
        // Enter and Escape belong to the focused control only.
        for (const char* name : {"Command1", "Command2"}) {
            auto* button = child<QPushButton>(&window, name);
            // Neither button is a default or auto-default button, so Enter in the text box presses
            // neither of them.
            QVERIFY(!button->autoDefault());
            QVERIFY(!button->isDefault());
        }
    }

    void aboutHidesOnOkAndEnter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("Enter on the button") << "button";
        QTest::newRow("Return on the window") << "window";
    }

    void aboutHidesOnOkAndEnter()
    {
        QFETCH(QString, how);
        tools::AboutWindow window;
        auto* ok = child<QPushButton>(&window, "Command1");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (how == "click")
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (how == "button")
            QTest::keyClick(ok, Qt::Key_Enter);
        else
            QTest::keyClick(&window, Qt::Key_Return);
        // Only hidden: the window is a local object and still exists.
        QVERIFY(!window.isVisible());
    }

    void aboutLayout()
    {
        tools::AboutWindow window;
        QCOMPARE(window.objectName(), "Form3");
        QCOMPARE(window.windowTitle(), "O Programu");
        QCOMPARE(window.size(), QSize(301, 182));
        // With no close button and no system menu, OK is the only way to dismiss the window.
        QVERIFY(!(window.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        // As the default button, Command1 takes Return pressed on the window itself, which the
        // "window" row above depends on.
        QVERIFY(child<QPushButton>(&window, "Command1")->isDefault());
        QCOMPARE(tabOrder(&window), QStringList{"Command1"});
        // A corner pixel inside the border must show the grey background 192, 192, 192.
        QCOMPARE(window.grab().toImage().pixelColor(2, 2), QColor(192, 192, 192));
        // The name carries 27 leading spaces, which leave no ink, so its letters sit to the right
        // of the label's left edge.
        QCOMPARE(child<QLabel>(&window, "Label1")->text(), QString(27, ' ') + "Tolem");
        // Every caption fits its box on one line.
        for (const char* name : {"Label1", "Label2", "Label3", "Label5", "Label6", "Label7", "Label8"}) {
            auto* label = child<QLabel>(&window, name);
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
        }
    }

    // The name and the version line stand on one centre line, as drawn.
    void aboutNameCentredOverVersion()
    {
        tools::AboutWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        // Scans the label's box, clipped to the window, for pixels darker than grey 96 and returns
        // the midpoint of the leftmost and rightmost one. If the box has no ink, left and right
        // keep their crossed starting values and the midpoint is the box's own centre.
        const auto inkCentre = [&](const char* name) {
            const QRect box = child(&window, name)->geometry() & window.rect();
            int left = box.right(), right = box.left();
            for (int y = box.top(); y <= box.bottom(); ++y)
                for (int x = box.left(); x <= box.right(); ++x)
                    if (qGray(shot.pixel(x, y)) < 96) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            return (left + right) / 2.0;
        };
        const double name = inkCentre("Label1"), version = inkCentre("Label2");
        QVERIFY2(std::abs(name - version) <= 2,
                 qPrintable(QString("name at %1, version at %2").arg(name).arg(version)));
    }

    // The experience table (Form6) and help (Form8) rows check opening only; their contents are
    // not tested here.
    void openingTwiceLeavesOneWindow_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<Accessor>("window");
        QTest::addColumn<QString>("form");
        QTest::newRow("dice") << &tools::ToolWindows::showDice << &tools::ToolWindows::dice << "Form9";
        QTest::newRow("monster") << &tools::ToolWindows::showMonster << &tools::ToolWindows::monster << "Form5";
        QTest::newRow("table") << &tools::ToolWindows::showExperienceTable << &tools::ToolWindows::experienceTable
                               << "Form6";
        QTest::newRow("help") << &tools::ToolWindows::showHelp << &tools::ToolWindows::help << "Form8";
        QTest::newRow("about") << &tools::ToolWindows::showAbout << &tools::ToolWindows::about << "Form3";
    }

    void openingTwiceLeavesOneWindow()
    {
        QFETCH(Opener, open);
        QFETCH(Accessor, window);
        QFETCH(QString, form);
        ScriptedRandom random;
        tools::ToolWindows tools(random);
        // No window exists before its first show call.
        QCOMPARE((tools.*window)(), nullptr);
        (tools.*open)();
        QPointer<QWidget> first = (tools.*window)();
        QVERIFY(first);
        QCOMPARE(first->objectName(), form);
        QVERIFY(first->isVisible());
        QVERIFY(first->isWindow());
        QCOMPARE(first->parentWidget(), nullptr);
        QVERIFY(centred(first));
        // A minimum size equal to the maximum size means the window cannot be resized.
        QCOMPARE(first->minimumSize(), first->maximumSize());
        QVERIFY(!(first->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // Of these windows, only About (Form3) lacks a close button.
        QCOMPARE(bool(first->windowFlags() & Qt::WindowCloseButtonHint), form != "Form3");
        (tools.*open)();
        // Opening again returns the same object, and no second copy of the form is visible.
        QCOMPARE((tools.*window)(), first.data());
        QCOMPARE(openWindowsNamed(form), 1);
        tools.closeAll();
        // The window is already gone when closeAll returns, without the test delivering any
        // deferred deletes.
        QVERIFY(!first);
    }

    // About is left out: it is hidden and kept rather than closed, as aboutKeepsItsPlace checks.
    void closedWindowComesBackFresh_data()
    {
        QTest::addColumn<Opener>("open");
        QTest::addColumn<Accessor>("window");
        QTest::newRow("dice") << &tools::ToolWindows::showDice << &tools::ToolWindows::dice;
        QTest::newRow("monster") << &tools::ToolWindows::showMonster << &tools::ToolWindows::monster;
        QTest::newRow("table") << &tools::ToolWindows::showExperienceTable << &tools::ToolWindows::experienceTable;
        QTest::newRow("help") << &tools::ToolWindows::showHelp << &tools::ToolWindows::help;
    }

    void closedWindowComesBackFresh()
    {
        QFETCH(Opener, open);
        QFETCH(Accessor, window);
        // One draw of 0.5 for the single die or monster press made before closing.
        ScriptedRandom random{0.5};
        tools::ToolWindows tools(random);
        (tools.*open)();
        QPointer<QWidget> first = (tools.*window)();
        const QString form = first->objectName();
        // The window's result, text and position are changed first, so the reopened window can be
        // seen to start over.
        if (form == "Form9")
            child<QPushButton>(first, "Command1")->click();
        if (form == "Form5") {
            child<QLineEdit>(first, "Text1")->setText("4");
            child<QPushButton>(first, "Command1")->click();
        }
        first->move(first->pos() + QPoint(50, 40));

        // close() must accept the request; a refused close returns false.
        QVERIFY(first->close());
        QCOMPARE((tools.*window)(), nullptr); // even before the deferred delete
        flushDeletes();
        QVERIFY(!first);
        QCOMPARE(openWindowsNamed(form), 0);

        (tools.*open)();
        QWidget* second = (tools.*window)();
        QVERIFY(second);
        // The new window is centred again, even though the old one had been moved.
        QVERIFY(centred(second));
        if (form == "Form9" || form == "Form5")
            QCOMPARE(labelText(second), QString());
        if (form == "Form5")
            QCOMPARE(child<QLineEdit>(second, "Text1")->text(), "<Životaschopnost>");
        QCOMPARE(openWindowsNamed(form), 1);
    }

    // Command2 hides the monster window but keeps the object, its texts and its position.
    void monsterOkHidesAndKeepsTexts()
    {
        ScriptedRandom random{top};
        tools::ToolWindows tools(random);
        tools.showMonster();
        QPointer<QWidget> window = tools.monster();
        child<QLineEdit>(window, "Text1")->setText("3");
        child<QPushButton>(window, "Command1")->click();
        const QPoint place = window->pos() + QPoint(30, 20);
        window->move(place);
        child<QPushButton>(window, "Command2")->click();
        QVERIFY(window);
        QVERIFY(!window->isVisible());

        tools.showMonster();
        QCOMPARE(tools.monster(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(child<QLineEdit>(window, "Text1")->text(), "3");
        // Vitality 3 with the top draw gives 29, as in the hit point rows above.
        QCOMPARE(labelText(window), "29");
        QCOMPARE(window->pos(), place);
    }

    void aboutKeepsItsPlace()
    {
        ScriptedRandom random;
        tools::ToolWindows tools(random);
        tools.showAbout();
        QPointer<QWidget> window = tools.about();
        const QPoint place = window->pos() + QPoint(-60, 35);
        window->move(place);
        // Return on OK hides the window, as in aboutHidesOnOkAndEnter.
        QTest::keyClick(child(window, "Command1"), Qt::Key_Return);
        QVERIFY(window && !window->isVisible());
        tools.showAbout();
        QCOMPARE(tools.about(), window.data());
        QVERIFY(window->isVisible());
        QCOMPARE(window->pos(), place);
    }

    // The die and the generation share one sequence of draws.
    void dieBetweenGenerationsShiftsTheNextCharacter()
    {
        // One run input is shared by all three rolls, so only the draws differ between them.
        const rules::RunInput input{"Bořek", "Člověk", "Válečník", "1.úroveň"};
        const std::vector<double> first{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
        const std::vector<double> second{0.9, 0.05, 0.95, 0.15, 0.85, 0.25, 0.75, 0.35};
        ScriptedRandom shared(first);
        // The script is the first generation's eight draws, then the die's 0.99, then the second
        // generation's eight.
        shared.script({0.99});
        shared.script(second);
        tools::DiceWindow dice(shared);

        rules::rollPostava(input, shared);
        // The first generation uses exactly its eight draws.
        QCOMPARE(shared.taken(), first.size());
        child<QPushButton>(&dice, "Command1")->click();
        // 0.99 on the six-sided die gives 6.
        QCOMPARE(labelText(&dice), "6");
        const rules::Postava next = rules::rollPostava(input, shared).postava;
        QCOMPARE(shared.remaining(), 0u);

        // Replaying the second list alone gives the same character, so the die took exactly the
        // one draw between the generations.
        ScriptedRandom shifted(second);
        COMPARE_POSTAVA(next, rules::rollPostava(input, shifted).postava);
        std::vector<double> unshifted{0.99};
        // Without the die press, the second roll would start on 0.99. That list keeps eight draws
        // by dropping the last of the second list, and it must give a different character.
        unshifted.insert(unshifted.end(), second.begin(), second.end() - 1);
        ScriptedRandom withoutDie(unshifted);
        QVERIFY(next != rules::rollPostava(input, withoutDie).postava);
    }
};

QTEST_MAIN(ToolWindowsTest)
#include "tst_tool_windows.moc"
