// The party file: what it writes reads back, a character file reads as a
// party of one with the character reader's every reason, and a damaged party
// is refused naming what is wrong and, for a character in it, which one.
// Members keep their ids, Životy and notes; files of the first version open.
#include "character/party.h"
#include "character/party_file.h"
#include "rules/character_run.h"
#include "tests/support/files.h"
#include "tests/support/made_character.h"
#include "tests/support/postava_compare.h"

#include <QDir>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <algorithm>
#include <cctype>
#include <set>

namespace {

// Gives the std::string form of the bytes, which is the form the character and party readers take.
std::string view(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// A party file around these texts of characters, as written by hand.
QByteArray partyOf(const QByteArray& characters, const QByteArray& rest = R"("verze": 1)")
{
    // The given texts go into the list as they are, so the caller writes the commas between
    // characters. `rest` stands right after the format key, so a row can change, drop or repeat
    // the version. For example, partyOf("") gives {"format": "tolem-druzina", "verze": 1,
    // "postavy": []}.
    return R"({"format": "tolem-druzina", )" + rest + R"(, "postavy": [)" + characters + "]}";
}

} // namespace

// QTest runs each private slot as one test. A slot ending in _data fills the table of rows, and
// the slot of the same name without that ending runs once for each row.
class PartyTest : public QObject {
    Q_OBJECT

private slots:
    void writtenPartyReadsBack();
    void characterFilesReadAsBefore();
    void partyWhereACharacterIsExpected();
    void refusedParties_data();
    void refusedParties();
    void playStateReadsBack();
    void firstVersionFilesOpen();
    void refusedMembers_data();
    void refusedMembers();
    void idsAreFreshAndStable();
    void sameCharacterByNameRaceAndProfession();
    void lifeChanges_data();
    void lifeChanges();
    void updateKeepsPlayWhenAsked();
};

void PartyTest::writtenPartyReadsBack()
{
    // Three characters from seeds 1 to 3. Their names hold quotes, a backslash, a tab, the control
    // U+001F, and one name is empty, so the writer must escape each of these and keep an empty
    // name as it is.
    const std::vector<character::SavedCharacter> party{
        madeCharacter({"Bořek „Kladivo“ \\ Stavitel", "Trpaslík", "Válečník", "6.úroveň"}, 1),
        madeCharacter({"Eva\tz Lhoty\u001f", "Elf", "Kouzelník", "1.úroveň"}, 2),
        madeCharacter({"", "Hobit", "Zloděj", "1.úroveň"}, 3),
    };
    const std::string file = character::partyFile(party);
    // The file is read back through the reader of character lists; an empty error is its sign of
    // success.
    const character::CharactersRead read = character::parseCharacters(file, "druzina.tolem");
    QCOMPARE(read.error, std::string());
    QCOMPARE(read.characters.size(), party.size());
    // Order is kept: the i-th character read must be the i-th written, with the sheet, race and
    // level of its run.
    for (std::size_t i = 0; i < party.size(); ++i) {
        COMPARE_POSTAVA(read.characters[i].postava, party[i].postava);
        QCOMPARE(read.characters[i].run.race, party[i].run.race);
        QCOMPARE(read.characters[i].run.level, party[i].run.level);
    }
    // A line a character, each its character file's compact form.
    QCOMPARE(QByteArray::fromStdString(file).count('\n'), qsizetype(party.size() + 6));
    // The second character, whose name holds the tab and U+001F, must appear exactly as its own
    // compact character file writes it, so both writers escape alike.
    QVERIFY(file.find(character::characterFile(party[1], character::Layout::Compact)) != std::string::npos);
}

// Every file of the corpus through the party reader: a character, or the character reader's refusal.
void PartyTest::characterFilesReadAsBefore()
{
    // CORPUS_DIR is given at build time and holds the accepted and the refused character files.
    const QDir corpus(QStringLiteral(CORPUS_DIR));
    int files = 0;
    for (const QString& folder : {QStringLiteral("accepted"), QStringLiteral("refused")})
        for (const QString& name : QDir(corpus.filePath(folder)).entryList(QDir::Files)) {
            const std::string bytes = view(fileBytes(corpus.filePath(folder + "/" + name)));
            // Both readers get the same bytes. The list reader must give the same error text, and
            // one character exactly when the single reader gives one, none otherwise.
            const character::ReadResult one = character::parseCharacter(bytes, "x.tolem");
            const character::CharactersRead all = character::parseCharacters(bytes, "x.tolem");
            QCOMPARE(all.error, one.error);
            QCOMPARE(all.characters.size(), std::size_t(one.character ? 1 : 0));
            ++files;
        }
    // A wrong or empty corpus folder would run the loop zero times and pass, so at least 31 files
    // must have been read.
    QVERIFY(files > 30);
}

void PartyTest::refusedParties_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    // A valid character of seed 4 in compact form, the one member that each damaged party below is
    // built around.
    const QByteArray good = QByteArray::fromStdString(character::characterFile(
        madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4), character::Layout::Compact));
    const auto row = [](const char* name, const QByteArray& file, const char* reason) {
        QTest::newRow(name) << file << QString::fromUtf8(reason);
    };
    // The party's own limit is version 2, while a character inside it is limited to version 1, as
    // the row for a character of a newer version shows.
    row("newer version", partyOf(good, R"("verze": 3)"),
        "je z novější verze programu (verze formátu 3, tento program zná nejvýše 2)");
    // A first-version party may hold neither the members' play state nor a name; those keys are
    // read only in version 2, the version memberFile writes.
    row("play state in the first version", partyOf(good, R"("verze": 1, "clenove": [])"), "neznámý údaj „clenove“");
    row("a name in the first version", partyOf(good, R"("verze": 1, "nazev": "Kampaň")"), "neznámý údaj „nazev“");
    // Zero, the text "1" and no version at all are refused alike.
    row("version 0", partyOf(good, R"("verze": 0)"), "neplatná verze formátu");
    row("version as text", partyOf(good, R"("verze": "1")"), "neplatná verze formátu");
    row("no version", R"({"format": "tolem-druzina", "postavy": [)" + good + "]}", "neplatná verze formátu");
    row("unknown key", partyOf(good, R"("verze": 1, "vudce": "Jan")"), "neznámý údaj „vudce“");
    // partyOf puts the given text after the format key, so here the version key comes twice in one
    // object, and the file must be refused rather than one value kept.
    row("key given twice", partyOf(good, R"("verze": 1, "verze": 1)"), "údaj „verze“ je v souboru dvakrát");
    row("no characters", R"({"format": "tolem-druzina", "verze": 1})", "chybí seznam postav");
    row("characters not a list", R"({"format": "tolem-druzina", "verze": 1, "postavy": {}})",
        "údaj „postavy“ není seznam (pole JSON)");
    // An empty text between the brackets gives an empty list of characters.
    row("empty", partyOf(""), "družina nemá žádnou postavu");
    // Characters are counted from 1, so the text that follows the first character is named as
    // number 2.
    row("a text among them", partyOf(good + R"(, "Jan")"), "postava č. 2: není to soubor postavy");
    row("a list among them", partyOf(good + ", [" + good + "]"), "postava č. 2: není to soubor postavy");
    row("a character without its format", partyOf(good + R"(, {"verze": 1, "postava": {"Jmeno": "Eva"}})"),
        "postava č. 2: není to soubor postavy (chybí údaj „format“)");
    // The replace matches only the compact form, which has no spaces, so a second Jmeno key lands
    // inside the first character.
    row("a key twice in a character",
        partyOf(QByteArray(good).replace(R"("Jmeno":"Jan")", R"("Jmeno":"Jan","Jmeno":"Eva")")),
        "postava č. 1: údaj „Jmeno“ je v souboru dvakrát");
    row("a character of a newer version",
        partyOf(good + "," + QByteArray(good).replace(R"("verze":1)", R"("verze":3)")),
        "postava č. 2: je z novější verze programu (verze formátu 3, tento program zná nejvýše 1)");
    row("a number as a text", partyOf(QByteArray(good).replace(R"("Jmeno":"Jan")", R"("Jmeno":7)")),
        "postava č. 1: údaj „Jmeno“ není text");
    // The comma after the last character leaves the list ending in ",]" on the fourth line of this
    // text, and the reason names that line.
    row("broken on line 4", "{\n\"format\": \"tolem-druzina\",\n\"verze\": 1,\n\"postavy\": [" + good + ",]\n}",
        "není to platný JSON (chyba na řádku 4)");
    // 1 << 20 is 1,048,576 spaces, which with the two characters around them put the file over 1
    // MiB.
    row("larger than a character file may be", partyOf(good + "," + QByteArray(1 << 20, ' ') + good),
        "je větší než 1 MiB");
    // Deeper than a party goes, not as deep as a character file may be.
    row("nested 70 deep", partyOf(good + ", {\"x\": " + QByteArray(70, '[') + QByteArray(70, ']') + "}"),
        "údaje jsou vnořené příliš hluboko");
    // 4001 letters are one more than the limit of 4000 for a field.
    row("a field longer than a field may be",
        partyOf(QByteArray(good).replace(R"("Jmeno":"Jan")", "\"Jmeno\":\"" + QByteArray(4001, 'a') + "\"")),
        "postava č. 1: údaj „Jmeno“ je delší než 4000 znaků");
}

