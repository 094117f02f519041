// Thousands of random clicks, keys, menu choices and close requests over every
// open window. After each one the program's record must be what the rules make
// of the same texts and the same draws, replayed without any window.

#include "app/fonts.h"
#include "app/program.h"
#include "rules/completion.h"
#include "rules/mersenne_source.h"
#include "tests/support/find_child.h"
#include "tests/support/flow_session.h"
#include "tests/support/postava_compare.h"
#include "tests/support/scripted_random.h"
#include "tests/support/vocabulary.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenuBar>
#include <QSignalSpy>

#include <random>
#include <vector>

namespace {

using Draws = std::vector<double>;

// The program's real kind of source, with every draw kept for the replay.
class RecordingRandom final : public rules::RandomSource {
public:
    // Uses the program's real kind of generator, seeded per run, so the draws are like the
    // program's own.
    explicit RecordingRandom(std::uint64_t seed) : engine_(seed) {}
    // emplace_back returns a reference to the new element, so each draw is stored and returned in
    // one step.
    double draw() override { return taken.emplace_back(engine_.draw()); }
    // Holds every draw of the whole run; each step's share is the part after mark_.
    std::vector<double> taken;

private:
    rules::MersenneSource engine_;
};

// Texts worth typing: list entries, near misses and noise.
const QStringList words =
    races + professions + levels
    + QStringList{"6. úroveň", "elf", "Zlodej", " Kroll", "<Rasa>", "Úroveň", "x", "Čáp Šťastný", ""};

// Keys that move in lists, delete, change focus, press buttons and type one letter.
const std::vector<int> keys{Qt::Key_Down,  Qt::Key_Up,     Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab,
                            Qt::Key_Space, Qt::Key_Return, Qt::Key_Home,      Qt::Key_End,    Qt::Key_A};

} // namespace

class FlowStressTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        app::registerFontSubstitutes();
        clickWithoutPause();
    }
    void randomUseKeepsTheRecordTrue();

private:
    QWidget* anyWindow();
    QWidget* anyControl(QWidget* window);
    bool allowed(const QWidget* control) const;
    void act();
    void observeConfirmationWindow();
    // The draws taken since mark_ was set at the start of the current step, so a check can replay
    // exactly this step.
    Draws drawsOfThisStep() const { return Draws(random_->taken.begin() + long(mark_), random_->taken.end()); }

    // A fixed seed makes the action sequence repeat from run to run. It is kept apart from the
    // program's source, so choosing actions never takes one of the program's draws.
    std::mt19937 dice_{20240611};
    std::unique_ptr<RecordingRandom> random_;
    std::unique_ptr<app::Program> program_;
    std::size_t mark_ = 0;
    // The confirmation window that has already been connected, so each new one is connected only
    // once.
    QPointer<ui::ConfirmationWindow> observed_;

    // What the record must hold, worked out from the rules alone.
    rules::Postava expected_;
    rules::RunInput run_;
    rules::SubpovolaniPair captions_;
    // Count the generations, sub-profession choices and completed sheets seen, for the coverage
    // check at the end.
    int generations_ = 0, choices_ = 0, completions_ = 0;
};

QWidget* FlowStressTest::anyWindow()
{
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->objectName().startsWith("Form"))
            windows << window;
    // Picks uniformly among the visible windows; at() needs the list to be non-empty.
    return windows.at(std::uniform_int_distribution<qsizetype>(0, windows.size() - 1)(dice_));
}

// Never "Konec" (it ends the run), never a menu bar (the sheet's prints).
bool FlowStressTest::allowed(const QWidget* control) const
{
    // Walks up the parents, so anything inside a menu bar is refused, not just the bar itself.
    for (const QWidget* w = control; w; w = w->parentWidget())
        if (qobject_cast<const QMenuBar*>(w))
            return false;
    return control != child<QWidget>(&program_->mainWindow(), "Command3");
}

