// The whole program over scripted draws: which window follows which, what the
// record and the sheet hold after each step, and how the program ends.

#include "app/fonts.h"
#include "app/platform_random.h"
#include "rules/completion.h"
#include "tests/support/find_child.h"
#include "tests/support/flow_session.h"
#include "tools/tool_windows.h"

#include <QAction>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>

#include <vector>

// Runs the whole program through a FlowSession whose random source replays scripted draws, then
// checks which forms are visible, what the record (postava) holds and what the sheet shows after
// each click. Expected records are rebuilt with the same rules functions, input and draw lists,
// through rolled and completed, so each test compares the windows' result with a computation that
// uses no window. The perform helper turns short step names into clicks, so the data-driven table
// can describe a whole sequence as a string list. Registering RunInput as a metatype lets it be a
// QTest data column. QtTest runs the slots in declaration order, which is why the test that leaves
// the application quitting comes last.
Q_DECLARE_METATYPE(rules::RunInput)

namespace {

using Draws = std::vector<double>;

// The Subpovolani a first-level record must hold: thirty-two hyphens.
const std::string hyphens(32, '-');

// What the rules make of the same texts and draws, without any window.
rules::Postava rolled(const rules::RunInput& input, const Draws& draws)
{
    // Each helper makes its own replay, so it reads the list from its first draw, apart from the
    // session's random source.
    ScriptedRandom replay(draws);
    return rules::rollPostava(input, replay).postava;
}

// Takes the record by value and returns the completed copy, so the caller keeps the uncompleted
// record; an empty draw list fits a completion that draws nothing.
rules::Postava completed(rules::Postava postava, const rules::RunInput& input, const Draws& draws)
{
    ScriptedRandom replay(draws);
    rules::completeSheet(postava, input, replay);
    return postava;
}

// The fields are given in RunInput's order: name, race, profession, level.
rules::RunInput runInput(const char* name, const char* race, const char* profession, const char* level)
{
    return {name, race, profession, level};
}

// The step names of the window table below; false, saying why, when a step
// cannot be taken. Called as QVERIFY(perform(...)).
[[nodiscard]] bool perform(FlowSession& session, const QString& step)
{
    // Every generate step types the same Elf Kouzelník named Jan and changes only the level text;
    // the three texts lead to Form4, to Form7 and to no window, as the table below expects.
    const auto generate = [&](const char* level) {
        fill(session.main(), runInput("Jan", "Elf", "Kouzelník", level));
        return click(&session.main(), "Command1");
    };
    if (step == "gen6")
        return generate("6.úroveň");
    if (step == "gen1")
        return generate("1.úroveň");
    if (step == "genX")
        return generate("Úroveň");
    if (step == "upper")
        return click(&session.form4(), "Command1");
    if (step == "lower")
        return click(&session.form4(), "Command2");
    if (step == "view")
        return click(session.form7(), "Command1");
    if (step == "back")
        return click(session.form7(), "Command2");
    if (step == "sheetBack") {
        // The sheet's Zpět is a menu action, not a button, so it is triggered directly and this
        // step cannot fail.
        child<QAction>(&session.sheet(), "mnuZpet")->trigger();
        return true;
    }
    if (step == "close7") {
        if (!session.form7()) {
            qWarning("no Form7 to close");
            return false;
        }
        session.form7()->close();
        // Flushing deferred deletes destroys the closed window before the next step, so a later
        // gen1 has to build a new Form7.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    }
    // This step succeeds only when close() reports false.
    if (step == "close4")
        return !session.form4().close(); // it refuses
    if (step == "close2")
        return !session.sheet().close(); // it hides instead
    // A misspelt step name in the table fails its row here, not silently.
    qWarning("unknown step %s", qPrintable(step));
    return false;
}

} // namespace

class GenerationFlowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once before every other slot, so every window these tests build uses the same font
    // substitutions.
    void initTestCase();