// Where one character is expected, a party says what it is and where it opens.
void PartyTest::partyWhereACharacterIsExpected()
{
    // A party of one character, written by the party writer.
    const std::string party =
        character::partyFile(std::vector{madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4)});
    // The reader of one character refuses it. Its reason carries no file name, unlike the error of
    // the list reader.
    const character::ReadResult read = character::parseCharacter(party, "druzina.tolem");
    QVERIFY(!read.character);
    QCOMPARE(QString::fromStdString(read.reason),
             QStringLiteral("je to družina postav, ne jedna postava (družinu otevře webová verze a příkaz tolem "
                            "export)"));
}

void PartyTest::refusedParties()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    const character::CharactersRead read = character::parseCharacters(view(file), "druzina.tolem");
    // Every refusal is wrapped in the same sentence with the file name and a closing full stop.
    // Nothing read before the fault is handed back.
    QCOMPARE(QString::fromStdString(read.error),
             QStringLiteral("Soubor „druzina.tolem“ nelze otevřít: %1.").arg(reason));
    QVERIFY(read.characters.empty());
}

namespace {

character::Party threeMembers()
{
    // The party's name holds quotes, a backslash and a tab, for the writer to escape.
    character::Party party;
    party.name = "Stříbrný „drak“\\\tII";
    party.members = {
        character::newMember(madeCharacter({"Bořek", "Trpaslík", "Válečník", "6.úroveň"}, 1)),
        character::newMember(madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 2)),
        character::newMember(madeCharacter({"", "Hobit", "Zloděj", "1.úroveň"}, 3)),
    };
    // Zero Životy is within the range, so the first member stands for a member who is down. Its
    // note holds a semicolon, a line break and quotes.
    party.members[0].life = 0;
    party.members[0].note = "Otráven šípem;\n\"léčit\" do rána";
    // The second member is one below its maximum; the third keeps the Životy that newMember gives
    // it.
    party.members[1].life = character::maximumLife(party.members[1].character) - 1;
    return party;
}