QWidget* FlowStressTest::anyControl(QWidget* window)
{
    QList<QWidget*> controls;
    for (QWidget* child : window->findChildren<QWidget*>())
        if (child->isVisibleTo(window) && child->focusPolicy() != Qt::NoFocus && allowed(child))
            controls << child;
    // Returns null when nothing can be used, and every caller then skips the action.
    if (controls.isEmpty())
        return nullptr;
    return controls.at(std::uniform_int_distribution<qsizetype>(0, controls.size() - 1)(dice_));
}

void FlowStressTest::act()
{
    ui::MainWindow& main = program_->mainWindow();
    // The roll picks a band: 12 in 100 type into a list box, 10 click Command1, 8 answer a small
    // window, 3 use a menu, 3 go back from the sheet, 3 close a window, 21 click a point, 25 click
    // a control, and 15 type text or press a key.
    const int kind = std::uniform_int_distribution<int>(0, 99)(dice_);
    if (kind < 12) {
        // Type a race, a profession or a level, mostly one that names something.
        const int list = std::uniform_int_distribution<int>(0, 3)(dice_);
        // Values 2 and 3 both choose levels, so levels come up twice as often as races or
        // professions.
        const QStringList& choices = list == 0 ? races : list == 1 ? professions : levels;
        // Four times in five the text comes from that list; otherwise any word, including near
        // misses and an empty text.
        const bool named = std::uniform_int_distribution<int>(0, 4)(dice_) != 0;
        const QStringList& pool = named ? choices : words;
        retype(main,
               list == 0   ? "Combo1"
               : list == 1 ? "Combo2"
                           : "Combo3",
               pool.at(std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(dice_)));
    } else if (kind < 22) {
        QTest::mouseClick(child<QWidget>(&main, "Command1"), Qt::LeftButton);
    } else if (kind < 30) {
        // Answer one of the small windows, if one is open.
        QWidget* window = std::uniform_int_distribution<int>(0, 1)(dice_)
                              ? static_cast<QWidget*>(&program_->flow().subpovolaniWindow())
                              : program_->flow().confirmationWindow();
        if (window && window->isVisible())
            QTest::mouseClick(
                child<QWidget>(window, std::uniform_int_distribution<int>(0, 2)(dice_) ? "Command1" : "Command2"),
                Qt::LeftButton);
    } else if (kind < 33) {
        const char* menus[] = {"mnuKostka", "mnuTabulka", "mnuVZN", "mnuHelp"};
        child<QAction>(&main, menus[std::uniform_int_distribution<int>(0, 3)(dice_)])->trigger();
    } else if (kind < 36) {
        if (program_->sheetWindow().isVisible())
            child<QAction>(&program_->sheetWindow(), "mnuZpet")->trigger();
    } else if (kind < 39) {
        QWidget* window = anyWindow();
        // The main window is never closed, since every step checks that it stays visible.
        if (window != &main)
            window->close();
    } else if (kind < 60) {
        // A click somewhere in a window: on a control, or on nothing at all.
        QWidget* window = anyWindow();
        const QPoint at(std::uniform_int_distribution<int>(0, window->width() - 1)(dice_),
                        std::uniform_int_distribution<int>(0, window->height() - 1)(dice_));
        // childAt gives null over bare window area, and then the window itself is clicked. A point
        // over a refused control skips the step.
        QWidget* target = window->childAt(at);
        if (target && !allowed(target))
            return;
        target = target ? target : window;
        // Converts the window point into the target's own coordinates.
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(window, at));
    } else if (kind < 85) {
        if (QWidget* control = anyControl(anyWindow()))
            QTest::mouseClick(control, Qt::LeftButton);
    } else {
        QWidget* control = anyControl(anyWindow());
        if (!control)
            return;
        if (std::uniform_int_distribution<int>(0, 1)(dice_))
            typeText(control, words.at(std::uniform_int_distribution<qsizetype>(0, words.size() - 1)(dice_)));
        else
            QTest::keyClick(control,
                            Qt::Key(keys.at(std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(dice_))));
    }
}