    void startsWithTheMainWindowCentred();
    void windowsAfterEachStep_data();
    void windowsAfterEachStep();
    void firstLevelCharacter();
    void sixthLevelCharacter_data();
    void sixthLevelCharacter();
    void runWithoutLevel_data();
    void runWithoutLevel();
    void captionsPersistUntilARunNamesAProfession();
    void firstLevelRunWhileSubpovolaniWindowIsOpen();
    void generateTwiceAtSixthLevel();
    void completionUsesTheRunThatMadeTheRecord();
    void openSheetFollowsEveryNewRecord();
    void confirmationWindowKeepsItsPlaceUntilClosed();
    void menusOpenTheToolWindows_data();
    void menusOpenTheToolWindows();
    void closeRequests();
    void konecClosesEverything();
    void platformRandomStartsFresh();
    void noDisplayIsExplained();
    // Last: it leaves the application quitting.
    void sessionEndClosesEverything();
};

void GenerationFlowTest::initTestCase()
{
    app::registerFontSubstitutes();
}

void GenerationFlowTest::startsWithTheMainWindowCentred()
{
    FlowSession session;
    ui::MainWindow& main = session.main();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    // Right after start, only the main window is visible.
    QCOMPARE(visibleForms(), QStringList{"Form1"});
    // Placed before it had a frame, so off by at most half the frame.
    const QPoint centre = main.screen()->availableGeometry().center();
    // The frame offset is the distance from the frame's corner to the client's corner; its
    // Manhattan length plus 2 is the tolerance. For example, a 1 pixel side border and a 30 pixel
    // title bar allow up to 33 pixels.
    const QPoint frame = main.geometry().topLeft() - main.frameGeometry().topLeft();
    QVERIFY2(
        (main.frameGeometry().center() - centre).manhattanLength() <= 2 + frame.manhattanLength(),
        qPrintable(QString("at %1,%2").arg(main.frameGeometry().center().x()).arg(main.frameGeometry().center().y())));
    // The first focus is on the race list, Combo1, not on the name box.
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(&main, "Combo1"));
    // With no run yet, the record equals a default-built Postava.
    QCOMPARE(session.postava(), rules::Postava{});
}

// clang-format off
void GenerationFlowTest::windowsAfterEachStep_data()
{
    // Each row gives steps run in order from a fresh session and, by object name, the forms
    // expected visible afterwards.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("visible");

    // none means only the main window is showing.
    const QStringList none{"Form1"};
    QTest::newRow("start") << QStringList{} << none;
    QTest::newRow("sixth level asks for the sub-profession") << QStringList{"gen6"} << QStringList{"Form1", "Form4"};
    QTest::newRow("first level asks about the sheet") << QStringList{"gen1"} << QStringList{"Form1", "Form7"};
    QTest::newRow("any other level opens nothing") << QStringList{"genX"} << none;
    QTest::newRow("upper button") << QStringList{"gen6", "upper"} << QStringList{"Form1", "Form7"};
    QTest::newRow("lower button") << QStringList{"gen6", "lower"} << QStringList{"Form1", "Form7"};
    QTest::newRow("Podívat shows the sheet") << QStringList{"gen6", "lower", "view"} << QStringList{"Form1", "Form2"};
    QTest::newRow("Zpět") << QStringList{"gen1", "back"} << none;
    QTest::newRow("sheet's Zpět") << QStringList{"gen1", "view", "sheetBack"} << none;
    // A first-level run while Form4 waits adds Form7 and leaves Form4 open.
    QTest::newRow("first level while Form4 is open")
        << QStringList{"gen6", "gen1"} << QStringList{"Form1", "Form4", "Form7"};
    // After a sub-profession choice, Form7 from the earlier run is shown again, and no second one
    // appears.
    QTest::newRow("Form7 left open from before") << QStringList{"gen1", "gen6", "upper"} << QStringList{"Form1", "Form7"};
    // A run that opens no window still leaves an already shown sheet visible.
    QTest::newRow("a new run leaves the sheet open") << QStringList{"gen1", "view", "genX"} << QStringList{"Form1", "Form2"};
    QTest::newRow("sheet shown again") << QStringList{"gen1", "view", "sheetBack", "gen1", "view"}
                                       << QStringList{"Form1", "Form2"};
    QTest::newRow("Form7's close button") << QStringList{"gen1", "close7"} << none;
    // After close7 destroyed the window, the next first-level run brings up a new one.
    QTest::newRow("Form7 again after closing") << QStringList{"gen1", "close7", "gen1"} << QStringList{"Form1", "Form7"};
    QTest::newRow("Form4 cannot be closed") << QStringList{"gen6", "close4"} << QStringList{"Form1", "Form4"};
    QTest::newRow("closing the sheet hides it") << QStringList{"gen1", "view", "close2"} << none;
}
// clang-format on

