// The game master's party window in the whole program: opened from a party
// file, filled from links, files and the sheet, kept current in play (Životy,
// notes, initiative), saved, asked about when closed unsaved, and kept aside
// for the next start when never saved.

#include "character/link_deflate.h"
#include "character/party.h"
#include "party/party_desk.h"
#include "party/party_window.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "storage/character_storage.h"
#include "tests/support/flow_session.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>

#include <set>

namespace {

const std::string address = "https://tolem.example.org/";

character::SavedCharacter made(const rules::RunInput& input, std::uint64_t seed)
{
    rules::MersenneSource random(seed);
    return {rules::runCharacter(input, std::nullopt, random).postava, input};
}

character::SavedCharacter eva(std::uint64_t seed = 1)
{
    return made({"Eva", "Elf", "Kouzelník", "1.úroveň"}, seed);
}
character::SavedCharacter bořek()
{
    return made({"Bořek", "Trpaslík", "Válečník", "1.úroveň"}, 2);
}
character::SavedCharacter cyril()
{
    return made({"Cyril", "Hobit", "Zloděj", "1.úroveň"}, 3);
}

QString link(const character::SavedCharacter& character)
{
    return QString::fromStdString(character::characterLink(address, character));
}

// A question or note of the window, shown; nullptr when there is none.
QMessageBox* shown(const char* name)
{
    for (QWidget* widget : QApplication::allWidgets())
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return qobject_cast<QMessageBox*>(widget);
    return nullptr;
}

// Answers the question `name` with the button whose caption (without its "&") is `caption`.
[[nodiscard]] bool answer(const char* name, const QString& caption)
{
    QMessageBox* box = shown(name);
    if (!box) {
        qWarning("no question %s", name);
        return false;
    }
    for (QAbstractButton* button : box->buttons())
        if (button->text().remove(u'&') == caption) {
            button->click();
            QCoreApplication::processEvents();
            return true;
        }
    qWarning("%s has no button %s", name, qPrintable(caption));
    return false;
}

QStringList column(const QTableWidget* table, int column)
{
    QStringList cells;
    for (int row = 0; row < table->rowCount(); ++row)
        cells << table->item(row, column)->text();
    return cells;
}

QStringList names(const party::PartyWindow& window)
{
    return column(window.table(), 1);
}

QString writeFile(const QTemporaryDir& folder, const QString& name, const std::string& bytes)
{
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Saving answers with this path, as a file dialog would.
sharing::AskForPath answering(const QString& path)
{
    return [path](QWidget*, const sharing::FileQuestion&, const sharing::Answer& answer) { answer(path); };
}

} // namespace

class PartyWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensPartyFileInItsWindow();
    void addsFromLinkFileAndSheet();
    void updatesTheSameCharacter_data();
    void updatesTheSameCharacter();
    void typedLife_data();
    void typedLife();
    void removesWithUndo();
    void ordersByInitiativeAndName();
    void savesAndReopens();
    void asksBeforeClosingUnsaved();
    void mergesAnotherPartyAskingOnce();
    void keepsNeverSavedPartyForNextStart();
    void restoresKeptChangesIntoTheFilesWindow();
    void worksByKeyboard();

private:
    std::unique_ptr<FlowSession> session_;
    std::unique_ptr<QTemporaryDir> folder_;
    party::PartyDesk& desk() { return session_->program->parties(); }
};

void PartyWindowTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void PartyWindowTest::init()
{
    QDir(party::PartyDesk::keepFolder()).removeRecursively();
    folder_ = std::make_unique<QTemporaryDir>();
    session_ = std::make_unique<FlowSession>();
}

void PartyWindowTest::cleanup()
{
    session_.reset();
    folder_.reset();
    QDir(party::PartyDesk::keepFolder()).removeRecursively();
}