void FlowStressTest::observeConfirmationWindow()
{
    ui::ConfirmationWindow* current = program_->flow().confirmationWindow();
    // Nothing to do if there is no confirmation window, or if this one is already connected.
    if (!current || current == observed_)
        return;
    observed_ = current;
    // Connected after the flow, so this runs once the flow has done its part.
    connect(current, &ui::ConfirmationWindow::viewRequested, this, [this] {
        const Draws draws = drawsOfThisStep();
        ScriptedRandom replay(draws);
        // Completing the expected character with this step's draws must use all of them and leave
        // the sheet shown.
        rules::completeSheet(expected_, run_, replay);
        QCOMPARE(replay.remaining(), 0u);
        QVERIFY(program_->sheetWindow().isVisible());
        ++completions_;
    });
}

void FlowStressTest::randomUseKeepsTheRecordTrue()
{
    // Seed 77 drives the program's draws; dice_ drives the actions.
    random_ = std::make_unique<RecordingRandom>(77);
    program_ = std::make_unique<app::Program>(*random_);
    program_->start();
    ui::MainWindow& main = program_->mainWindow();
    ui::SubpovolaniWindow& form4 = program_->flow().subpovolaniWindow();
    // The quit request must never fire, because Konec is never clicked.
    QSignalSpy quit(program_.get(), &app::Program::quitRequested);

    connect(&main, &ui::MainWindow::generateClicked, this, [&] {
        // Replays the generation from the texts and this step's draws, then checks which follow-up
        // window the level opens.
        run_ = main.runInput();
        const Draws draws = drawsOfThisStep();
        ScriptedRandom replay(draws);
        rules::Generated generated = rules::rollPostava(run_, replay);
        QCOMPARE(replay.remaining(), 0u);
        expected_ = generated.postava;
        // A new pair of captions comes only with some generations; otherwise the previous captions
        // stand.
        if (generated.pair)
            captions_ = *generated.pair;
        if (run_.level == rules::sixthLevel)
            QVERIFY(form4.isVisible());
        if (run_.level == rules::firstLevel)
            QVERIFY(program_->flow().confirmationWindow() && program_->flow().confirmationWindow()->isVisible());
        ++generations_;
    });
    connect(&form4, &ui::SubpovolaniWindow::chosen, this, [&](ui::SubpovolaniWindow::Button button) {
        // Choosing a sub-profession takes no draw.
        QVERIFY(drawsOfThisStep().empty());
        rules::chooseSubpovolani(expected_, button == ui::SubpovolaniWindow::Upper ? captions_.first : captions_.second,
                                 run_);
        QVERIFY(!form4.isVisible());
        ++choices_;
    });

    const auto* upper = child<QAbstractButton>(&form4, "Command1");
    const auto* lower = child<QAbstractButton>(&form4, "Command2");
    for (int step = 0; step < 3000; ++step) {
        // Marks where this step's draws begin, before any handler runs.
        mark_ = random_->taken.size();
        act();
        // A failed QCOMPARE inside a lambda returns only from the lambda, so the failure is looked
        // for here and reported with its step.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QString("at step %1").arg(step)));
        observeConfirmationWindow();
        COMPARE_POSTAVA(program_->flow().postava(), expected_);
        QCOMPARE(upper->text().toStdString(), captions_.first);
        QCOMPARE(lower->text().toStdString(), captions_.second);
        QVERIFY(main.isVisible());
        // The full sheet is compared every 50 steps only, and pending events are delivered then.
        if (step % 50 == 0) {
            COMPARE_SHEET(program_->sheetWindow(), expected_);
            QCoreApplication::processEvents();
        }
    }
    COMPARE_SHEET(program_->sheetWindow(), expected_);
    QCOMPARE(quit.count(), 0);
    // The run went through every part of the flow, many times.
    QVERIFY2(generations_ > 100 && choices_ > 10 && completions_ > 10,
             qPrintable(QString("%1 runs, %2 choices, %3 sheets").arg(generations_).arg(choices_).arg(completions_)));

    // The program goes first, and its posted deletes are delivered while the random source and the
    // test object still exist.
    program_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(FlowStressTest)
#include "tst_flow_stress.moc"