void GenerationFlowTest::windowsAfterEachStep()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, visible);
    FlowSession session;
    // A large supply of 0.5 draws; this test checks only which windows show, not the values drawn.
    session.random.script(Draws(100, 0.5));
    QCOMPARE(visibleForms(), QStringList{"Form1"});
    for (const QString& step : steps)
        QVERIFY2(perform(session, step), qPrintable(step));
    QCOMPARE(visibleForms(), visible);
}

void GenerationFlowTest::firstLevelCharacter()
{
    FlowSession session;
    const rules::RunInput input = runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň");
    // Eight draws, all taken by this first-level run, as taken() shows next; replaying the same
    // list through rolled must give an equal record.
    const Draws draws{0.0, 0.0, ScriptedRandom::top, 0.0, 0.5, ScriptedRandom::top, 0.25, 0.75};
    session.random.script(draws);
    // Counts record changes: one after Generuj and a second after the completion.
    QSignalSpy changes(&session.flow(), &ui::GenerationFlow::postavaChanged);

    fill(session.main(), input);
    QVERIFY(click(&session.main(), "Command1"));
    QCOMPARE(session.random.taken(), 8u);
    // The expected record comes from the same input and draws, without any window.
    const rules::Postava run = rolled(input, draws);
    COMPARE_POSTAVA(session.postava(), run);
    QCOMPARE(session.postava().Jmeno, "Bořivoj");
    QCOMPARE(session.postava().Uroven, "I");
    QCOMPARE(session.postava().Subpovolani, hyphens);
    QCOMPARE(session.postava().Zkusenost, "0");
    // Money, height and weight fixed by these draws; Zivoty stays empty until the completion fills
    // it.
    QCOMPARE(session.postava().Penize, "70");
    QCOMPARE(session.postava().Vyska, "165");
    QCOMPARE(session.postava().Vaha, "114");
    QVERIFY(session.postava().Zivoty.empty());
    QCOMPARE(changes.count(), 1);
    COMPARE_SHEET(session.sheet(), run);

    // A first-level Válečník's hit points take no draw.
    QVERIFY(click(session.form7(), "Command1"));
    QCOMPARE(session.random.taken(), 8u);
    // The completion is replayed with no draws, matching taken() staying at 8.
    const rules::Postava sheet = completed(run, input, {});
    COMPARE_POSTAVA(session.postava(), sheet);
    QVERIFY(!session.postava().Zivoty.empty());
    // Podívat on Form7 shows the sheet with the completed record.
    QVERIFY(session.sheet().isVisible());
    COMPARE_SHEET(session.sheet(), sheet);
    QCOMPARE(changes.count(), 2);
}

