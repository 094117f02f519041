// Keeping and sharing a character from the windows: opening a character file
// into the flow, the sheet's context menu (save, PDF, copy), Ctrl+O and
// dropping a file.

#include "app/fonts.h"
#include "app/qt_translations.h"
#include "character/character_file.h"
#include "character/file_name.h"
#include "character/sheet_text.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "sharing/character_sharing.h"
#include "storage/character_storage.h"
#include "tests/support/files.h"
#include "tests/support/flow_session.h"
#include "tests/support/vocabulary.h"
#include "ui/sheet_window.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUrl>

#include <vector>

// Drives the program's windows through every way of opening and sharing a character, and checks
// what each one leaves behind. A character is written to disk with the storage or character-file
// functions. It is then opened by a direct call, Ctrl+O, a context menu or a drop, and the test
// compares the record, the sheet, the main window's boxes and the flow's last run against the
// saved one. Most tests replace the file dialog with ScriptedAnswers, which hands back a fixed
// path and records each FileQuestion, while a few drive the real dialog through its child widgets.
// Refused opens and failed saves must leave the character and the boxes as they were and show the
// box that note() finds.
Q_DECLARE_METATYPE(rules::RunInput)
Q_DECLARE_METATYPE(character::SavedCharacter)

namespace {

// A finished character as the windows would make it, without any window: at
// sixth level with the upper or the lower sub-profession.
character::SavedCharacter finished(const rules::RunInput& input, std::uint64_t seed, bool upper = true)
{
    // Seeding the generator makes the record follow from the seed alone, so each data row builds
    // the same character on every run.
    rules::MersenneSource random(seed);
    // The pair holds the texts the choice views, so it outlives the run.
    const auto pair = rules::subpovolaniFor(input.profession);
    // Stays empty when the profession has no pair, and then the run gets no sub-profession choice.
    std::optional<std::string_view> chosen;
    if (pair)
        chosen = upper ? pair->first : pair->second;
    // Pairs the generated record with the input that made it, since a saved file holds both.
    return {rules::runCharacter(input, chosen, random).postava, input};
}

// Converts the four window texts in the order name, race, profession, level, which is also the
// order in which boxes() and texts() list them.
rules::RunInput runInput(const QString& name, const QString& race, const QString& profession, const QString& level)
{
    return {name.toStdString(), race.toStdString(), profession.toStdString(), level.toStdString()};
}

// A generated, finished first- or sixth-level character on the sheet.
[[nodiscard]] bool makeCharacter(FlowSession& session, const rules::RunInput& input)
{
    // Scripts twelve values of 0.625 for the session's random source, so the generated numbers do
    // not vary between runs. fill then types the input into the main window.
    session.random.script(std::vector<double>(12, 0.625));
    fill(session.main(), input);
    // Command1 on the main window starts the run. Any failed click returns false, so the caller's
    // QVERIFY fails at the call.
    if (!click(&session.main(), "Command1"))
        return false;
    // Only a sixth-level run stops at form4, where Command2 makes its choice. A first-level run
    // goes on to form7 directly, as openingEndsTheGenerationInProgress also expects.
    if (input.level == "6.úroveň" && !click(&session.form4(), "Command2"))
        return false;
    // Command1 on form7 finishes the run, and the sheet must be visible afterwards.
    if (!click(session.form7(), "Command1") || !session.sheet().isVisible())
        return false;
    // Window shortcuts reach the active window only.
    return QTest::qWaitForWindowActive(&session.sheet());
}

// Raises the window and waits until it is active, because the key clicks the tests send reach only
// the active window. Returns false when the wait times out.
[[nodiscard]] bool activate(QWidget& window)
{
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// Writes the bytes under the given name in the folder and returns the full path. An open failure
// or a short write aborts the whole test run through qFatal, because every later check would rest
// on that file.
QString write(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// The note the program shows about a file, or nullptr.
QMessageBox* note()
{
    // Scans every top-level widget, so the box is found whichever window it belongs to. Only a
    // visible box counts: one that still exists after being closed is not reported.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == "sharingProblemBox" && window->isVisible())
            return static_cast<QMessageBox*>(window);
    return nullptr;
}

// Looks the action up by object name among the sheet's children, or returns nullptr. Callers
// trigger the action directly, without opening the menu.
QAction* sheetAction(FlowSession& session, const char* name)
{
    return session.sheet().findChild<QAction*>(name);
}

// The main window's four texts, as the boxes hold them.
QStringList boxes(const ui::MainWindow& main)
{
    // Reads the boxes through runInput(), so the list has the same order as texts() and the two
    // can be compared directly.
    const rules::RunInput input = main.runInput();
    return {QString::fromStdString(input.name), QString::fromStdString(input.race),
            QString::fromStdString(input.profession), QString::fromStdString(input.level)};
}

// Builds the same four-text list as boxes(), from a RunInput such as a file's run or the flow's
// last run.
QStringList texts(const rules::RunInput& input)
{
    return {QString::fromStdString(input.name), QString::fromStdString(input.race),
            QString::fromStdString(input.profession), QString::fromStdString(input.level)};
}

// Answers every file question with `answer`, keeping the questions asked.
struct ScriptedAnswers {
    // The path handed back for every question. cancelledDialogsDoNothing leaves it empty and
    // expects each dialog then to count as cancelled.
    QString answer;
    // Keeps every question in the order it was asked, so a test can read the kind, filters and
    // startPath of the first, last or n-th one.
    QList<sharing::FileQuestion> asked;

    // Must be called before the action that asks, because it replaces the program's path asker.
    // The lambda captures this, so the struct has to live as long as the session can ask.
    void install(FlowSession& session)
    {
        session.program->sharing().setAskForPath(
            [this](QWidget*, const sharing::FileQuestion& question, const sharing::Answer& give) {
                // The question is recorded before the answer is given, so the count has already
                // risen when the answer's effects run.
                asked << question;
                give(answer);
            });
    }
};

// Sends the enter and drop events straight to the target, with both copy and move allowed. The
// acceptance of the enter event must match expectAccepted. A refused enter stops there, and no
// drop is sent.
void dragAndDrop(QWidget* target, const QList<QUrl>& urls, bool expectAccepted)
{
    // File managers send the addresses as text as well, which a text box would take.
    QMimeData data;
    data.setUrls(urls);
    QStringList addresses;
    for (const QUrl& url : urls)
        addresses << url.toString();
    // With the addresses also present as text, a drop on a text box checks that the program takes
    // the file instead of the box taking the text.
    data.setText(addresses.join('\n'));
    // Uses the target's centre in its own coordinates, since both events take a local position.
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // On failure, QCOMPARE and QVERIFY return only from this helper, so callers check
    // QTest::currentTestFailed() afterwards.
    QCOMPARE(enter.isAccepted(), expectAccepted);
    if (!expectAccepted)
        return;
    // The drop reuses the same data and position. It must be accepted whenever the enter event
    // was.
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QVERIFY(drop.isAccepted());
}

// The file dialog of that name that `window` shows now, or nullptr.
QFileDialog* fileDialog(QWidget& window, const char* name)
{
    // Searches the window's children by object name, so only a dialog parented to that window is
    // found. A hidden dialog counts as none.
    auto* dialog = window.findChild<QFileDialog*>(name);
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

// Types a path into the file dialog and presses Enter, as the user does.
void typeIntoDialog(QFileDialog* dialog, const QString& path)
{
    // fileNameEdit is the name field inside Qt's widget-based file dialog. Return in that field
    // accepts the dialog, as a user's Enter does.
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(edit);
    edit->setText(path);
    QTest::keyClick(edit, Qt::Key_Return);
}

QByteArray contentOf(const QString& path)
{
    // A missing or unreadable file yields an empty array. That fails every comparison the tests
    // make with it, whether against the old text or against a file header.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Each private slot is a test function. An _data slot fills the table that the slot of the same
// name reads with QFETCH, and init runs before every test function.
class SharingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void openShowsTheFileAsSaved_data();
    void openShowsTheFileAsSaved();
    void openedTextsOnTheMainWindow_data();
    void openedTextsOnTheMainWindow();
    void openingEndsTheGenerationInProgress_data();
    void openingEndsTheGenerationInProgress();
    void refusedFileChangesNothing_data();
    void refusedFileChangesNothing();
    void saveThenOpenThroughTheWindows_data();
    void saveThenOpenThroughTheWindows();
    void dialogsStartInTheDocumentsFolder_data();
    void dialogsStartInTheDocumentsFolder();
    void failedSaveSaysSo_data();
    void failedSaveSaysSo();
    void cancelledDialogsDoNothing();
    void replacingAsksUnderTheFinalName_data();
    void replacingAsksUnderTheFinalName();
    void konecEndsWhileADialogIsUp_data();
    void konecEndsWhileADialogIsUp();
    void fileDialogSpeaksCzech();
    void contextMenu_data();
    void contextMenu();
    void mainWindowBackgroundMenu_data();
    void mainWindowBackgroundMenu();
    void ctrlOOpensFromEitherWindow_data();
    void ctrlOOpensFromEitherWindow();
    void copyPutsTextAndJsonOnTheClipboard();
    void pdfIsOnePageWithTheSheet();
    void failedPrintOffersThePdf();
    void dropOpensOneLocalFile_data();
    void dropOpensOneLocalFile();

private:
    // One folder for the whole run, created once and checked valid in initTestCase. Tests that
    // need a fresh, empty place make their own QTemporaryDir instead.
    QTemporaryDir folder_;
};

void SharingTest::initTestCase()
{
    // Font substitutes and the Czech Qt texts are set once for the application, before the first
    // test. fileDialogSpeaksCzech depends on the Czech texts.
    app::registerFontSubstitutes();
    app::installCzechQtTexts(*qApp);
    QVERIFY(folder_.isValid());
}

void SharingTest::init()
{
    // Without this, a clipboard left by an earlier test could satisfy the checks in
    // copyPutsTextAndJsonOnTheClipboard.
    QApplication::clipboard()->clear();
}

// clang-format off
void SharingTest::openShowsTheFileAsSaved_data()
{
    QTest::addColumn<character::SavedCharacter>("saved");

    // Every level, race and profession from the vocabulary lists gives one row. The seed is qHash
    // of the three texts joined, so each row gets its own draws, and those draws repeat from run
    // to run.
    for (const QString& level : levels)
        for (const QString& race : races)
            for (const QString& profession : professions)
                QTest::addRow("%s %s %s", qPrintable(race), qPrintable(profession), qPrintable(level))
                    << finished(runInput("Ďobřinka z Lhoty", race, profession, level), qHash(race + profession + level));

    // Texts the completion would now fill otherwise, and input no list knows:
    // the file's texts are what the user gets.
    character::SavedCharacter edited = finished(runInput("Jan", "Elf", "Kouzelník", "6.úroveň"), 7);
    // Values changed after generation, including an empty text and a sub-profession no list
    // offers. Opening must bring back exactly these values.
    edited.postava.Zivoty = "999";
    edited.postava.OC = "-3";
    edited.postava.PostrehMechanHledani = "";
    edited.postava.Subpovolani = "Vlastní";
    QTest::newRow("edited by hand") << edited;
    // Built field by field with postavaWith from numbered keys. The file must still open with
    // these texts, even though no list knows this input.
    character::SavedCharacter unknown{postavaWith({{1, "Zuzka"}, {2, "Bard"}, {12, "Ork"}}),
                                      runInput("Zuzka", "Ork", "Bard", "3.úroveň")};
    QTest::newRow("input no list knows") << unknown;
}
// clang-format on

void SharingTest::openShowsTheFileAsSaved()
{
    QFETCH(character::SavedCharacter, saved);
    // All rows share folder_, and each row overwrites the same file.
    const QString path = folder_.filePath("open.tolem");
    // The test treats an empty returned text as success. Any other text appears in the failed
    // comparison's output.
    QCOMPARE(storage::writeCharacterFile(path, saved), QString());

    FlowSession session; // scripts no draws: opening must roll nothing
    // A direct call, the same way the command-line row of openingEndsTheGenerationInProgress opens
    // a file.
    QVERIFY(session.program->openCharacterFile(path));
    QVERIFY(!note());
    COMPARE_POSTAVA(session.postava(), saved.postava);
    // mid(1) drops the name, so only the race, profession and level of the last run must match the
    // file's run. The name is checked through the boxes on the next line.
    QCOMPARE(texts(session.flow().lastRun()).mid(1), texts(saved.run).mid(1));
    QCOMPARE(boxes(session.main()), texts(saved.run));
    QVERIFY(session.sheet().isVisible());
    COMPARE_SHEET(session.sheet(), saved.postava);
    // Zero draws taken shows that the record came from the file and not from a new run.
    QCOMPARE(session.random.taken(), 0u);
}

void SharingTest::openedTextsOnTheMainWindow_data()
{
    QTest::addColumn<character::SavedCharacter>("saved");
    QTest::addColumn<bool>("withRun");         // false: the file has no "vstup"
    QTest::addColumn<QStringList>("expected"); // the main window's four boxes

    // Fixed seeds keep both records the same on every run.
    const character::SavedCharacter first = finished(runInput("Bořivoj", "Člověk", "Zloděj", "1.úroveň"), 3);
    const character::SavedCharacter sixth = finished(runInput("Ďobřinka", "Kudůk", "Kouzelník", "6.úroveň"), 5);
    QTest::newRow("first level without its run")
        << first << false << QStringList{"Bořivoj", "Člověk", "Zloděj", "1.úroveň"};
    QTest::newRow("sixth level without its run")
        << sixth << false << QStringList{"Ďobřinka", "Kudůk", "Kouzelník", "6.úroveň"};
    // A record with an empty run and a level text, III, that is not one of the level names.
    // Because withRun is false, the boxes must come from the record's fields 1, 12, 2 and 13,
    // which gives Zuzka, Ork, Bard, III.
    character::SavedCharacter odd{postavaWith({{1, "Zuzka"}, {2, "Bard"}, {12, "Ork"}, {13, "III"}}), {}};
    QTest::newRow("a level no run makes") << odd << false << QStringList{"Zuzka", "Ork", "Bard", "III"};
    // The run's texts win over the record's where the file has them.
    character::SavedCharacter typed = first;
    // The lower-case race differs from the record's, so seeing člověk in the boxes proves that the
    // run's texts were used.
    typed.run.race = "člověk";
    QTest::newRow("with its run") << typed << true << QStringList{"Bořivoj", "člověk", "Zloděj", "1.úroveň"};
    // Long enough to overflow the name box, for the cursor-position check in the test.
    const QString longName = "Ďobřinka z Horní Lhoty nad Vltavou, dcera mlynáře Vavřince a paní Ludmily";
    const character::SavedCharacter named = finished(runInput(longName, "Elf", "Hraničář", "6.úroveň"), 9);
    QTest::newRow("a long name") << named << true << QStringList{longName, "Elf", "Hraničář", "6.úroveň"};
}

void SharingTest::openedTextsOnTheMainWindow()
{
    QFETCH(character::SavedCharacter, saved);
    QFETCH(bool, withRun);
    QFETCH(QStringList, expected);
    // Builds the file text with characterFile and parses it, so the run can be removed before the
    // object is written back with toJson.
    QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(character::characterFile(saved))).object();
    if (!withRun)
        json.remove("vstup");
    QTemporaryDir here;
    // A file name with non-ASCII letters, written in a fresh folder so that the rows do not share
    // a file.
    const QString path = write(here, "otevřená.tolem", QJsonDocument(json).toJson());

    FlowSession session;
    QVERIFY(session.program->openCharacterFile(path));
    QVERIFY(!note());
    QCOMPARE(boxes(session.main()), expected);
    COMPARE_SHEET(session.sheet(), saved.postava);
    // A text longer than its box shows its beginning, here as on the sheet.
    for (const char* name : {"Text1", "Combo1", "Combo2", "Combo3"}) {
        QWidget* control = session.main().findChild<QWidget*>(name);
        // A plain line edit is checked as it is; for a combo box, its line edit is checked
        // instead. Either way, the cursor must be at position 0.
        auto* box = qobject_cast<QLineEdit*>(control);
        if (auto* list = qobject_cast<QComboBox*>(control))
            box = list->lineEdit();
        QVERIFY(box);
        QCOMPARE(box->cursorPosition(), 0);
    }
    // The sheet's box 1 must likewise show the beginning of its text.
    QCOMPARE(session.sheet().box(1)->cursorPosition(), 0);
}

void SharingTest::openingEndsTheGenerationInProgress_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("how");

    // Six rows: two levels times three ways of opening.
    for (const char* level : {"6.úroveň", "1.úroveň"})
        for (const char* how : {"command line", "Ctrl+O", "drop"})
            QTest::addRow("%s, %s", level, how) << level << how;
}

// The window waiting for the user's next step in a generation goes with the
// opened file; a click that still reaches it changes nothing.
void SharingTest::openingEndsTheGenerationInProgress()
{
    QFETCH(QString, level);
    QFETCH(QString, how);
    QTemporaryDir here;
    const character::SavedCharacter saved = finished(runInput("Jan", "Barbar", "Kouzelník", "6.úroveň"), 11);
    const QString path = here.filePath("jan.tolem");
    QCOMPARE(storage::writeCharacterFile(path, saved), QString());

    FlowSession session;
    // The scripted answer is the saved file. Only the Ctrl+O row reaches it, through the open
    // question.
    ScriptedAnswers answers{path, {}};
    answers.install(session);
    // The run is started but not finished: it stops at the window that waits for the user's next
    // step.
    session.random.script(std::vector<double>(24, 0.625));
    fill(session.main(), runInput("Bořivoj", "Člověk", "Válečník", level));
    QVERIFY(click(&session.main(), "Command1"));
    // A sixth-level run waits on form4 and a first-level run on form7. The static_cast gives both
    // branches of the conditional one pointer type.
    QWidget* waiting = level == "6.úroveň" ? static_cast<QWidget*>(&session.form4()) : session.form7();
    QVERIFY(waiting && waiting->isVisible());

    if (how == "command line") {
        QVERIFY(session.program->openCharacterFile(path));
    } else if (how == "Ctrl+O") {
        QVERIFY(activate(session.main()));
        QTest::keyClick(&session.main(), Qt::Key_O, Qt::ControlModifier);
    } else {
        dragAndDrop(session.main().findChild<QWidget*>("Text1"), {QUrl::fromLocalFile(path)}, true);
    }
    // QTRY_VERIFY polls, which allows for an open that completes after the key or drop event has
    // been handled.
    QTRY_VERIFY(session.sheet().isVisible());
    // Form1 is the main window's object name, as the drop rows show. Apart from it, only Form2 may
    // stay visible, so the waiting window must be gone.
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form2"}));
    // The draw count after opening, so that the clicks below can be shown to draw nothing.
    const std::size_t drawn = session.random.taken();

    // What an assistive tool's action, or a click on its way, does to the hidden window.
    for (QPushButton* button : waiting->findChildren<QPushButton*>())
        button->click();
    // Lets any work queued by the clicks run before the checks.
    QCoreApplication::processEvents();
    COMPARE_POSTAVA(session.postava(), saved.postava);
    COMPARE_SHEET(session.sheet(), saved.postava);
    // An unchanged count shows that the hidden window's buttons started no further rolls.
    QCOMPARE(session.random.taken(), drawn);
    QCOMPARE(visibleForms(), (QStringList{"Form1", "Form2"}));
}

// clang-format off
void SharingTest::refusedFileChangesNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // none: the path is a folder or missing

    QTest::newRow("not JSON") << "notes.tolem" << QByteArray("Jan, Elf, Kouzelník");
    QTest::newRow("another format") << "other.tolem"
                                    << QByteArray(R"({"format": "jina-postava", "verze": 1, "postava": {}})");
    // Sila is a number here, not text, and the row expects the reader to refuse it.
    QTest::newRow("a field not text") << "number.tolem"
                                      << QByteArray(R"({"format": "tolem-postava", "verze": 1, "postava": {"Sila": 12},)"
                                                    R"( "vstup": {"rasa": "Elf", "povolani": "Zloděj", "uroven": "1.úroveň"}})");
    // The length 16 is given explicitly, so the embedded zero bytes stay in the array.
    QTest::newRow("a picture") << "obrázek.png" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    QTest::newRow("a folder") << "složka.tolem" << QByteArray();
    QTest::newRow("missing") << "chybí.tolem" << QByteArray();
}
// clang-format on

void SharingTest::refusedFileChangesNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QTemporaryDir here;
    const QString path = here.filePath(name);
    // A row with bytes gets a file. An empty array with a složka name becomes a folder at that
    // path. The remaining row leaves the path missing.
    if (!bytes.isEmpty())
        write(here, name, bytes);
    else if (name.startsWith("složka"))
        QVERIFY(QDir(here.path()).mkdir(name));