// A party file of the current version with one member, its entry and more top keys as given.
QByteArray memberFile(const QByteArray& member, const QByteArray& rest = {})
{
    // The same character of seed 4 that refusedMembers_data takes its maximum Životy from.
    const QByteArray character = QByteArray::fromStdString(character::characterFile(
        madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4), character::Layout::Compact));
    // `member` goes into the members list as it is. `rest` is put after that list inside the top
    // object, so it must begin with its own comma.
    return R"({"format": "tolem-druzina", "verze": 2, "postavy": [)" + character + R"(], "clenove": [)" + member + "]"
           + rest + "}";
}

} // namespace

void PartyTest::playStateReadsBack()
{
    const character::Party party = threeMembers();
    const std::string file = character::partyFile(party);
    // Unlike parseCharacters, parseParty hands back the party's name and its members with their
    // ids, Životy and notes.
    const character::PartyRead read = character::parseParty(file, "druzina.tolem");
    QCOMPARE(read.error, std::string());
    QVERIFY(read.isParty);
    QCOMPARE(read.party.name, party.name);
    QCOMPARE(read.party.members.size(), party.members.size());
    for (std::size_t i = 0; i < party.members.size(); ++i) {
        const character::PartyMember& got = read.party.members[i];
        QCOMPARE(got.id, party.members[i].id);
        QCOMPARE(got.life, party.members[i].life);
        QCOMPARE(got.note, party.members[i].note);
        COMPARE_POSTAVA(got.character.postava, party.members[i].character.postava);
    }
    // Written again it is the same bytes, and every character still stands whole on its line.
    QCOMPARE(character::partyFile(read.party), file);
    QVERIFY(file.find(character::characterFile(party.members[2].character, character::Layout::Compact))
            != std::string::npos);
    // The readers of characters alone take it too.
    QCOMPARE(character::parseCharacters(file, "d.tolem").characters.size(), party.members.size());

    // An emptied party is still a party of this version, though it has no character to export.
    const std::string empty = character::partyFile(character::Party{"Nikdo", {}});
    const character::PartyRead none = character::parseParty(empty, "d.tolem");
    QCOMPARE(none.error, std::string());
    // parseParty takes a party without members, while parseCharacters refuses the same file.
    QVERIFY(none.isParty && none.party.members.empty());
    QCOMPARE(character::parseCharacters(empty, "d.tolem").error,
             std::string("Soubor „d.tolem“ nelze otevřít: družina nemá žádnou postavu."));
}