void PartyWindowTest::opensPartyFileInItsWindow()
{
    // A file of the first version, as `generuj` writes it: opened where `tolem FILE` opens a character.
    const std::vector<character::SavedCharacter> characters{eva(), bořek(), cyril()};
    const QString path = writeFile(*folder_, "druzina.tolem", character::partyFile(characters));
    QVERIFY(session_->program->openCharacterFile(path));
    QCOMPARE(desk().windows().size(), 1);
    party::PartyWindow* window = desk().windows().first();
    QVERIFY(window->isVisible());
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek", "Cyril"}));
    QCOMPARE(window->path(), path);
    QVERIFY(!window->isModified());
    QVERIFY(window->windowTitle().startsWith("druzina"));
    // Every value a game master looks up, the attributes with their bonuses.
    const rules::Postava& first = characters[0].postava;
    const QString life = QString::fromStdString(first.Zivoty);
    QCOMPARE(window->table()->item(0, 6)->text(), life + " / " + life);
    QCOMPARE(window->table()->item(0, 12)->text(), QString::fromStdString(first.Sila + " / " + first.SilaBonus));
    QCOMPARE(window->table()->item(0, 11)->text(), QString::fromStdString(first.Penize));
    // The character on the sheet stays as it was.
    QVERIFY(!session_->sheet().isVisible());

    // The same file again: the same window, not a second one.
    QVERIFY(session_->program->openCharacterFile(folder_->path() + "/./druzina.tolem"));
    QCOMPARE(desk().windows().size(), 1);
}

void PartyWindowTest::addsFromLinkFileAndSheet()
{
    party::PartyWindow* window = desk().newParty();
    window->addFromLink(link(eva()));
    const QString file = writeFile(*folder_, "borek.tolem", character::characterFile(bořek()));
    window->addFromFile(file);
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek"}));
    QVERIFY(window->isModified());
    // A link that is none is refused with a note, the party as it was.
    window->addFromLink("https://tolem.example.org/#p1.xyz");
    QVERIFY(shown("partyProblemBox"));
    QVERIFY(answer("partyProblemBox", "OK"));
    QCOMPARE(window->party().members.size(), std::size_t(2));

    // From the sheet's context menu, into the party last worked with.
    session_->flow().takeCharacter(cyril().postava, cyril().run);
    QAction* add = session_->sheet().findChild<QAction*>("mnuPridatDoDruziny");
    QVERIFY(add);
    add->trigger();
    QTRY_COMPARE(names(*window), (QStringList{"Eva", "Bořek", "Cyril"}));
    // Members have ids of their own.
    std::set<std::string> ids;
    for (const character::PartyMember& member : window->party().members)
        ids.insert(member.id);
    QCOMPARE(ids.size(), std::size_t(3));
}

void PartyWindowTest::updatesTheSameCharacter_data()
{
    QTest::addColumn<bool>("keepPlay");
    QTest::newRow("wounds and note kept") << true;
    QTest::newRow("wounds healed, note gone") << false;
}

// A player sends a new link after a change: the member is updated in place.
void PartyWindowTest::updatesTheSameCharacter()
{
    QFETCH(bool, keepPlay);
    party::PartyWindow* window = desk().newParty();
    window->addFromLink(link(eva(1)));
    window->addFromLink(link(bořek()));
    QVERIFY(window->changeLife(0, "-2"));
    window->table()->item(0, 17)->setText("Otrávena");
    const character::PartyMember before = window->party().members[0];

    const character::SavedCharacter changed = eva(99);
    QVERIFY(changed.postava != before.character.postava);
    window->addFromLink(link(changed));
    QMessageBox* question = shown("duplicateQuestion");
    QVERIFY(question);
    QCOMPARE(question->windowModality(), Qt::WindowModal);
    question->checkBox()->setChecked(keepPlay);
    QVERIFY(answer("duplicateQuestion", "Aktualizovat"));

    QCOMPARE(window->party().members.size(), std::size_t(2));
    const character::PartyMember after = window->party().members[0];
    QCOMPARE(after.id, before.id);
    QCOMPARE(after.character.postava, changed.postava);
    const int most = character::maximumLife(changed);
    QCOMPARE(after.life, keepPlay ? std::min(before.life, most) : most);
    QCOMPARE(after.note, keepPlay ? std::string("Otrávena") : std::string());

    // Added anew instead, it is a second member with an id of its own.
    window->addFromLink(link(changed));
    QVERIFY(answer("duplicateQuestion", "Přidat jako novou postavu"));
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek", "Eva"}));
    QVERIFY(window->party().members[2].id != after.id);
}

void PartyWindowTest::typedLife_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("change"); // from the maximum; 1 stands for "unchanged, refused"
    QTest::newRow("minus three") << "-3" << -3;
    QTest::newRow("typographic minus") << "\u22122" << -2;
    QTest::newRow("plus beyond the maximum") << "+5" << 0;
    QTest::newRow("a bare number") << "1" << -1000; // sets: 1
    QTest::newRow("not a number") << "hodně" << 1;
}