// clang-format off
void GenerationFlowTest::sixthLevelCharacter_data()
{
    QTest::addColumn<QString>("race");
    QTest::addColumn<QString>("profession");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QString>("zkusenost");

    QTest::newRow("Kouzelník, Mág") << "Elf" << "Kouzelník" << "Command1" << QStringList{"Mág", "Čaroděj"} << "10 750";
    QTest::newRow("Válečník, Šermíř") << "Trpaslík" << "Válečník" << "Command2" << QStringList{"Bojovník", "Šermíř"}
                                      << "7 400";
    QTest::newRow("Hraničář, Druid") << "Elf" << "Hraničář" << "Command1" << QStringList{"Druid", "Chodec"} << "8 225";
    QTest::newRow("Hraničář, Chodec") << "Elf" << "Hraničář" << "Command2" << QStringList{"Druid", "Chodec"} << "8 225";
    QTest::newRow("Alchymista, Theurhg") << "Kroll" << "Alchymista" << "Command2" << QStringList{"Pyrofor", "Theurhg"}
                                         << "9 325";
    QTest::newRow("Zloděj, Lupič") << "Hobit" << "Zloděj" << "Command1" << QStringList{"Lupič", "Sicco"} << "7 450";
}
// clang-format on

void GenerationFlowTest::sixthLevelCharacter()
{
    QFETCH(QString, race);
    QFETCH(QString, profession);
    QFETCH(QString, button);
    QFETCH(QStringList, captions);
    QFETCH(QString, zkusenost);

    FlowSession session;
    // Built directly, because race and profession come from the data row as QStrings.
    const rules::RunInput input{"Jana", race.toStdString(), profession.toStdString(), "6.úroveň"};
    // Obratnost takes the lowest value of its range.
    const Draws draws{0.5, 0.5, 0.5, 0.5, 0.5, 0.0, ScriptedRandom::top, 0.5};
    session.random.script(draws);
    fill(session.main(), input);
    QVERIFY(click(&session.main(), "Command1"));

    // A sixth-level run shows Form4, whose two captions depend on the profession.
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form4"}));
    QCOMPARE(child<QPushButton>(&session.form4(), "Command1")->text(), captions[0]);
    QCOMPARE(child<QPushButton>(&session.form4(), "Command2")->text(), captions[1]);
    rules::Postava expected = rolled(input, draws);
    COMPARE_POSTAVA(session.postava(), expected);
    QCOMPARE(session.postava().Uroven, "IIIIII");
    QCOMPARE(QString::fromStdString(session.postava().Zkusenost), zkusenost);
    // At sixth level Subpovolani stays empty until a button is chosen, unlike the first level's
    // hyphens.
    QVERIFY(session.postava().Subpovolani.empty());

    // Command1 is the upper button, so it picks the first caption.
    const QString chosen = captions[button == "Command1" ? 0 : 1];
    // Kept to show below that a Chodec replaces the magic energy of the run.
    const std::string runMagenergie = expected.Magenergie;
    QVERIFY(click(&session.form4(), button.toUtf8().constData()));
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form7"}));
    // The expected record follows the same choice through the rules, with the run's input.
    rules::chooseSubpovolani(expected, chosen.toStdString(), input);
    COMPARE_POSTAVA(session.postava(), expected);
    QCOMPARE(QString::fromStdString(session.postava().Subpovolani), chosen);
    COMPARE_SHEET(session.sheet(), expected);
    if (chosen == "Chodec") {
        // A Chodec takes his own magic energy, not the Druid's the run gave.
        QCOMPARE(session.postava().Magenergie, "16");
        QVERIFY(runMagenergie != "16");
    }

    // Sixth-level hit points: one more draw.
    session.random.script({ScriptedRandom::top});
    QVERIFY(click(session.form7(), "Command1"));
    QCOMPARE(session.random.taken(), draws.size() + 1);
    expected = completed(expected, input, {ScriptedRandom::top});
    COMPARE_POSTAVA(session.postava(), expected);
    // Podívat hides Form7 and shows the sheet beside the main window.
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form2"}));
    COMPARE_SHEET(session.sheet(), expected);
}