    FlowSession session;
    QVERIFY(makeCharacter(session, runInput("Bořivoj", "Člověk", "Zloděj", "1.úroveň")));
    const rules::Postava before = session.postava();
    const QStringList boxesBefore = boxes(session.main());
    const QStringList runBefore = texts(session.flow().lastRun());

    // The open must return false, and everything compared below must stay as it was.
    QVERIFY(!session.program->openCharacterFile(path));
    QMessageBox* shown = note();
    QVERIFY(shown);
    // The note's text must contain the file name. QVERIFY2 prints that text on failure.
    QVERIFY2(shown->text().contains(name), qPrintable(shown->text()));
    COMPARE_POSTAVA(session.postava(), before);
    COMPARE_SHEET(session.sheet(), before);
    QCOMPARE(boxes(session.main()), boxesBefore);
    QCOMPARE(texts(session.flow().lastRun()), runBefore);
}

// clang-format off
void SharingTest::saveThenOpenThroughTheWindows_data()
{
    QTest::addColumn<rules::RunInput>("input");
    QTest::addColumn<QString>("typed");    // the name the user gives the file
    QTest::addColumn<QString>("fileName"); // what it is saved as

    QTest::newRow("first level, suffix added")
        << runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň") << "Bořivoj" << "Bořivoj.tolem";
    QTest::newRow("sixth level, suffix typed")
        << runInput("Ďobřinka", "Kudůk", "Kouzelník", "6.úroveň") << "Ďobřinka.tolem" << "Ďobřinka.tolem";
    // The dot before Brod is not taken as a suffix, so .tolem is still appended, giving "sir J.
    // Brod.tolem".
    QTest::newRow("a dot in the name is no suffix")
        << runInput("sir J. Brod", "Trpaslík", "Hraničář", "6.úroveň") << "sir J. Brod" << "sir J. Brod.tolem";
    // A typed .json is kept as it is, and nothing is appended.
    QTest::newRow("a suffix of another type is kept")
        << runInput("Ola", "Elf", "Zloděj", "1.úroveň") << "ola.json" << "ola.json";
}
// clang-format on