// Životy typed into the member's cell, as a game master does in play.
void PartyWindowTest::typedLife()
{
    QFETCH(QString, typed);
    QFETCH(int, change);
    party::PartyWindow* window = desk().newParty();
    window->addFromLink(link(bořek()));
    const int most = character::maximumLife(bořek());
    QTableWidget* table = window->table();
    QVERIFY(QTest::qWaitForWindowActive(window));
    table->setFocus();
    table->setCurrentCell(0, 6);
    QTest::keyClick(table, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    QVERIFY(editor != table);
    auto* box = qobject_cast<QLineEdit*>(editor);
    QVERIFY(box);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    box->insert(typed);                   // as typed: a test's keys are ASCII only
    QTest::keyClick(box, Qt::Key_Return); // the editor is closed a moment later
    const int expected = change == 1 ? most : change == -1000 ? 1 : most + change;
    QTRY_VERIFY(QApplication::focusWidget() == table);
    QCOMPARE(window->party().members[0].life, expected);
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("%1 / %2").arg(expected).arg(most));
    if (change == 1)
        QVERIFY(window->note().contains("+3"));
}

void PartyWindowTest::removesWithUndo()
{
    party::PartyWindow* window = desk().newParty();
    for (const auto& character : {eva(), bořek(), cyril()})
        window->addFromLink(link(character));
    window->changeLife(1, "-1");
    const character::Party before = window->party();
    window->removeMember(1);
    QCOMPARE(names(*window), (QStringList{"Eva", "Cyril"}));
    QVERIFY(window->note().contains("Bořek"));
    window->undo();
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek", "Cyril"}));
    QCOMPARE(window->party().members[1].id, before.members[1].id);
    QCOMPARE(window->party().members[1].life, before.members[1].life);
}

void PartyWindowTest::ordersByInitiativeAndName()
{
    party::PartyWindow* window = desk().newParty();
    for (const auto& character : {eva(), bořek(), cyril()})
        window->addFromLink(link(character));
    // Bořek has no number: he goes last; the highest goes first.
    window->table()->item(0, 0)->setText("7");
    window->table()->item(2, 0)->setText("15");
    window->sortByInitiative();
    QCOMPARE(names(*window), (QStringList{"Cyril", "Eva", "Bořek"}));
    QCOMPARE(column(window->table(), 0), (QStringList{"15", "7", ""}));
    // The order is the party's and saved; the numbers are for one fight.
    const QString path = folder_->filePath("boj.tolem");
    desk().setAskForPath(answering(path));
    window->saveAs();
    QStringList saved;
    for (const character::PartyMember& member : storage::readPartyFile(path).party.members)
        saved << QString::fromStdString(member.character.postava.Jmeno);
    QCOMPARE(saved, (QStringList{"Cyril", "Eva", "Bořek"}));
    window->sortByName();
    QCOMPARE(names(*window), (QStringList{"Bořek", "Cyril", "Eva"}));
    window->table()->item(0, 0)->setText("první");
    QVERIFY(window->note().contains("není celé číslo"));
    QCOMPARE(window->table()->item(0, 0)->text(), QString());
}

void PartyWindowTest::savesAndReopens()
{
    party::PartyWindow* window = desk().newParty();
    window->addFromLink(link(eva()));
    window->addFromLink(link(bořek()));
    window->changeLife(0, "-2");
    window->table()->item(1, 17)->setText("Dluží 3 zl");
    window->findChild<QLineEdit*>("txtNazev")->setText("Stříbrný drak");
    QTest::keyClick(window->findChild<QLineEdit*>("txtNazev"), Qt::Key_Space);
    QTest::keyClick(window->findChild<QLineEdit*>("txtNazev"), Qt::Key_Backspace);
    QCOMPARE(window->windowTitle(), QStringLiteral("Stříbrný drak[*] – Družina"));
    QVERIFY(!QDir(party::PartyDesk::keepFolder()).isEmpty());

    const QString path = folder_->filePath("drak");
    desk().setAskForPath(answering(path));
    window->saveAs();
    QVERIFY(!window->isModified());
    QCOMPARE(window->path(), path + ".tolem");
    // Saved, it is no longer kept aside, and is offered among the recent files.
    QVERIFY(QDir(party::PartyDesk::keepFolder()).isEmpty(QDir::Files));
    QCOMPARE(desk().recentFiles().first(), path + ".tolem");

    const character::Party saved = window->party();
    window->close();
    QTRY_VERIFY(desk().windows().isEmpty());
    party::PartyWindow* again = desk().openFile(path + ".tolem");
    QVERIFY(again);
    QCOMPARE(again->party().name, std::string("Stříbrný drak"));
    QCOMPARE(again->party().members.size(), std::size_t(2));
    for (std::size_t i = 0; i < 2; ++i) {
        QCOMPARE(again->party().members[i].id, saved.members[i].id);
        QCOMPARE(again->party().members[i].life, saved.members[i].life);
        QCOMPARE(again->party().members[i].note, saved.members[i].note);
    }
    // Ctrl+S writes the same file in place.
    again->changeLife(1, "-1");
    again->save();
    QCOMPARE(storage::readPartyFile(path + ".tolem").party.members[1].life, saved.members[1].life - 1);
}