void GenerationFlowTest::runWithoutLevel_data()
{
    // Each row gives the texts typed, the draws the run takes, and the record's fields expected by
    // their index, built through postavaWith.
    QTest::addColumn<rules::RunInput>("input");
    QTest::addColumn<Draws>("draws");
    QTest::addColumn<FieldTexts>("fields");

    // Level texts that match no known level, even one with a space after the dot, open no window
    // and take only one draw.
    QTest::newRow("placeholders untouched")
        << runInput("<Jméno>", "<Rasa>", "<Povolání>", "Úroveň") << Draws{0.5}
        << FieldTexts{{1, "<Jméno>"}, {2, "<Povolání>"}, {12, "<Rasa>"}, {24, "85"}};
    QTest::newRow("level typed with a space")
        << runInput("Ema", "<Rasa>", "Kouzelník", "6. úroveň") << Draws{ScriptedRandom::top}
        << FieldTexts{{1, "Ema"}, {2, "Kouzelník"}, {12, "<Rasa>"}, {23, "10 750"}, {24, "99"}};
    // A race typed in lower case is kept as typed in the record.
    QTest::newRow("race in lower case names nothing")
        << runInput("", "elf", "Zloděj", "") << Draws{0.0}
        << FieldTexts{{1, ""}, {2, "Zloděj"}, {12, "elf"}, {23, "7 450"}, {24, "70"}};
}

void GenerationFlowTest::runWithoutLevel()
{
    QFETCH(rules::RunInput, input);
    QFETCH(Draws, draws);
    QFETCH(FieldTexts, fields);

    FlowSession session;
    session.random.script(draws);
    fill(session.main(), input);
    QVERIFY(click(&session.main(), "Command1"));
    // The run takes every scripted draw, no more and no fewer.
    QCOMPARE(session.random.taken(), draws.size());
    QCOMPARE(visibleForms(), QStringList{"Form1"});
    COMPARE_POSTAVA(session.postava(), postavaWith(fields));
    // Hidden, the sheet still shows the current record.
    COMPARE_SHEET(session.sheet(), session.postava());
}

void GenerationFlowTest::captionsPersistUntilARunNamesAProfession()
{
    FlowSession session;
    // Form4 exists from the start, so its buttons can be held before any sixth-level run.
    auto* upper = child<QPushButton>(&session.form4(), "Command1");
    auto* lower = child<QPushButton>(&session.form4(), "Command2");

    // No run has named a profession yet: two empty buttons, and an empty choice.
    session.random.script({0.5, 0.5, 0.5});
    fill(session.main(), runInput("Jan", "Elf", "Mág", "6.úroveň"));
    QVERIFY(click(&session.main(), "Command1"));
    QVERIFY(upper->text().isEmpty() && lower->text().isEmpty());
    QVERIFY(click(&session.form4(), "Command1"));
    QCOMPARE(session.postava().Subpovolani, "");

    // Alchymista sets the captions; eight draws cover this run.
    session.random.script(Draws(8, 0.5));
    retype(session.main(), "Combo2", "Alchymista");
    QVERIFY(click(&session.main(), "Command1"));
    QCOMPARE(upper->text(), "Pyrofor");

    // Runs that name no profession, at either level, leave the captions.
    session.random.script(Draws(3, 0.5));
    retype(session.main(), "Combo2", "alchymista");
    retype(session.main(), "Combo3", "1.úroveň");
    QVERIFY(click(&session.main(), "Command1"));
    session.random.script(Draws(3, 0.5));
    retype(session.main(), "Combo3", "6.úroveň");
    QVERIFY(click(&session.main(), "Command1"));
    QCOMPARE(upper->text(), "Pyrofor");
    QCOMPARE(lower->text(), "Theurhg");
    QVERIFY(click(&session.form4(), "Command2"));
    QCOMPARE(session.postava().Subpovolani, "Theurhg");
    // The record keeps the profession as typed; only the captions come from the earlier run.
    QCOMPARE(session.postava().Povolani, "alchymista");
}

