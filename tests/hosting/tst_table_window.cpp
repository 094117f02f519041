// The game master's "Stůl" window in the whole program: opened from the
// party window and the main window's background menu, it serves on
// 127.0.0.1, lists what a phone posts with the token, puts accepted
// characters into the party and tells the phone the outcome; it says plainly
// what keeps the table from serving.

#include "character/link_deflate.h"
#include "character/party.h"
#include "hosting/table_window.h"
#include "party/party_desk.h"
#include "party/party_window.h"
#include "table/table_server.h"
#include "tests/support/files.h"
#include "tests/support/flow_session.h"
#include "tests/support/http_exchange.h"
#include "tests/support/made_character.h"
#include "tests/support/message_boxes.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

// The seed changes the made character while name, race, class and level stay the same, so eva(1)
// and eva(7) differ in their rolls yet are treated by the table as one character arriving twice;
// the tests rely on that to get the duplicate question.
character::SavedCharacter eva(std::uint64_t seed = 1)
{
    return madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, seed);
}
// With a fixed seed every call gives the same character, so its characterFile can be compared byte
// for byte with what ends up in the party.
character::SavedCharacter bořek()
{
    return madeCharacter({"Bořek", "Trpaslík", "Válečník", "6.úroveň"}, 2);
}

// One request to the table as a phone sends it; the event loop (the server's) runs meanwhile.
Reply ask(const table::TableServer& server, const QByteArray& method, const QByteArray& path,
          const QByteArray& body = {})
{
    const QByteArray host = server.address().toString().toLatin1() + ':' + QByteArray::number(server.port());
    // Every request carries the server's current token under table::tokenHeader, and "Connection:
    // close" asks the server to end the connection after one reply.
    QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + table::tokenHeader + ": "
                         + server.token() + "\r\nConnection: close\r\n";
    // Only a POST has a body, so only a POST gets a Content-Length; the GET for a status sends
    // headers alone.
    if (method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    // The empty line "\r\n" ends the headers; the body, empty for a GET, follows right after it.
    return exchange(server.address(), server.port(), request + "\r\n" + body);
}

// Posts a character; its id at the table, empty when it was not taken.
QByteArray send(const table::TableServer& server, const character::SavedCharacter& character)
{
    // The character travels as the same bytes characterFile produces, so the table receives what a
    // saved file would hold.
    const Reply reply =
        ask(server, "POST", table::apiPath, QByteArray::fromStdString(character::characterFile(character)));
    // Only status 202 counts as taken; any other status gives an empty id, which the tests check
    // with isEmpty.
    return reply.status == 202 ? reply.json().value(QStringLiteral("id")).toString().toLatin1() : QByteArray();
}

// What the phone is told when it asks about its character.
QString status(const table::TableServer& server, const QByteArray& id)
{
    // The status is asked for at apiPath + "/" + id, and only the JSON field "stav" is returned;
    // it is an empty string when the field is missing.
    return ask(server, "GET", table::apiPath + QByteArray("/") + id).json().value(QStringLiteral("stav")).toString();
}

// Collects the texts of one row from the first column to the last, so .last() in the tests is the
// column with the arrival's state.
QStringList row(const QTableWidget* list, int row)
{
    QStringList cells;
    for (int column = 0; column < list->columnCount(); ++column)
        cells << list->item(row, column)->text();
    return cells;
}

// Members are compared through their serialized file, so a single comparison covers every field of
// the character and none of the play values.
std::string fileOf(const character::PartyMember& member)
{
    return character::characterFile(member.character);
}

} // namespace

// Each test drives the real program through a FlowSession and talks to the table over TCP, as a
// phone would.
class TableWindowTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the whole class, while init and cleanup run around each test function.
    void initTestCase();
    void init();
    void cleanup();

    void opensFromBothMenusForTheRightParty();
    void anAcceptedCharacterJoinsThePartyFieldForField();
    void aRefusedOneStaysOut();
    void theSameCharacterAsksBeforeAnUpdate();
    void acceptAllAddsTheSameOneAsNewMember();
    void closingDropsWhatWaits();
    void aTakenPortIsNamedWithTheOneUsed();
    void thePortIsKeptForTheNextEvening();
    void aMissingSiteSaysHowToGetIt();
    void withoutANetworkItServesThisComputer();
    void aMemberLinkOnTheTablesAddress();