// A party file as the first version wrote it, and a character file: members without ids, unhurt.
void PartyTest::firstVersionFilesOpen()
{
    // The first-version party file lies in a folder beside the corpus.
    const QDir corpus(QStringLiteral(CORPUS_DIR "/../party-files"));
    const std::string first = view(fileBytes(corpus.filePath(QStringLiteral("verze-1.tolem"))));
    // An empty text would mean the file was not read, and every check below would then fail for
    // the wrong reason.
    QVERIFY(!first.empty());
    const character::PartyRead read = character::parseParty(first, "verze-1.tolem");
    QCOMPARE(read.error, std::string());
    QVERIFY(read.isParty);
    QCOMPARE(read.party.members.size(), std::size_t(3));
    for (const character::PartyMember& member : read.party.members) {
        // A first-version file holds no play state, so each member comes out without an id or a
        // note and with full Životy, the number written in its sheet's Zivoty field.
        QVERIFY(member.id.empty());
        QVERIFY(member.note.empty());
        QVERIFY(member.life > 0);
        QCOMPARE(member.life, std::stoi(member.character.postava.Zivoty));
    }
    // The characters-only writer still writes that version byte for byte: a seeded `generuj` stays the same.
    std::vector<character::SavedCharacter> characters;
    for (const character::PartyMember& member : read.party.members)
        characters.push_back(member.character);
    // Given characters only, partyFile writes the first version, and it must give this file's
    // bytes exactly.
    QCOMPARE(character::partyFile(characters), first);

    const std::string one = character::characterFile(madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4));
    // A lone character file reads as a party of one. isParty is false, so a caller can tell it
    // apart from a real party.
    const character::PartyRead single = character::parseParty(one, "jan.tolem");
    QCOMPARE(single.error, std::string());
    QVERIFY(!single.isParty);
    QCOMPARE(single.party.members.size(), std::size_t(1));
}