void GenerationFlowTest::firstLevelRunWhileSubpovolaniWindowIsOpen()
{
    FlowSession session;
    // Sixteen draws cover both runs.
    session.random.script(Draws(16, 0.5));
    fill(session.main(), runInput("Jan", "Elf", "Kouzelník", "6.úroveň"));
    QVERIFY(click(&session.main(), "Command1"));
    fill(session.main(), runInput("Jan", "Hobit", "Zloděj", "1.úroveň"));
    QVERIFY(click(&session.main(), "Command1"));

    // The first-level run opens Form7 while Form4 stays shown, now with the Zloděj captions.
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form4", "Form7"}));
    QCOMPARE(child<QPushButton>(&session.form4(), "Command1")->text(), "Lupič");
    QCOMPARE(child<QPushButton>(&session.form4(), "Command2")->text(), "Sicco");
    // The new first-level record holds hyphens until the Form4 that is still open is answered.
    QCOMPARE(session.postava().Subpovolani, hyphens);

    // Kept to check that answering Form4 reuses this confirmation window rather than making
    // another.
    ui::ConfirmationWindow* confirmation = session.form7();
    QVERIFY(click(&session.form4(), "Command2"));
    // The choice applies to the current first-level record, whose level stays I.
    QCOMPARE(session.postava().Subpovolani, "Sicco");
    QCOMPARE(session.postava().Uroven, "I");
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form7"}));
    QCOMPARE(session.form7(), confirmation);
}

void GenerationFlowTest::generateTwiceAtSixthLevel()
{
    FlowSession session;
    session.random.script(Draws(16, 0.5));
    fill(session.main(), runInput("Jan", "Člověk", "Válečník", "6.úroveň"));
    QVERIFY(click(&session.main(), "Command1"));
    retype(session.main(), "Combo2", "Zloděj");
    QVERIFY(click(&session.main(), "Command1"));

    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form4"}));
    // Counts Form4 among all top-level widgets, showing that a second sixth-level run reuses the
    // one window.
    int subpovolaniWindows = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        subpovolaniWindows += window->objectName() == "Form4";
    QCOMPARE(subpovolaniWindows, 1);
    QCOMPARE(child<QPushButton>(&session.form4(), "Command1")->text(), "Lupič");
    // The captions and the record follow the second run's profession.
    QCOMPARE(session.postava().Povolani, "Zloděj");
}

// Boxes changed between "Generuj" and "Podívat" do not mix two characters on
// one sheet: the completion follows the run that made the record.
void GenerationFlowTest::completionUsesTheRunThatMadeTheRecord()
{
    FlowSession session;
    const rules::RunInput input = runInput("Jan", "Elf", "Válečník", "6.úroveň");
    // Eight draws for the sixth-level run; the completion takes a ninth, scripted after the boxes
    // change.
    const Draws draws(8, 0.5);
    session.random.script(draws);
    fill(session.main(), input);
    QVERIFY(click(&session.main(), "Command1"));
    QVERIFY(click(&session.form4(), "Command1"));

    // The retyped boxes describe another character; the completion must still follow the first
    // input.
    fill(session.main(), runInput("Jiný", "Kroll", "Kouzelník", "1.úroveň"));
    session.random.script({0.0});
    QVERIFY(click(session.form7(), "Command1"));

    QCOMPARE(session.random.taken(), 9u);
    rules::Postava expected = rolled(input, draws);
    // Command1 on Form4 is the upper button, which for a Válečník is Bojovník, as
    // sixthLevelCharacter's table shows.
    rules::chooseSubpovolani(expected, "Bojovník", input);
    COMPARE_POSTAVA(session.postava(), completed(expected, input, {0.0}));
    COMPARE_SHEET(session.sheet(), session.postava());
}

void GenerationFlowTest::openSheetFollowsEveryNewRecord()
{
    FlowSession session;
    session.random.script(Draws(8, 0.5));
    fill(session.main(), runInput("Jan", "Barbar", "Válečník", "1.úroveň"));
    QVERIFY(click(&session.main(), "Command1"));
    QVERIFY(click(session.form7(), "Command1"));
    QVERIFY(session.sheet().isVisible());
    QVERIFY(!session.postava().Zivoty.empty());

    // The next run shows at once, without the completion's values.
    const rules::RunInput next = runInput("Olga", "Kudůk", "Alchymista", "Úroveň");
    const Draws draws(8, 0.25);
    session.random.script(draws);
    fill(session.main(), next);
    QVERIFY(click(&session.main(), "Command1"));
    QVERIFY(session.sheet().isVisible());
    COMPARE_POSTAVA(session.postava(), rolled(next, draws));
    COMPARE_SHEET(session.sheet(), session.postava());
    // Text4 and Text26 are empty again, since the new record has not been completed.
    QVERIFY(child<QLineEdit>(&session.sheet(), "Text4")->text().isEmpty());
    QVERIFY(child<QLineEdit>(&session.sheet(), "Text26")->text().isEmpty());
}