private:
    // The table for `party`, restarted on 127.0.0.1 on a free port.
    hosting::TableWindow& tableFor(party::PartyWindow* party);

    // The served folder holds only a minimal index.html and lives for every test in the class.
    QTemporaryDir site_;
    // Recreated for each test, and replaced inside thePortIsKeptForTheNextEvening to stand for a
    // fresh start of the program.
    std::unique_ptr<FlowSession> session_;
    party::PartyDesk& desk() { return session_->program->parties(); }
};

void TableWindowTest::initTestCase()
{
    // QStandardPaths then returns Qt's test-mode locations, so folders taken from it stay apart
    // from the user's own.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(site_.isValid());
    QVERIFY(writeFileBytes(site_.filePath(QStringLiteral("index.html")), "<!doctype html><title>Tolem</title>\n"));
    // The variable is set before any session exists, so every table started afterwards finds a
    // folder it can serve.
    qputenv("TOLEM_SITE", site_.path().toUtf8());
}

void TableWindowTest::init()
{
    // The kept folder is emptied before the session is made, so each session starts without
    // parties left by an earlier test.
    QDir(party::PartyDesk::keepFolder()).removeRecursively();
    session_ = std::make_unique<FlowSession>();
}

void TableWindowTest::cleanup()
{
    // The session goes first so its windows are gone before their folder is removed.
    session_.reset();
    QDir(party::PartyDesk::keepFolder()).removeRecursively();
    // Put back because aMissingSiteSaysHowToGetIt points the variable at a folder that does not
    // exist.
    qputenv("TOLEM_SITE", site_.path().toUtf8());
}

hosting::TableWindow& TableWindowTest::tableFor(party::PartyWindow* party)
{
    // Port 0 lets the system pick a free port, so tests never collide over one; qFatal is used
    // because a reference must be returned, which QVERIFY cannot do.
    session_->program->openTable(party);
    hosting::TableWindow* window = session_->program->tableWindow();
    window->start(QHostAddress::LocalHost, 0);
    if (!window->server() || !window->server()->isListening())
        qFatal("the table does not serve: %s", qPrintable(window->message()));
    return *window;
}

void TableWindowTest::opensFromBothMenusForTheRightParty()
{
    // From the main window's background menu: the party it opens.
    child<QAction>(&session_->main(), "mnuStul")->trigger();
    // The menu action may open the window later, so the test waits for it instead of reading it at
    // once.
    QVERIFY(waitFor([&] { return session_->program->tableWindow() != nullptr; }));
    hosting::TableWindow* table = session_->program->tableWindow();
    QVERIFY(table->isVisible());
    // With no party open beforehand, the background menu leaves exactly one party window, and that
    // is the party the table serves.
    QCOMPARE(desk().windows().size(), 1);
    QCOMPARE(table->party(), desk().windows().first());
    // It serves at once, its address shown as a code and as text.
    QVERIFY2(table->server() && table->server()->isListening(), qPrintable(table->message()));
    QVERIFY(table->pageAddress().startsWith("http://"));
    // The token follows "#stul." in the page address, so the page knows which token to send back.
    QVERIFY(table->pageAddress().contains("/#stul." + table->server()->token()));
    QCOMPARE(child<QLineEdit>(table, "txtAdresa")->text(), table->pageAddress());
    QVERIFY(table->code()->isVisible() && !table->code()->modules().empty());
    QVERIFY(table->code()->width() >= 300);

    // From a party window's own menu: that party.
    party::PartyWindow* other = desk().newParty();
    child<QAction>(other, "mnuStul")->trigger();
    // The same table window is reused and switched to the other party; no second window is made.
    QVERIFY(waitFor([&] { return table->party() == other; }));
    QCOMPARE(session_->program->tableWindow(), table);

    // Every control a keyboard reaches has a name of its own for a screen reader.
    QStringList names;
    // Only direct children reachable by Tab are checked; a button without an accessible name falls
    // back to its caption with the "&" removed.
    for (QWidget* control : table->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!(control->focusPolicy() & Qt::TabFocus))
            continue;
        const auto* button = qobject_cast<QAbstractButton*>(control);
        names << (button && control->accessibleName().isEmpty() ? button->text().remove(u'&')
                                                                : control->accessibleName());
    }
    QVERIFY(!names.contains(QString()));
    // A set as large as the list means no two controls share a name.
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    QVERIFY2(names.size() >= 9, qPrintable(names.join(", ")));
}