void SharingTest::saveThenOpenThroughTheWindows()
{
    QFETCH(rules::RunInput, input);
    QFETCH(QString, typed);
    QFETCH(QString, fileName);
    QTemporaryDir here;

    FlowSession session;
    // The answer is the typed name in a fresh folder; the program works out the final file name
    // from it.
    ScriptedAnswers answers{here.filePath(typed), {}};
    answers.install(session);
    QVERIFY(makeCharacter(session, input));
    const rules::Postava saved = session.postava();

    // Ctrl+S with the menu closed.
    QTest::keyClick(&session.sheet(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S must have asked exactly one question.
    QTRY_COMPARE(answers.asked.size(), 1);
    QVERIFY(!note());
    const sharing::FileQuestion& question = answers.asked.constFirst();
    QCOMPARE(question.kind, sharing::FileQuestion::Save);
    QCOMPARE(question.filters, QStringList{"Postavy Tolem (*.tolem)"});
    // startPath holds a whole path, so only its file name is compared with the suggested name.
    QCOMPARE(QFileInfo(question.startPath).fileName(),
             QString::fromStdString(character::suggestedFileName(input.name, "tolem")));
    // On failure, prints the folder's entries, which shows the name the save actually used.
    QVERIFY2(QFileInfo::exists(here.filePath(fileName)), qPrintable(QDir(here.path()).entryList().join(", ")));

    // Another character and other boxes; then Ctrl+O on the main window brings the saved one back.
    QVERIFY(makeCharacter(session, runInput("Jiný", "Hobit", "Alchymista", "1.úroveň")));
    // The second character must differ from the first; otherwise reopening the saved one would
    // prove nothing.
    QVERIFY(session.postava() != saved);
    // The answer is now the final saved name, not the typed one.
    answers.answer = here.filePath(fileName);
    QVERIFY(activate(session.main()));
    QTest::keyClick(&session.main(), Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(answers.asked.size(), 2);
    QCOMPARE(answers.asked.last().kind, sharing::FileQuestion::Open);
    QCOMPARE(answers.asked.last().filters, (QStringList{"Postavy Tolem (*.tolem)", "Všechny soubory (*)"}));
    // The next dialog starts where the last file went.
    QCOMPARE(answers.asked.last().startPath, here.path());
    QVERIFY(!note());
    COMPARE_POSTAVA(session.postava(), saved);
    COMPARE_SHEET(session.sheet(), saved);
    // The boxes and the last run both return to the saved input, the name included.
    QCOMPARE(boxes(session.main()), texts(input));
    QCOMPARE(texts(session.flow().lastRun()), texts(input));
}

void SharingTest::dialogsStartInTheDocumentsFolder_data()
{
    QTest::addColumn<bool>("documentsExist");
    QTest::addColumn<QString>("startFolder"); // relative to home

    QTest::newRow("documents folder") << true << "Documents";
    // Without a Documents folder, the dialogs start in the home folder itself, and cleanPath folds
    // the "." away.
    QTest::newRow("no documents folder yet") << false << ".";
}

void SharingTest::dialogsStartInTheDocumentsFolder()
{
    QFETCH(bool, documentsExist);
    QFETCH(QString, startFolder);
    QTemporaryDir home;
    // HOME is replaced for this test only. The scope guard restores the old value even when a
    // check returns early.
    const QByteArray oldHome = qgetenv("HOME");
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", oldHome); });
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_CONFIG_HOME"); // no user-dirs.dirs of the machine's user
    if (documentsExist)
        QVERIFY(QDir(home.path()).mkdir("Documents"));
    const QString folder = QDir::cleanPath(QDir(home.path()).filePath(startFolder));

    FlowSession session;
    ScriptedAnswers answers;
    answers.install(session);
    // A name containing a slash, so the expected start paths use suggestedFileName and not the raw
    // name.
    QVERIFY(makeCharacter(session, runInput("Jan/Malý", "Elf", "Zloděj", "1.úroveň")));
    // Both save actions are triggered directly. With the empty answer nothing is written, but each
    // action asks once.
    sheetAction(session, "mnuUlozitPostavu")->trigger();
    sheetAction(session, "mnuUlozitPdf")->trigger();
    QVERIFY(activate(session.main()));
    QTest::keyClick(&session.main(), Qt::Key_O, Qt::ControlModifier);
    // Three questions, in the order save, PDF, open.
    QTRY_COMPARE(answers.asked.size(), 3);
    QCOMPARE(answers.asked[0].startPath,
             folder + "/" + QString::fromStdString(character::suggestedFileName("Jan/Malý", "tolem")));
    QCOMPARE(answers.asked[1].startPath,
             folder + "/" + QString::fromStdString(character::suggestedFileName("Jan/Malý", "pdf")));
    // The open question starts at the folder itself, with no file name.
    QCOMPARE(answers.asked[2].startPath, folder);
}

void SharingTest::failedSaveSaysSo_data()
{
    QTest::addColumn<QString>("target"); // relative to a fresh folder
    QTest::addColumn<QByteArray>("action");

    QTest::newRow("character into a missing folder") << "chybí/postava.tolem" << QByteArray("mnuUlozitPostavu");
    QTest::newRow("character over a folder") << "složka.tolem" << QByteArray("mnuUlozitPostavu");
    QTest::newRow("PDF into a missing folder") << "chybí/postava.pdf" << QByteArray("mnuUlozitPdf");
    QTest::newRow("PDF over a folder") << "složka.pdf" << QByteArray("mnuUlozitPdf");
}

void SharingTest::failedSaveSaysSo()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, action);
    QTemporaryDir here;
    // Both folders exist for every row, so the rows that save over a folder always find one in the
    // way.
    QVERIFY(QDir(here.path()).mkdir("složka.tolem"));
    QVERIFY(QDir(here.path()).mkdir("složka.pdf"));

    FlowSession session;
    ScriptedAnswers answers{here.filePath(target), {}};
    answers.install(session);
    QVERIFY(makeCharacter(session, runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň")));
    const rules::Postava before = session.postava();

    // The action is triggered as if from the menu, and the scripted answer is the unwritable
    // target.
    sheetAction(session, action)->trigger();
    QTRY_VERIFY(note());
    QMessageBox* shown = note();
    // The note must name the target's file name, for example postava.tolem for
    // chybí/postava.tolem.
    QVERIFY2(shown->text().contains(QFileInfo(target).fileName()), qPrintable(shown->text()));
    // Nothing new may appear at the target: the folder rows still find a folder there, and the
    // missing-folder rows still find nothing.
    QVERIFY(QFileInfo(here.filePath(target)).isDir() || !QFileInfo::exists(here.filePath(target)));
    COMPARE_POSTAVA(session.postava(), before);
}

void SharingTest::cancelledDialogsDoNothing()
{
    FlowSession session;
    ScriptedAnswers answers; // every dialog cancelled
    answers.install(session);
    QVERIFY(makeCharacter(session, runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň")));
    const rules::Postava before = session.postava();
    const QStringList boxesBefore = boxes(session.main());

    // Both save actions, then Ctrl+O; each of the three questions gets the empty answer.
    for (const char* action : {"mnuUlozitPostavu", "mnuUlozitPdf"})
        sheetAction(session, action)->trigger();
    QVERIFY(activate(session.main()));
    QTest::keyClick(&session.main(), Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(answers.asked.size(), 3);
    // A cancelled dialog is not a failure, so no note appears.
    QVERIFY(!note());
    COMPARE_POSTAVA(session.postava(), before);
    QCOMPARE(boxes(session.main()), boxesBefore);
}

void SharingTest::replacingAsksUnderTheFinalName_data()
{
    QTest::addColumn<QString>("what");     // character or PDF
    QTest::addColumn<QString>("existing"); // a file already in the folder; empty: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reply"); // to the question; empty: none expected
    QTest::addColumn<QString>("savedAs");

    // "Sv. Jiri" is typed while "Sv. Jiri.tolem" exists. The suffix is appended first, so the
    // question must name the .tolem file.
    QTest::newRow("a dot in the name, replaced") << "character"
                                                 << "Sv. Jiri.tolem"
                                                 << "Sv. Jiri"
                                                 << "Ano"
                                                 << "Sv. Jiri.tolem";
    QTest::newRow("a dot in the name, kept") << "character"
                                             << "Sv. Jiri.tolem"
                                             << "Sv. Jiri"
                                             << "Ne"
                                             << "";
    QTest::newRow("PDF, a dot in the name, replaced") << "PDF"
                                                      << "Sv. Jiri.pdf"
                                                      << "Sv. Jiri"
                                                      << "Ano"
                                                      << "Sv. Jiri.pdf";
    QTest::newRow("PDF, a dot in the name, kept") << "PDF"
                                                  << "Sv. Jiri.pdf"
                                                  << "Sv. Jiri"
                                                  << "Ne"
                                                  << "";
    QTest::newRow("no suffix typed, kept") << "character"
                                           << "Jan.tolem"
                                           << "Jan"
                                           << "Ne"
                                           << "";
    QTest::newRow("suffix typed, replaced") << "character"
                                            << "Jan.tolem"
                                            << "Jan.tolem"
                                            << "Ano"
                                            << "Jan.tolem";
    // Only a file named exactly as typed exists. The save goes to "Sv. Jiri.tolem", so no question
    // is expected.
    QTest::newRow("the name as typed exists") << "character"
                                              << "Sv. Jiri"
                                              << "Sv. Jiri"
                                              << ""
                                              << "Sv. Jiri.tolem";
    // No file of either name exists, so no question is expected.
    QTest::newRow("a new name") << "character"
                                << ""
                                << "Sv. Nový"
                                << ""
                                << "Sv. Nový.tolem";
}

// The dialog itself, not a stand-in for it: the question must come under the
// name the save writes to, and the focus goes back to the sheet.
void SharingTest::replacingAsksUnderTheFinalName()
{
    QFETCH(QString, what);
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(QString, reply);
    QFETCH(QString, savedAs);
    QTemporaryDir here;
    // The old file holds the text stará, which tells it apart from a saved file afterwards.
    if (!existing.isEmpty())
        write(here, existing, "stará");

    FlowSession session;
    QVERIFY(makeCharacter(session, runInput("Jiří", "Elf", "Zloděj", "1.úroveň")));
    const bool pdf = what == "PDF";
    // Ctrl+S saves the character and Ctrl+Shift+S saves the PDF, both pressed on the sheet.
    QTest::keyClick(&session.sheet(), Qt::Key_S, pdf ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    QPointer<QFileDialog> dialog; // deleted once it is closed
    // The double parentheses keep the assignment inside the macro a single condition.
    QTRY_VERIFY((dialog = fileDialog(session.sheet(), "saveDialog")));
    typeIntoDialog(dialog, here.filePath(typed));
    // A failure in typeIntoDialog returns only from that helper, so it is checked here.
    if (QTest::currentTestFailed())
        return;

    if (!reply.isEmpty()) {
        QMessageBox* question = nullptr;
        // The question is a child of the file dialog. The QPointer becomes null if the dialog is
        // deleted, and the condition checks that first.
        QTRY_VERIFY(dialog && (question = dialog->findChild<QMessageBox*>("replaceQuestion")) && question->isVisible());
        // The question quotes the existing name in Czech quotation marks, for example „Sv.
        // Jiri.tolem“.
        QVERIFY2(question->text().contains("„" + existing + "“"), qPrintable(question->text()));
        // Ano selects the Yes button and Ne the No button. The button's text must read the same
        // once the access-key ampersand is removed.
        QAbstractButton* button = question->button(reply == "Ano" ? QMessageBox::Yes : QMessageBox::No);
        QCOMPARE(button->text().remove('&'), reply);
        button->click();
    }
    // No saved name means the replacement was turned down.
    if (savedAs.isEmpty()) {
        // Once the question has closed, the file dialog must still be open, the old file must
        // still hold stará, and the folder must hold just that one file.
        QTRY_VERIFY(dialog && !dialog->findChild<QMessageBox*>("replaceQuestion"));
        QVERIFY(dialog->isVisible()); // another name can be typed
        QCOMPARE(contentOf(here.filePath(existing)), QByteArray("stará"));
        QCOMPARE(QDir(here.path()).entryList(QDir::Files).size(), 1);
        // Closes the dialog without saving, which ends the row.
        dialog->reject();
        return;
    }
    // The file dialog's closing means the save has run.
    QTRY_VERIFY(!fileDialog(session.sheet(), "saveDialog"));
    QVERIFY(!note());
    // A PDF must begin with %PDF- and a character file with an opening brace, as a JSON object
    // does.
    QVERIFY2(contentOf(here.filePath(savedAs)).startsWith(pdf ? "%PDF-" : "{"), qPrintable(savedAs));
    // In the row "the name as typed exists", the file "Sv. Jiri" must stay untouched next to the
    // new "Sv. Jiri.tolem".
    if (existing != savedAs && !existing.isEmpty())
        QCOMPARE(contentOf(here.filePath(existing)), QByteArray("stará"));
    // The sheet must become the active window again; QTRY_COMPARE allows time for the window
    // system to catch up.
    QTRY_COMPARE(QApplication::activeWindow(), &session.sheet());
}

void SharingTest::konecEndsWhileADialogIsUp_data()
{
    QTest::addColumn<QString>("dialog");
    // Eight rows, one for each dialog or note that can be up when Konec is pressed.
    for (const char* dialog :
         {"save dialog", "PDF dialog", "open dialog on the sheet", "open dialog on the main window", "replace question",
          "note on the sheet", "note on the main window", "print note"})
        QTest::newRow(dialog) << dialog;
}

// Every dialog blocks its own window at most; the main window's "Konec" always answers.
void SharingTest::konecEndsWhileADialogIsUp()
{
    QFETCH(QString, dialog);
    QTemporaryDir here;
    // jan.tolem holds stará, not JSON. The save rows meet it as an existing file, and the sheet's
    // drop row is refused with a note.
    write(here, "jan.tolem", "stará");
    FlowSession session;
    QVERIFY(makeCharacter(session, runInput("Jan", "Elf", "Zloděj", "1.úroveň")));
    ui::SheetWindow& sheet = session.sheet();
    ui::MainWindow& main = session.main();

    QWidget* shown = nullptr;
    if (dialog == "save dialog" || dialog == "replace question") {
        QTest::keyClick(&sheet, Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY((shown = fileDialog(sheet, "saveDialog")));
        if (dialog == "replace question") {
            QWidget* files = shown;
            // The typed name jan is saved as jan.tolem, which exists, so the replace question
            // follows.
            typeIntoDialog(static_cast<QFileDialog*>(files), here.filePath("jan"));
            QTRY_VERIFY((shown = files->findChild<QMessageBox*>("replaceQuestion")));
        }
    } else if (dialog == "PDF dialog") {
        QTest::keyClick(&sheet, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTRY_VERIFY((shown = fileDialog(sheet, "saveDialog")));
    } else if (dialog == "open dialog on the sheet") {
        QTest::keyClick(&sheet, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY((shown = fileDialog(sheet, "openDialog")));
    } else if (dialog == "open dialog on the main window") {
        QVERIFY(activate(main));
        QTest::keyClick(&main, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY((shown = fileDialog(main, "openDialog")));
    } else if (dialog == "note on the sheet") {
        // Dropping the non-JSON jan.tolem on the sheet shows a note.
        dragAndDrop(sheet.clientArea(), {QUrl::fromLocalFile(here.filePath("jan.tolem"))}, true);
        QTRY_VERIFY((shown = note()));
    } else if (dialog == "note on the main window") {
        // Opening a missing file from the main window shows a note.
        QVERIFY(!session.program->openCharacterFile(here.filePath("chybí.tolem")));
        QTRY_VERIFY((shown = note()));
    } else {
        // Printing fails here, as failedPrintOffersThePdf also expects. The failure box is waited
        // for for up to 20 seconds.
        sheetAction(session, "mnuTisk")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT((shown = sheet.findChild<QMessageBox*>("printFailureBox")), 20000);
    }
    QVERIFY(shown->isVisible());

    // Clicked as the window system delivers it, where a modal dialog would hold it back.
    QSignalSpy ended(session.program.get(), &app::Program::quitRequested);
    auto* konec = main.findChild<QPushButton*>("Command3");
    // The click goes through the main window's platform window, at Konec's centre mapped into
    // main-window coordinates, so any modal blocking would take effect.
    QTest::mouseClick(main.windowHandle(), Qt::LeftButton, Qt::NoModifier, konec->mapTo(&main, konec->rect().center()));
    // Exactly one quit request shows that the button answered despite the open dialog.
    QCOMPARE(ended.size(), 1);
}

void SharingTest::fileDialogSpeaksCzech()
{
    QTemporaryDir here;
    QVERIFY(QDir(here.path()).mkdir("podsložka"));
    // 1536 bytes of the letter x. The size must show as 1,50 KiB (1536 / 1024), and the content
    // must make the type a plain text document even though the suffix is tolem.
    write(here, "jan.tolem", QByteArray(1536, 'x')); // text, by its content
    FlowSession session;
    QVERIFY(makeCharacter(session, runInput("Jan", "Elf", "Zloděj", "1.úroveň")));
    QTest::keyClick(&session.sheet(), Qt::Key_S, Qt::ControlModifier);
    QFileDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = fileDialog(session.sheet(), "saveDialog")));
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    // Closes the dialog however the test ends.
    const auto close = qScopeGuard([dialog] { dialog->reject(); });

    // Every caption names its control with an access key of its own, and the key gets there.
    QSet<QString> keys;
    for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
        auto* label = dialog->findChild<QLabel*>(name);
        QVERIFY(label);
        const QKeySequence key = QKeySequence::mnemonic(label->text());
        QVERIFY2(!key.isEmpty() && label->buddy(), qPrintable(label->text()));
        QVERIFY2(!keys.contains(key.toString()), qPrintable(key.toString()));
        keys << key.toString();
        // Focus is put back in the name field before each key, so the check sees where that key
        // alone sends it.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setFocus();
        // key[0].key() takes the first key of the mnemonic's sequence, and it is pressed with Alt.
        QTest::keyClick(dialog, key[0].key(), Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), label->buddy());
    }
    auto* buttons = dialog->findChild<QDialogButtonBox*>("buttonBox");
    QVERIFY(buttons);
    const QString accept = buttons->button(QDialogButtonBox::Save)->text();
    QCOMPARE(accept, "&Uložit");
    // The save button's access key must not clash with any caption's key.
    QVERIFY(!keys.contains(QKeySequence::mnemonic(accept).toString()));
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), "Zrušit");

    // The folder view: Czech names of columns and types, sizes and dates, whatever the machine's locale.
    dialog->setDirectory(here.path());
    auto* view = dialog->findChild<QTreeView*>("treeView");
    QVERIFY(view);
    QAbstractItemModel* model = view->model();
    // Waits for two rows, podsložka and jan.tolem, since the model fills the folder after
    // setDirectory returns.
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 2);
    QStringList headers;
    for (int column = 0; column < 4; ++column)
        headers << model->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"Název", "Velikost", "Typ", "Datum změny"}));
    const QLocale czech(QLocale::Czech, QLocale::Czechia);
    QHash<QString, QStringList> rows;
    for (int row = 0; row < 2; ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << model->index(row, column, view->rootIndex()).data().toString();
        // Each row is keyed by its first cell, the name, and keeps the size, type and date.
        rows.insert(cells.takeFirst(), cells);
    }
    // The expected date uses the Czech short format, whatever the machine's locale is.
    const auto modified = [&](const QString& name) {
        return czech.toString(QFileInfo(here.filePath(name)).lastModified(), QLocale::ShortFormat);
    };
    // A folder shows an empty size.
    QCOMPARE(rows.value("podsložka"), (QStringList{"", "Složka", modified("podsložka")}));
    QCOMPARE(rows.value("jan.tolem").value(0), "1,50 KiB");
    // Lower-cased, because only the wording of the type is checked, not its capitals.
    QCOMPARE(rows.value("jan.tolem").value(1).toLower(), "prostý textový dokument");
    QCOMPARE(rows.value("jan.tolem").value(2), modified("jan.tolem"));
}

void SharingTest::contextMenu_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("sheetMenu"); // false: the box's own menu

    QTest::newRow("right click on the background") << "mouse clientArea" << true;
    QTest::newRow("right click on a caption") << "mouse Label35" << true;
    // A mouse right click on a box opens the box's own menu, while the Menu key in the same box
    // opens the sheet's menu.
    QTest::newRow("right click on a box") << "mouse Text4" << false;
    QTest::newRow("Menu key in a box") << "keyboard Text4" << true;
    QTest::newRow("Shift+F10") << "Shift+F10" << true;
}