void GenerationFlowTest::confirmationWindowKeepsItsPlaceUntilClosed()
{
    FlowSession session;
    session.random.script(Draws(100, 0.5));
    QVERIFY(perform(session, "gen1"));
    // QPointer becomes null once the window is deleted, which the check below relies on.
    QPointer<ui::ConfirmationWindow> first = session.form7();
    QVERIFY(first);
    // Moved so that a reused window can be told apart from a newly centred one.
    first->move(7, 9);
    QVERIFY(perform(session, "back"));
    QVERIFY(perform(session, "gen1"));
    // Zpět hides the window without destroying it: the next first-level run brings back the same
    // object at the same place.
    QCOMPARE(session.form7(), first.data());
    QCOMPARE(first->pos(), QPoint(7, 9));

    // Its close button destroys it, and the flow forgets it before it is gone;
    // the next one is new, centred and in its first state.
    QVERIFY(first->close());
    // The flow drops its pointer as soon as close() returns, before deferred deletion runs.
    QVERIFY(!session.form7());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(first.isNull());
    QVERIFY(perform(session, "gen1"));
    ui::ConfirmationWindow* fresh = session.form7();
    QVERIFY(fresh && fresh->isVisible());
    // Centred before it has a frame, so off by at most half the frame.
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QPoint frame = fresh->geometry().topLeft() - fresh->frameGeometry().topLeft();
    QVERIFY2(
        (fresh->frameGeometry().center() - centre).manhattanLength() <= 2 + frame.manhattanLength(),
        qPrintable(
            QString("at %1,%2").arg(fresh->frameGeometry().center().x()).arg(fresh->frameGeometry().center().y())));
    // Activated so focus can be checked: the new window starts with Podívat focused.
    fresh->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(fresh));
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(fresh, "Command1"));
    // And it still works.
    QVERIFY(perform(session, "view"));
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form2"}));
}

// clang-format off
void GenerationFlowTest::menusOpenTheToolWindows_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("form");

    QTest::newRow("Kostka") << "mnuKostka" << "Form9";
    QTest::newRow("Tabulka zkušeností") << "mnuTabulka" << "Form6";
    QTest::newRow("Výpočet životů nestvůr") << "mnuVZN" << "Form5";
    QTest::newRow("Help") << "mnuHelp" << "Form8";
    QTest::newRow("O Programu") << "Command2" << "Form3";
}
// clang-format on

void GenerationFlowTest::menusOpenTheToolWindows()
{
    QFETCH(QString, trigger);
    QFETCH(QString, form);
    FlowSession session;
    // O Programu is a push button on the main window while the other entries are menu actions, so
    // the trigger is looked up as a button first.
    if (session.main().findChild<QPushButton*>(trigger))
        QVERIFY(click(&session.main(), trigger.toUtf8().constData()));
    else
        child<QAction>(&session.main(), trigger)->trigger();
    QCOMPARE(visibleForms(), (QStringList{"Form1", form}));
    // Opening tool windows takes no random draws.
    QCOMPARE(session.random.taken(), 0u);
}