void TableWindowTest::anAcceptedCharacterJoinsThePartyFieldForField()
{
    party::PartyWindow* party = desk().newParty();
    hosting::TableWindow& table = tableFor(party);
    QVERIFY(table.pageAddress().startsWith(QStringLiteral("http://127.0.0.1:%1/#stul.").arg(table.server()->port())));

    const QByteArray id = send(*table.server(), bořek());
    QVERIFY(!id.isEmpty());
    QVERIFY(waitFor([&] { return table.arrivals()->rowCount() == 1; }));
    // Five columns: name, race, class and level as sent, then the state, which starts as waiting.
    QCOMPARE(row(table.arrivals(), 0), (QStringList{"Bořek", "Trpaslík", "Válečník", "6.úroveň", "Čeká"}));
    QCOMPARE(status(*table.server(), id), "ceka");
    QVERIFY(party->party().members.empty());

    // accept runs synchronously: the member is in the party as soon as it returns.
    table.accept(0);
    QCOMPARE(party->party().members.size(), std::size_t(1));
    QCOMPARE(fileOf(party->party().members[0]), character::characterFile(bořek()));
    QCOMPARE(status(*table.server(), id), "prijato");
    QCOMPARE(row(table.arrivals(), 0).last(), "Přijata");
    // Once decided, it stays so: a second accept adds nothing.
    table.accept(0);
    QCOMPARE(party->party().members.size(), std::size_t(1));
}

void TableWindowTest::aRefusedOneStaysOut()
{
    party::PartyWindow* party = desk().newParty();
    hosting::TableWindow& table = tableFor(party);
    const QByteArray id = send(*table.server(), eva());
    QVERIFY(waitFor([&] { return table.arrivals()->rowCount() == 1; }));
    table.refuse(0);
    QCOMPARE(status(*table.server(), id), "odmitnuto");
    QCOMPARE(row(table.arrivals(), 0).last(), "Odmítnuta");
    // acceptAll skips rows already refused, so the party stays empty.
    table.acceptAll();
    QVERIFY(party->party().members.empty());
}

void TableWindowTest::theSameCharacterAsksBeforeAnUpdate()
{
    party::PartyWindow* party = desk().newParty();
    party->addCharacter(eva(1));
    // The existing member is wounded first so the test can check that an update keeps the wounds.
    QVERIFY(party->changeLife(0, "-2"));
    hosting::TableWindow& table = tableFor(party);
    const QByteArray id = send(*table.server(), eva(7));
    QVERIFY(waitFor([&] { return table.arrivals()->rowCount() == 1; }));

    // Cancelled: it waits again, the party as it was.
    table.accept(0);
    // While the question is open the arrival is still waiting; nothing is decided until it is
    // answered.
    QVERIFY(shownBox("duplicateQuestion"));
    QCOMPARE(status(*table.server(), id), "ceka");
    QVERIFY(answerBox("duplicateQuestion", "Zrušit"));
    QCOMPARE(status(*table.server(), id), "ceka");
    QCOMPARE(row(table.arrivals(), 0).last(), "Čeká");
    QCOMPARE(fileOf(party->party().members[0]), character::characterFile(eva(1)));

    // Updated: the member in place, its wounds kept.
    const int wounded = party->party().members[0].life;
    table.accept(0);
    QVERIFY(answerBox("duplicateQuestion", "Aktualizovat"));
    QCOMPARE(party->party().members.size(), std::size_t(1));
    QCOMPARE(fileOf(party->party().members[0]), character::characterFile(eva(7)));
    // The kept life is capped by the new maximum: wounded at 8 with a new maximum of 6 gives 6,
    // wounded at 4 with a new maximum of 9 stays 4.
    QCOMPARE(party->party().members[0].life, std::min(wounded, character::maximumLife(eva(7))));
    QCOMPARE(status(*table.server(), id), "prijato");
}