void SharingTest::contextMenu()
{
    QFETCH(QString, how);
    QFETCH(bool, sheetMenu);
    FlowSession session;
    QVERIFY(makeCharacter(session, runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň")));
    ui::SheetWindow& sheet = session.sheet();
    QVERIFY(QTest::qWaitForWindowActive(&sheet));

    if (how == "Shift+F10") {
        QTest::keyClick(&sheet, Qt::Key_F10, Qt::ShiftModifier);
    } else {
        // how holds the event kind and the control's object name, separated by a space.
        const QStringList parts = how.split(' ');
        QWidget* target = sheet.findChild<QWidget*>(parts[1]);
        QVERIFY(target);
        target->setFocus();
        // The client area is clicked at the fixed point 700,580; every other target is clicked at
        // its centre.
        const QPoint at = parts[1] == "clientArea" ? QPoint(700, 580) : target->rect().center();
        // The platform turns the Menu key into a keyboard context-menu request to the focused control.
        QContextMenuEvent request(parts[0] == "mouse" ? QContextMenuEvent::Mouse : QContextMenuEvent::Keyboard, at,
                                  target->mapToGlobal(at));
        QApplication::sendEvent(target, &request);
    }
    // The menu shown is the active popup. The scope guard closes it, so later checks do not start
    // with a popup open.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    const auto closeMenu = qScopeGuard([menu] { menu->close(); });
    // The object name tells the sheet's menu apart from the box's menu.
    QCOMPARE(menu->objectName() == "sheetMenu", sheetMenu);
    if (!sheetMenu)
        return;

    // This build offers no link (tst_links shows those items).
    QStringList items, shortcuts;
    for (QAction* action : menu->actions()) {
        items << action->text();
        shortcuts << action->shortcut().toString();
    }
    QCOMPARE(items, (QStringList{"&Otevřít postavu…", "", "&Uložit postavu…", "Uložit jako &PDF…",
                                 "&Kopírovat jako text", "", "Přidat do d&ružiny"}));
    // Separators have empty text and no shortcut, so both lists keep empty entries in their
    // places.
    QCOMPARE(shortcuts, (QStringList{"Ctrl+O", "", "Ctrl+S", "Ctrl+Shift+S", "Ctrl+Shift+C", "", ""}));
    QCOMPARE(menu->accessibleName(), "Postava");
}

void SharingTest::mainWindowBackgroundMenu_data()
{
    QTest::addColumn<QString>("control"); // what the pointer is over
    QTest::addColumn<QPoint>("at");       // in the client area; none: the control's centre
    QTest::addColumn<QString>("menu");    // the menu that opens; empty: none; box: the box's own

    // A point on the picture, given in client-area coordinates.
    QTest::newRow("the picture") << "Image1" << QPoint(150, 92) << "mainMenu";
    QTest::newRow("a caption") << "Label4" << QPoint() << "mainMenu";
    QTest::newRow("a button") << "Command1" << QPoint() << "";
    QTest::newRow("Konec") << "Command3" << QPoint() << "";
    QTest::newRow("the name box") << "Text1" << QPoint() << "box";
    QTest::newRow("a list") << "Combo3" << QPoint() << "box";
}

void SharingTest::mainWindowBackgroundMenu()
{
    QFETCH(QString, control);
    QFETCH(QPoint, at);
    QFETCH(QString, menu);
    FlowSession session;
    QWidget* client = session.main().centralWidget();
    QVERIFY(QTest::qWaitForWindowActive(&session.main()));
    // A null point stands for the control's centre, taken from its geometry in client coordinates.
    if (at.isNull())
        at = client->findChild<QWidget*>(control)->geometry().center();
    // childAt finds the widget that is really under the pointer at that point.
    QWidget* target = client->childAt(at);
    QVERIFY(target);
    // An unnamed widget is judged by its parent's object name.
    QCOMPARE(target->objectName().isEmpty() ? target->parentWidget()->objectName() : target->objectName(), control);

    const QPoint local = target->mapFrom(client, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, local, target->mapToGlobal(local));
    QApplication::sendEvent(target, &request);
    auto* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    const auto closeMenu = qScopeGuard([shown] {
        if (shown)
            shown->close();
    });
    // An empty menu column means no popup may open. The failure message names any menu that did
    // open.
    if (menu.isEmpty()) {
        QVERIFY2(!shown, qPrintable(shown ? shown->objectName() : QString()));
        return;
    }
    QVERIFY(shown);
    // "box" means some other menu, the control's own.
    if (menu == "box") {
        QVERIFY(shown->objectName() != "mainMenu");
        return;
    }
    QCOMPARE(shown->objectName(), menu);
    QStringList captions;
    for (const QAction* action : shown->actions())
        captions << action->text();
    QCOMPARE(captions, (QStringList{"&Otevřít postavu…", "&Družina", "Hrát u &stolu…"}));
    QCOMPARE(shown->actions().constFirst()->shortcut(), QKeySequence("Ctrl+O"));

    // Installed after the menu has opened and before its first action is triggered. The open
    // question then shows that the action starts opening a file.
    ScriptedAnswers answers;
    answers.install(session);
    shown->actions().constFirst()->trigger();
    QTRY_COMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.constFirst().kind, sharing::FileQuestion::Open);
}

void SharingTest::ctrlOOpensFromEitherWindow_data()
{
    QTest::addColumn<bool>("onSheet");
    QTest::newRow("main window") << false;
    QTest::newRow("sheet") << true;
}

void SharingTest::ctrlOOpensFromEitherWindow()
{
    QFETCH(bool, onSheet);
    QTemporaryDir here;
    const character::SavedCharacter saved = finished(runInput("Jan", "Barbar", "Hraničář", "6.úroveň"), 11);
    QCOMPARE(storage::writeCharacterFile(here.filePath("jan.tolem"), saved), QString());

    FlowSession session;
    ScriptedAnswers answers{here.filePath("jan.tolem"), {}};
    // Remembers the parent widget the question is asked for.
    QWidget* asker = nullptr;
    session.program->sharing().setAskForPath(
        [&](QWidget* parent, const sharing::FileQuestion& question, const sharing::Answer& give) {
            asker = parent;
            answers.asked << question;
            give(answers.answer);
        });
    QVERIFY(makeCharacter(session, runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň")));
    QWidget* window = onSheet ? static_cast<QWidget*>(&session.sheet()) : &session.main();
    QVERIFY(activate(*window));
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    QTRY_COMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.constFirst().kind, sharing::FileQuestion::Open);
    // The question must be parented to the window in which Ctrl+O was pressed.
    QCOMPARE(asker, window);
    COMPARE_POSTAVA(session.postava(), saved.postava);
}

void SharingTest::copyPutsTextAndJsonOnTheClipboard()
{
    FlowSession session;
    const rules::RunInput input = runInput("Ďobřinka", "Kudůk", "Kouzelník", "6.úroveň");
    QVERIFY(makeCharacter(session, input));

    QTest::keyClick(&session.sheet(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    QVERIFY(data);
    // The clipboard's plain text must equal sheetText of the current record exactly.
    QCOMPARE(data->text(), QString::fromStdString(character::sheetText(session.postava())));
    QVERIFY(data->text().contains("Ďobřinka"));
    // The second format, under character::mimeType, holds the character file, which parseCharacter
    // reads back.
    const QByteArray copied =
        data->data(QString::fromUtf8(character::mimeType.data(), qsizetype(character::mimeType.size())));
    // schránka is passed to parseCharacter as the source name. The error text is printed if
    // reading fails.
    const character::ReadResult read =
        character::parseCharacter({copied.constData(), std::size_t(copied.size())}, "schránka");
    QVERIFY2(read.character, read.error.c_str());
    COMPARE_POSTAVA(read.character->postava, session.postava());
    QCOMPARE(texts(read.character->run), texts(input));
}

void SharingTest::pdfIsOnePageWithTheSheet()
{
    QTemporaryDir here;
    FlowSession session;
    // The typed name has no suffix, and the PDF is expected as Ďobřinka.pdf.
    ScriptedAnswers answers{here.filePath("Ďobřinka"), {}};
    answers.install(session);
    QVERIFY(makeCharacter(session, runInput("Ďobřinka", "Kudůk", "Kouzelník", "6.úroveň")));

    QTest::keyClick(&session.sheet(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_COMPARE(answers.asked.size(), 1);
    QVERIFY(!note());
    QCOMPARE(answers.asked.constFirst().filters, QStringList{"Dokumenty PDF (*.pdf)"});
    QVERIFY(answers.asked.constFirst().startPath.endsWith("/Ďobřinka.pdf"));
    const QString pdf = here.filePath("Ďobřinka.pdf");
    QVERIFY(QFileInfo::exists(pdf));

    // The written file must have exactly one page.
    QCOMPARE(pdfPageCount(fileBytes(pdf)), 1);
    QProcess text;
    // An external program turns the PDF into text on its standard output ("-"); each listed word
    // must appear in that text.
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(10000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Ďobřinka", "Kudůk", "Kouzelník", "Subpovolání", "Postřeh"})
        QVERIFY2(page.contains(QString::fromUtf8(expected)), expected);
}

void SharingTest::failedPrintOffersThePdf()
{
    QTemporaryDir here;
    FlowSession session; // no spooler to be reached here
    ScriptedAnswers answers{here.filePath("jan.pdf"), {}};
    answers.install(session);
    QVERIFY(makeCharacter(session, runInput("Jan", "Elf", "Zloděj", "1.úroveň")));

    sheetAction(session, "mnuTisk")->trigger();
    QWidget* failure = nullptr;
    // Waits up to 20 seconds for the sheet's print failure box.
    QTRY_VERIFY_WITH_TIMEOUT((failure = session.sheet().findChild<QMessageBox*>("printFailureBox")), 20000);
    // The box's savePdfButton leads to the PDF question.
    QTest::mouseClick(failure->findChild<QPushButton*>("savePdfButton"), Qt::LeftButton);
    QTRY_COMPARE(answers.asked.size(), 1);
    QCOMPARE(answers.asked.constFirst().filters, QStringList{"Dokumenty PDF (*.pdf)"});
    QVERIFY(!note());
    QFile pdf(here.filePath("jan.pdf"));
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The first five bytes must be the PDF header.
    QVERIFY(pdf.read(5) == "%PDF-");
}

// clang-format off
void SharingTest::dropOpensOneLocalFile_data()
{
    QTest::addColumn<QString>("target");   // "main" or "sheet", then the control
    QTest::addColumn<QStringList>("files"); // names in the folder, or a full address
    QTest::addColumn<QString>("outcome");  // opened, refused, ignored

    QTest::newRow("on the main window") << "main Form1" << QStringList{"jan.tolem"} << "opened";
    QTest::newRow("on the name box") << "main Text1" << QStringList{"jan.tolem"} << "opened";
    QTest::newRow("on a list") << "main Combo2" << QStringList{"jan.tolem"} << "opened";
    QTest::newRow("on the sheet") << "sheet clientArea" << QStringList{"jan.tolem"} << "opened";
    QTest::newRow("on a sheet box") << "sheet Text1" << QStringList{"jan.tolem"} << "opened";
    // Another kind of file gets a note. Two files or a non-local address are ignored, with no
    // note.
    QTest::newRow("another file") << "main Form1" << QStringList{"poznámky.txt"} << "refused";
    QTest::newRow("another file on the sheet") << "sheet Label1" << QStringList{"poznámky.txt"} << "refused";
    QTest::newRow("two files") << "main Form1" << QStringList{"jan.tolem", "jan.tolem"} << "ignored";
    QTest::newRow("not a local file") << "main Form1" << QStringList{"https://example.org/jan.tolem"} << "ignored";
}
// clang-format on

void SharingTest::dropOpensOneLocalFile()
{
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    QFETCH(QString, outcome);
    QTemporaryDir here;
    const character::SavedCharacter saved = finished(runInput("Jan", "Barbar", "Hraničář", "6.úroveň"), 11);
    QCOMPARE(storage::writeCharacterFile(here.filePath("jan.tolem"), saved), QString());
    write(here, "poznámky.txt", "Nákup: chleba\n");

    FlowSession session;
    QVERIFY(makeCharacter(session, runInput("Bořivoj", "Člověk", "Válečník", "1.úroveň")));
    const rules::Postava before = session.postava();
    const QStringList boxesBefore = boxes(session.main());

    const QStringList parts = target.split(' ');
    QWidget* window = parts[0] == "main" ? static_cast<QWidget*>(&session.main()) : &session.sheet();
    // A control named like the window itself, such as Form1, means the window.
    QWidget* control = window->objectName() == parts[1] ? window : window->findChild<QWidget*>(parts[1]);
    QVERIFY(control);
    // A drop onto a list goes to its line edit.
    if (auto* list = qobject_cast<QComboBox*>(control))
        control = list->lineEdit();
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << (file.contains(':') ? QUrl(file) : QUrl::fromLocalFile(here.filePath(file)));

    // An ignored drop must be refused when it enters. The other two outcomes must be accepted, and
    // the refused file's note appears after the drop.
    dragAndDrop(control, urls, outcome != "ignored");
    // dragAndDrop's checks return only from that helper, so a failure is caught here.
    if (QTest::currentTestFailed())
        return;
    if (outcome == "opened") {
        QVERIFY(!note());
        COMPARE_POSTAVA(session.postava(), saved.postava);
        QCOMPARE(boxes(session.main()), texts(saved.run));
        QVERIFY(session.sheet().isVisible());
        return;
    }
    if (outcome == "refused") {
        QVERIFY(note());
        QVERIFY2(note()->text().contains("poznámky.txt"), qPrintable(note()->text()));
    } else {
        QVERIFY(!note());
    }
    // Whether the drop was refused or ignored, the record and the boxes stay as they were.
    COMPARE_POSTAVA(session.postava(), before);
    QCOMPARE(boxes(session.main()), boxesBefore);
}

QTEST_MAIN(SharingTest)
#include "tst_sharing.moc"