void PartyWindowTest::asksBeforeClosingUnsaved()
{
    const QString path = writeFile(*folder_, "d.tolem", character::partyFile(std::vector{eva(), bořek()}));
    party::PartyWindow* window = desk().openFile(path);
    QVERIFY(window);
    window->changeLife(0, "-1");
    QPointer<party::PartyWindow> alive(window);

    window->close();
    QMessageBox* question = shown("unsavedQuestion");
    QVERIFY(question);
    QCOMPARE(question->windowModality(), Qt::WindowModal); // the main window stays usable
    QVERIFY(window->isVisible());
    QVERIFY(answer("unsavedQuestion", "Zrušit"));
    QVERIFY(window->isVisible());

    window->close();
    QVERIFY(answer("unsavedQuestion", "Uložit"));
    QTRY_VERIFY(!alive);
    QCOMPARE(storage::readPartyFile(path).party.members[0].life, character::maximumLife(eva()) - 1);

    window = desk().openFile(path);
    alive = window;
    window->changeLife(0, "-1");
    window->close();
    QVERIFY(answer("unsavedQuestion", "Neukládat"));
    QTRY_VERIFY(!alive);
    QCOMPARE(storage::readPartyFile(path).party.members[0].life, character::maximumLife(eva()) - 1);
}

void PartyWindowTest::mergesAnotherPartyAskingOnce()
{
    party::PartyWindow* window = desk().newParty();
    window->addFromLink(link(eva(1)));
    window->addFromLink(link(bořek()));
    window->changeLife(0, "-2");
    const QString other =
        writeFile(*folder_, "jina.tolem", character::partyFile(std::vector{eva(7), cyril(), bořek()}));

    window->addFromFile(other);
    QVERIFY(answer("replaceQuestion", "Přidat"));
    // One question for both duplicates.
    QMessageBox* duplicates = shown("duplicatesQuestion");
    QVERIFY(duplicates);
    QVERIFY(duplicates->text().contains("Eva") && duplicates->text().contains("Bořek"));
    QVERIFY(answer("duplicatesQuestion", "Aktualizovat"));
    QVERIFY(!shown("duplicatesQuestion"));
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek", "Cyril"}));
    QCOMPARE(window->party().members[0].character.postava, eva(7).postava);
    QCOMPARE(window->party().members[0].life,
             std::min(character::maximumLife(eva(1)) - 2, character::maximumLife(eva(7))));

    window->addFromFile(other);
    QVERIFY(answer("replaceQuestion", "Nahradit"));
    QCOMPARE(names(*window), (QStringList{"Eva", "Cyril", "Bořek"}));
    window->undo();
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek", "Cyril"}));
}

void PartyWindowTest::keepsNeverSavedPartyForNextStart()
{
    party::PartyWindow* window = desk().newParty();
    window->addFromLink(link(eva()));
    window->changeLife(0, "-1");
    // The program goes without a question (its end, or a crash): the party waits in the data folder.
    session_.reset();
    session_ = std::make_unique<FlowSession>();
    // A party file named at the start opens first: the question comes over its window, not hidden behind.
    const character::SavedCharacter others[] = {bořek()};
    desk().openFile(writeFile(*folder_, "jina.tolem", character::partyFile(others)));
    QTRY_VERIFY(shown("keptQuestion"));
    QTRY_COMPARE(QApplication::activeWindow(), shown("keptQuestion"));
    QVERIFY(answer("keptQuestion", "Obnovit"));
    QCOMPARE(desk().windows().size(), 2);
    party::PartyWindow* back = desk().windows().last();
    QCOMPARE(names(*back), QStringList{"Eva"});
    QCOMPARE(back->party().members[0].life, character::maximumLife(eva()) - 1);
    QVERIFY(back->isModified());

    // Closed without saving, it is gone for good.
    back->close();
    QVERIFY(answer("unsavedQuestion", "Neukládat"));
    session_.reset();
    session_ = std::make_unique<FlowSession>();
    QCoreApplication::processEvents();
    QVERIFY(!shown("keptQuestion"));
}