void TableWindowTest::acceptAllAddsTheSameOneAsNewMember()
{
    party::PartyWindow* party = desk().newParty();
    party->addCharacter(eva(1));
    party->changeLife(0, "-1");
    const character::PartyMember before = party->party().members[0];
    hosting::TableWindow& table = tableFor(party);
    const QByteArray first = send(*table.server(), eva(7));
    const QByteArray second = send(*table.server(), bořek());
    QVERIFY(waitFor([&] { return table.arrivals()->rowCount() == 2; }));

    table.acceptAll();
    // acceptAll asks nothing, so a duplicate becomes a second member with a new id instead of
    // updating the first.
    QVERIFY(!shownBox("duplicateQuestion"));
    QCOMPARE(party->party().members.size(), std::size_t(3));
    // The member there before is untouched; the same character came as another one.
    QCOMPARE(fileOf(party->party().members[0]), fileOf(before));
    QCOMPARE(party->party().members[0].life, before.life);
    QCOMPARE(fileOf(party->party().members[1]), character::characterFile(eva(7)));
    QVERIFY(party->party().members[1].id != before.id);
    QCOMPARE(fileOf(party->party().members[2]), character::characterFile(bořek()));
    QCOMPARE(status(*table.server(), first), "prijato");
    QCOMPARE(status(*table.server(), second), "prijato");
}

void TableWindowTest::closingDropsWhatWaits()
{
    party::PartyWindow* party = desk().newParty();
    hosting::TableWindow& table = tableFor(party);
    const QByteArray accepted = send(*table.server(), bořek());
    const QByteArray waiting = send(*table.server(), eva());
    QVERIFY(waitFor([&] { return table.arrivals()->rowCount() == 2; }));
    // Only the first row is accepted, so on close one arrival is decided and one still waits.
    table.accept(0);

    // Closing stops the server but keeps its outcomes readable, so waiting ones become Dropped
    // while decided ones keep their state.
    QVERIFY(table.close());
    QVERIFY(!table.server()->isListening());
    QCOMPARE(table.server()->outcome(waiting), table::Outcome::Dropped);
    QCOMPARE(table.server()->outcome(accepted), table::Outcome::Accepted);
    QCOMPARE(row(table.arrivals(), 1).last(), "Zahozena");
    QCOMPARE(party->party().members.size(), std::size_t(1));

    // Opened again: a new token, an empty list.
    const QByteArray token = table.server()->token();
    // Opening the closed table again restarts it with a new token and an empty list of arrivals.
    session_->program->openTable(party);
    QVERIFY(table.server()->isListening());
    QVERIFY(table.server()->token() != token);
    QCOMPARE(table.arrivals()->rowCount(), 0);

    // The program's end ("Konec") stops it the same way.
    table.start(QHostAddress::LocalHost, 0);
    const QByteArray last = send(*table.server(), eva());
    QVERIFY(waitFor([&] { return table.arrivals()->rowCount() == 1; }));
    session_->program->end();
    QVERIFY(!table.server()->isListening());
    QCOMPARE(table.server()->outcome(last), table::Outcome::Dropped);
}

void TableWindowTest::aTakenPortIsNamedWithTheOneUsed()
{
    // Holding a port with another server makes the table's start on that port fail, so it has to
    // choose another one and say which.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    hosting::TableWindow& table = tableFor(desk().newParty());
    table.start(QHostAddress::LocalHost, other.serverPort());
    QVERIFY(table.server()->isListening());
    QVERIFY(table.server()->port() != other.serverPort());
    QVERIFY2(table.message().contains(QStringLiteral("Port %1 už používá jiný program, stůl proto používá port %2")
                                          .arg(other.serverPort())
                                          .arg(table.server()->port())),
             qPrintable(table.message()));
    QVERIFY(table.pageAddress().contains(QStringLiteral(":%1/").arg(table.server()->port())));
}

void TableWindowTest::thePortIsKeptForTheNextEvening()
{
    quint16 free = 0;
    {
        // The probe only finds a free port; it releases it at the end of this block so the table
        // can take it.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        free = probe.serverPort();
    }
    hosting::TableWindow& table = tableFor(desk().newParty());
    table.start(QHostAddress::LocalHost, free);
    QCOMPARE(table.server()->port(), free);
    QVERIFY(table.close());
    // The next evening, in a program started afresh: the same port, so the phones' kept address still holds.
    session_ = std::make_unique<FlowSession>();
    session_->program->openTable(desk().newParty());
    hosting::TableWindow* next = session_->program->tableWindow();
    // Started without a port, the table of the new session is expected to take the port used
    // before the close.
    next->start(QHostAddress::LocalHost);
    QVERIFY2(next->server()->isListening(), qPrintable(next->message()));
    QCOMPARE(next->server()->port(), free);
}