void GenerationFlowTest::closeRequests()
{
    FlowSession session;
    // The spy listens on the program object, which reports quit requests.
    QSignalSpy quit(session.program.get(), &app::Program::quitRequested);
    session.random.script(Draws(100, 0.5));
    QVERIFY(perform(session, "gen1"));
    QVERIFY(perform(session, "view"));
    const rules::Postava shown = session.postava();

    // The sheet: like its "Zpět"; hidden, not destroyed, nothing lost.
    QVERIFY(!session.sheet().close());
    QVERIFY(!session.sheet().isVisible());
    // Hidden, the sheet still holds the same record.
    COMPARE_SHEET(session.sheet(), shown);
    QVERIFY(perform(session, "gen1"));
    QVERIFY(perform(session, "view"));
    // After a new run and Podívat, the same sheet shows again.
    QVERIFY(session.sheet().isVisible());

    // The sub-profession window: ignored.
    QVERIFY(perform(session, "gen6"));
    QVERIFY(!session.form4().close());
    QVERIFY(session.form4().isVisible());
    QCOMPARE(quit.count(), 0);

    // The main window: like "Konec".
    QVERIFY(!session.main().close());
    // One quit request, and afterwards every form is hidden, the main window included, although
    // its close was refused.
    QCOMPARE(quit.count(), 1);
    QCOMPARE(visibleForms(), QStringList{});
}

void GenerationFlowTest::konecClosesEverything()
{
    FlowSession session;
    QSignalSpy quit(session.program.get(), &app::Program::quitRequested);
    session.random.script(Draws(100, 0.5));
    QVERIFY(perform(session, "gen1"));
    QVERIFY(perform(session, "view"));
    QVERIFY(perform(session, "gen1"));
    QVERIFY(perform(session, "gen6"));
    // Every tool window plus the about form: all nine forms are visible at once before Konec.
    for (const char* menu : {"mnuKostka", "mnuTabulka", "mnuVZN", "mnuHelp"})
        child<QAction>(&session.main(), menu)->trigger();
    QVERIFY(click(&session.main(), "Command2"));
    QCOMPARE(visibleForms(),
             (QStringList{"Form1", "Form2", "Form3", "Form4", "Form5", "Form6", "Form7", "Form8", "Form9"}));

    // Konec sends one quit request, and every top-level widget ends hidden; a failure names the
    // widget.
    QVERIFY(click(&session.main(), "Command3"));
    QCOMPARE(quit.count(), 1);
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

void GenerationFlowTest::platformRandomStartsFresh()
{
    // Two generators built one after the other must differ in their first four draws, and every
    // draw lies in [0, 1).
    app::PlatformRandom one, other;
    std::vector<double> a, b;
    for (int i = 0; i < 4; ++i) {
        a.push_back(one.draw());
        b.push_back(other.draw());
    }
    QVERIFY(a != b);
    for (double r : a)
        QVERIFY(r >= 0 && r < 1);
}

void GenerationFlowTest::noDisplayIsExplained()
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed too, so the environment chooses no platform plugin.
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(variable);
    program.setProcessEnvironment(environment);
    program.start(TOLEM_EXECUTABLE, {});
    // The program must end by itself within 20 seconds, with exit code 2 and a message on standard
    // error that names xvfb-run -a and contains obrazovku.
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 2);
    const QString message = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(message.contains("xvfb-run -a"), qPrintable(message));
    QVERIFY2(message.contains("obrazovku"), qPrintable(message));
}

void GenerationFlowTest::sessionEndClosesEverything()
{
    FlowSession session;
    QSignalSpy quit(session.program.get(), &app::Program::quitRequested);
    session.random.script(Draws(100, 0.5));
    QVERIFY(perform(session, "gen6")); // a window that refuses to close by itself
    QVERIFY(perform(session, "gen1"));
    QVERIFY(perform(session, "view"));

    // What the desktop sends when the session ends.
    QEvent ending(QEvent::Quit);
    // Sent directly to the application object; the program turns it into one quit request and
    // hides every form, Form4 included.
    QCoreApplication::sendEvent(qApp, &ending);
    QCOMPARE(quit.count(), 1);
    QCOMPARE(visibleForms(), QStringList{});
}

// QTEST_MAIN builds the application object and runs the private slots in declaration order.
QTEST_MAIN(GenerationFlowTest)
#include "tst_generation_flow.moc"