// A file changed, the program gone, and the same file named at the next start:
// the kept changes go into its window, never into a second window on the same file.
void PartyWindowTest::restoresKeptChangesIntoTheFilesWindow()
{
    const character::SavedCharacter members[] = {eva(), bořek()};
    const QString path = writeFile(*folder_, "drak.tolem", character::partyFile(members));
    desk().openFile(path)->changeLife(0, "-1");
    session_.reset();
    session_ = std::make_unique<FlowSession>();
    desk().openFile(path);
    QTRY_VERIFY(shown("keptQuestion"));
    QVERIFY(answer("keptQuestion", "Obnovit"));
    QCOMPARE(desk().windows().size(), 1);
    party::PartyWindow* window = desk().windows().first();
    QCOMPARE(window->path(), path);
    QVERIFY(window->isModified());
    QCOMPARE(window->party().members[0].life, character::maximumLife(eva()) - 1);
}

void PartyWindowTest::worksByKeyboard()
{
    party::PartyWindow* window = desk().newParty();
    for (const auto& character : {eva(), bořek()})
        window->addFromLink(link(character));
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Every control has a name a screen reader says.
    for (QWidget* control : window->findChildren<QWidget*>())
        if (control->focusPolicy() & Qt::TabFocus && control->isVisible())
            QVERIFY2(!control->accessibleName().isEmpty() || !control->property("text").toString().isEmpty(),
                     qPrintable(control->objectName()));
    QLineEdit* name = window->findChild<QLineEdit*>("txtNazev");
    QTableWidget* table = window->table();
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), table);

    // The arrows choose the member and the value; the cell the keys go to is framed.
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Down);
    QTest::keyClick(table, Qt::Key_End);
    QTest::keyClick(table, Qt::Key_Home);
    for (int step = 0; step < 6; ++step)
        QTest::keyClick(table, Qt::Key_Right);
    QCOMPARE(table->horizontalHeaderItem(table->currentColumn())->text(), QString("Životy"));
    QCOMPARE(table->currentRow(), 1);
    const QRect cell = table->visualRect(table->currentIndex());
    const QImage painted = table->viewport()->grab().toImage();
    const QColor frame = table->palette().color(QPalette::HighlightedText);
    bool framed = false;
    for (int x = cell.left(); x < cell.left() + 4; ++x)
        framed = framed || painted.pixelColor(x, cell.center().y()) == frame;
    QVERIFY2(framed, "the current cell is not framed");

    // Return edits a value kept in play, in an editor a screen reader names.
    QTest::keyClick(table, Qt::Key_Return);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->accessibleName(), QString("Životy, nyní / nejvýše: Bořek"));
    editor->selectAll();
    QTest::keyClicks(editor, "-2");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(window->party().members[1].life, character::maximumLife(bořek()) - 2);
    QTRY_COMPARE(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(window->party().members[1].life, character::maximumLife(bořek()) - 3);

    QTest::keyClick(table, Qt::Key_Delete);
    QCOMPARE(names(*window), QStringList{"Eva"});
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(names(*window), (QStringList{"Eva", "Bořek"}));
    // Delete in the name box deletes text, never a member.
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Delete);
    QCOMPARE(window->party().members.size(), std::size_t(2));

    // Return on any other value opens the member on the sheet, as Ctrl+Return does from anywhere.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(table, Qt::Key_Home);
    QTest::keyClick(table, Qt::Key_Right);
    QTest::keyClick(table, Qt::Key_Return);
    QTRY_VERIFY(session_->sheet().isVisible());
    QCOMPARE(session_->postava().Jmeno, std::string("Bořek"));
    QTest::keyClick(table, Qt::Key_Up);
    QTest::keyClick(table, Qt::Key_Return, Qt::ControlModifier);
    QTRY_COMPARE(session_->postava().Jmeno, std::string("Eva"));
}

QTEST_MAIN(PartyWindowTest)
#include "tst_party_window.moc"