void PartyTest::refusedMembers_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    const auto row = [](const char* name, const QByteArray& file, const char* reason) {
        QTest::newRow(name) << file << QString::fromUtf8(reason);
    };
    // The maximum Životy of the character that memberFile puts in, so the range in the messages
    // below is that character's.
    const int most = character::maximumLife(madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4));
    const QByteArray life = QByteArray::number(most);
    // A member that passes every check: id "a1", an empty note and full Životy.
    const QByteArray good = R"({"id":"a1","poznamka":"","zivoty":)" + life + "}";
    // A version-2 party without the members key.
    row("no members", R"({"format": "tolem-druzina", "verze": 2, "postavy": []})", "chybí seznam členů družiny");
    // The two replaces turn the members list into an object {"x": ...} and close it with a brace
    // instead of a bracket.
    row("members not a list", memberFile(good).replace(R"("clenove": [)", R"("clenove": {"x":)").replace("}]}", "}}}"),
        "údaj „clenove“ není seznam (pole JSON)");
    // Two members and one character: the two lists must have the same length.
    row("more members than characters", memberFile(good + "," + good),
        "seznam členů družiny (2) neodpovídá seznamu postav (1)");
    row("a member as a text", memberFile(R"("a1")"), "člen družiny č. 1: není to záznam člena družiny");
    row("no id", memberFile(R"({"poznamka":"","zivoty":1})"), "člen družiny č. 1: chybí údaj „id“");
    row("no note", memberFile(R"({"id":"a1","zivoty":1})"), "člen družiny č. 1: chybí údaj „poznamka“");
    row("an unknown key", memberFile(R"({"id":"a1","poznamka":"","zivoty":1,"iniciativa":3})"),
        "člen družiny č. 1: neznámý údaj „iniciativa“");
    // A duplicate key inside a member is named in other words than a duplicate key in the file
    // itself.
    row("a key twice", memberFile(R"({"id":"a1","id":"a2","poznamka":"","zivoty":1})"),
        "člen družiny č. 1: údaj „id“ je uveden dvakrát");
    row("life as text", memberFile(R"({"id":"a1","poznamka":"","zivoty":"1"})"),
        "člen družiny č. 1: údaj „zivoty“ má špatný druh hodnoty");
    row("a note as a list", memberFile(R"({"id":"a1","poznamka":["a"],"zivoty":1})"),
        "člen družiny č. 1: údaj „poznamka“ má špatný druh hodnoty");
    row("an empty id", memberFile(R"({"id":"","poznamka":"","zivoty":1})"), "člen družiny č. 1: neplatné id „“");
    row("an id with a space", memberFile(R"({"id":"a 1","poznamka":"","zivoty":1})"),
        "člen družiny č. 1: neplatné id „a 1“");
    // One message covers every value outside 0 to the maximum, whether too high, negative or not
    // whole.
    const QByteArray range = "člen družiny č. 1: životy musí být celé číslo od 0 do " + life;
    row("life above its maximum",
        memberFile(R"({"id":"a1","poznamka":"","zivoty":)" + QByteArray::number(most + 1) + "}"), range.constData());
    row("life below zero", memberFile(R"({"id":"a1","poznamka":"","zivoty":-1})"), range.constData());
    row("life a fraction", memberFile(R"({"id":"a1","poznamka":"","zivoty":1.5})"), range.constData());
    row("a note too long", memberFile(R"({"id":"a1","poznamka":")" + QByteArray(2001, 'x') + R"(","zivoty":1})"),
        "člen družiny č. 1: poznámka je delší než 2000 znaků");
    // The party name goes in through the `rest` of memberFile.
    row("a name as a number", memberFile(good, R"(, "nazev": 5)"), "údaj „nazev“ není text");
    // 101 letters are one more than the limit of 100 for the name.
    row("a name too long", memberFile(good, R"(, "nazev": ")" + QByteArray(101, 'x') + "\""),
        "název družiny je delší než 100 znaků");

    const QByteArray jan = QByteArray::fromStdString(character::characterFile(
        madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4), character::Layout::Compact));
    // Two copies of the same character are allowed, but two members may not share the id "a1".
    row("one id twice",
        R"({"format": "tolem-druzina", "verze": 2, "postavy": [)" + jan + "," + jan + R"(], "clenove": [)" + good + ","
            + good + "]}",
        "id „a1“ má v družině více členů");
}

void PartyTest::refusedMembers()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, reason);
    // As with characters, a refused party hands back no members at all.
    const character::PartyRead read = character::parseParty(view(file), "druzina.tolem");
    QCOMPARE(QString::fromStdString(read.error),
             QStringLiteral("Soubor „druzina.tolem“ nelze otevřít: %1.").arg(reason));
    QVERIFY(read.party.members.empty());
}

void PartyTest::idsAreFreshAndStable()
{
    character::Party party = threeMembers();
    // The second member's id must survive; the other two are emptied for giveIds to fill.
    const std::string kept = party.members[1].id;
    party.members[0].id.clear();
    party.members[2].id.clear();
    // giveIds returns true here because it had ids to give.
    QVERIFY(character::giveIds(party));
    QCOMPARE(party.members[1].id, kept);
    std::set<std::string> ids;
    for (const character::PartyMember& member : party.members) {
        // Each id must be 32 hexadecimal digits. The set holds as many ids as there are members
        // only when no two ids are the same.
        QCOMPARE(member.id.size(), std::size_t(32));
        QVERIFY(std::ranges::all_of(member.id, [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }));
        ids.insert(member.id);
    }
    QCOMPARE(ids.size(), party.members.size());
    // Every member now has an id, so a second call finds nothing to do and returns false.
    QVERIFY(!character::giveIds(party));
    // Ids are the system's chance, not the rules' seeded one: they differ even for the same seed.
    QVERIFY(character::newMember(madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4)).id
            != character::newMember(madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4)).id);
}