void TableWindowTest::aMissingSiteSaysHowToGetIt()
{
    hosting::TableWindow& table = tableFor(desk().newParty());
    // Pointed at a missing folder after the first start, so the restart below cannot serve;
    // cleanup restores the variable.
    qputenv("TOLEM_SITE", (site_.path() + "/nowhere").toUtf8());
    table.start(QHostAddress::LocalHost, 0);
    // Either no server exists or it is not listening, both count as not serving.
    QVERIFY(!table.server() || !table.server()->isListening());
    QVERIFY2(table.message().contains(QStringLiteral("chybí")), qPrintable(table.message()));
    QVERIFY(table.message().contains(QStringLiteral("scripts/web --build-only")));
    QVERIFY(table.pageAddress().isEmpty());
    QVERIFY(!table.code()->isVisible());
    QVERIFY(child<QLineEdit>(&table, "txtAdresa")->text().isEmpty());
}

void TableWindowTest::withoutANetworkItServesThisComputer()
{
    party::PartyWindow* party = desk().newParty();
    hosting::TableWindow& table = tableFor(party);
    QVERIFY(table.close());
    // An address source with no networks makes the table fall back to this computer alone.
    table.setAddressSource([] { return QList<table::TableAddress>{}; });
    session_->program->openTable(party);
    QVERIFY2(table.server()->isListening(), qPrintable(table.message()));
    QCOMPARE(table.server()->address(), QHostAddress(QHostAddress::LocalHost));
    QVERIFY2(table.message().startsWith(table::noAddressMessage()), qPrintable(table.message()));
    QVERIFY(table.message().contains(QStringLiteral("jen pro tento počítač")));
    // No advice about a firewall where no phone could connect anyway.
    QVERIFY(!table.message().contains(QStringLiteral("firewall")));
    // Without networks the choice of network has a single entry.
    QCOMPARE(child<QComboBox>(&table, "cboSit")->count(), 1);

    // A network that comes up is offered, and choosing it restarts the table there.
    table.setAddressSource([] { return QList<table::TableAddress>{{QHostAddress("127.0.0.2"), "wlan0"}}; });
    auto* networks = child<QComboBox>(&table, "cboSit");
    QCOMPARE(networks->count(), 2);
    QCOMPARE(networks->itemText(0), QStringLiteral("wlan0 – 127.0.0.2"));
    const QByteArray token = table.server()->token();
    networks->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only on a user's choice, so the
    // signal is emitted here to restart the table.
    emit networks->activated(0);
    QCOMPARE(table.server()->address(), QHostAddress("127.0.0.2"));
    QVERIFY(table.server()->token() != token);
    QVERIFY(table.pageAddress().startsWith("http://127.0.0.2:"));
}

void TableWindowTest::aMemberLinkOnTheTablesAddress()
{
    party::PartyWindow* party = desk().newParty();
    party->addCharacter(eva());
    party->addCharacter(bořek());
    hosting::TableWindow& table = tableFor(party);
    // Index 1 chooses the second member, Bořek, as the link check below confirms.
    child<QComboBox>(&table, "cboClen")->setCurrentIndex(1);
    table.showMemberLink();
    sharing::LinkWindow* window = table.memberLinkWindow();
    QVERIFY(window && window->isVisible());
    const QString prefix = QStringLiteral("http://127.0.0.1:%1/#p").arg(table.server()->port());
    QVERIFY2(window->link().startsWith(prefix), qPrintable(window->link()));
    // The link is read back and must give the same character file as the chosen member.
    character::ReadResult read = character::readCharacterLink(window->link().toStdString());
    QVERIFY(read.character);
    QCOMPARE(character::characterFile(*read.character), character::characterFile(bořek()));
    QVERIFY(!window->code()->modules().empty());
}

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(TableWindowTest)
#include "tst_table_window.moc"