void PartyTest::sameCharacterByNameRaceAndProfession()
{
    character::Party party = threeMembers();
    // The same character made again has other values, and is still the same one.
    const character::SavedCharacter bořek = madeCharacter({"Bořek", "Trpaslík", "Válečník", "1.úroveň"}, 9);
    // findSame returns a pointer into the party. Level and rolled values do not count, so the
    // first-level remake at seed 9 still finds the sixth-level member.
    QCOMPARE(character::findSame(party, bořek), &party.members[0]);
    // A different race, a different profession, or the name in another case each give no match, so
    // the name is compared with its case.
    for (const rules::RunInput& other : {rules::RunInput{"Bořek", "Elf", "Válečník", "6.úroveň"},
                                         rules::RunInput{"Bořek", "Trpaslík", "Zloděj", "6.úroveň"},
                                         rules::RunInput{"bořek", "Trpaslík", "Válečník", "6.úroveň"}})
        QCOMPARE(character::findSame(party, madeCharacter(other, 1)), nullptr);
}

void PartyTest::lifeChanges_data()
{
    QTest::addColumn<int>("life");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("expected"); // -1: not taken
    // The typed text is the row's name. The lambda takes the typed text, the current Životy and
    // the expected result, in an order other than the columns.
    const auto row = [](const char* typed, int life, int expected) {
        QTest::newRow(typed) << life << QString::fromUtf8(typed) << expected;
    };
    // Each row starts from 5 Životy with a maximum of 10. A sign adds or takes away, a bare number
    // sets the value, U+2212 counts as a minus and spaces around are allowed.
    row("+3", 5, 8);
    row("-3", 5, 2);
    row("\u22123", 5, 2);
    row(" + 2 ", 5, 7);
    row("7", 5, 7);
    row("0", 5, 0);
    // Results are kept within 0 to 10: +30 and 30 give 10, and -30 gives 0.
    row("+30", 5, 10);
    row("-30", 5, 0);
    row("30", 5, 10);
    // A number too large to read, an empty text, a lone sign, a word, a fraction and a doubled
    // sign are all refused.
    row("+99999999999", 5, -1);
    row("", 5, -1);
    row("+", 5, -1);
    row("tři", 5, -1);
    row("3.5", 5, -1);
    row("--3", 5, -1);
}

void PartyTest::lifeChanges()
{
    QFETCH(int, life);
    QFETCH(QString, typed);
    QFETCH(int, expected);
    // The maximum is 10 in every row.
    const std::optional<int> changed = character::changedLife(life, 10, typed.toStdString());
    // -1 stands for a refused text. A result kept within range is never below 0, so it cannot be
    // mistaken for a refusal.
    QCOMPARE(changed.value_or(-1), expected);
}

void PartyTest::updateKeepsPlayWhenAsked()
{
    // Made again at the first level: fewer Životy than the wounded sixth-level member has now.
    const character::SavedCharacter lower = madeCharacter({"Bořek", "Trpaslík", "Válečník", "1.úroveň"}, 5);
    const int lowerMost = character::maximumLife(lower);
    // Either way, an update keeps the id, takes the new character's level and lowers Životy to the
    // new maximum; only the note depends on keepPlay.
    for (const bool keepPlay : {true, false}) {
        character::PartyMember member = threeMembers().members[0];
        const std::string id = member.id;
        // Three over the new maximum, so the update must lower it.
        member.life = lowerMost + 3;
        character::updateMember(member, lower, keepPlay);
        QCOMPARE(member.id, id);
        QCOMPARE(member.character.run.level, std::string("1.úroveň"));
        QCOMPARE(member.life, lowerMost);
        QCOMPARE(member.note.empty(), !keepPlay);
    }
    // A member at 0 Životy, updated with keepPlay, stays at 0 rather than getting full Životy
    // back.
    character::PartyMember wounded = threeMembers().members[0];
    character::updateMember(wounded, madeCharacter({"Bořek", "Trpaslík", "Válečník", "6.úroveň"}, 7), true);
    QCOMPARE(wounded.life, 0);
}

// No application object is made, since none of these tests needs one.
QTEST_APPLESS_MAIN(PartyTest)
#include "tst_party.moc"
