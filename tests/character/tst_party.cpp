// The party file: what it writes reads back, a character file reads as a
// party of one with the character reader's every reason, and a damaged party
// is refused naming what is wrong and, for a character in it, which one.
#include "character/party_file.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "tests/support/files.h"
#include "tests/support/postava_compare.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

character::SavedCharacter made(const rules::RunInput& input, std::uint64_t seed)
{
    rules::MersenneSource random(seed);
    return {rules::runCharacter(input, std::nullopt, random).postava, input};
}

std::string view(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// A party file around these texts of characters, as written by hand.
QByteArray partyOf(const QByteArray& characters, const QByteArray& rest = R"("verze": 1)")
{
    return R"({"format": "tolem-druzina", )" + rest + R"(, "postavy": [)" + characters + "]}";
}

} // namespace

class PartyTest : public QObject {
    Q_OBJECT

private slots:
    void writtenPartyReadsBack();
    void characterFilesReadAsBefore();
    void partyWhereACharacterIsExpected();
    void refusedParties_data();
    void refusedParties();
};

void PartyTest::writtenPartyReadsBack()
{
    const std::vector<character::SavedCharacter> party{
        made({"Bořek „Kladivo“ \\ Stavitel", "Trpaslík", "Válečník", "6.úroveň"}, 1),
        made({"Eva\tz Lhoty\u001f", "Elf", "Kouzelník", "1.úroveň"}, 2),
        made({"", "Hobit", "Zloděj", "1.úroveň"}, 3),
    };
    const std::string file = character::partyFile(party);
    const character::CharactersRead read = character::parseCharacters(file, "druzina.tolem");
    QCOMPARE(read.error, std::string());
    QCOMPARE(read.characters.size(), party.size());
    for (std::size_t i = 0; i < party.size(); ++i) {
        COMPARE_POSTAVA(read.characters[i].postava, party[i].postava);
        QCOMPARE(read.characters[i].run.race, party[i].run.race);
        QCOMPARE(read.characters[i].run.level, party[i].run.level);
    }
    // A line a character, each its character file's compact form.
    QCOMPARE(QByteArray::fromStdString(file).count('\n'), qsizetype(party.size() + 6));
    QVERIFY(file.find(character::characterFile(party[1], character::Layout::Compact)) != std::string::npos);
}

// Every file of the corpus through the party reader: a character, or the character reader's refusal.
void PartyTest::characterFilesReadAsBefore()
{
    const QDir corpus(QStringLiteral(CORPUS_DIR));
    int files = 0;
    for (const QString& folder : {QStringLiteral("accepted"), QStringLiteral("refused")})
        for (const QString& name : QDir(corpus.filePath(folder)).entryList(QDir::Files)) {
            const std::string bytes = view(fileBytes(corpus.filePath(folder + "/" + name)));
            const character::ReadResult one = character::parseCharacter(bytes, "x.tolem");
            const character::CharactersRead all = character::parseCharacters(bytes, "x.tolem");
            QCOMPARE(all.error, one.error);
            QCOMPARE(all.characters.size(), std::size_t(one.character ? 1 : 0));
            ++files;
        }
    QVERIFY(files > 30);
}

void PartyTest::refusedParties_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("reason");
    const QByteArray good = QByteArray::fromStdString(
        character::characterFile(made({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4), character::Layout::Compact));
    const auto row = [](const char* name, const QByteArray& file, const char* reason) {
        QTest::newRow(name) << file << QString::fromUtf8(reason);
    };
    row("newer version", partyOf(good, R"("verze": 2)"),
        "je z novější verze programu (verze formátu 2, tento program zná nejvýše 1)");
    row("version 0", partyOf(good, R"("verze": 0)"), "neplatná verze formátu");
    row("version as text", partyOf(good, R"("verze": "1")"), "neplatná verze formátu");
    row("no version", R"({"format": "tolem-druzina", "postavy": [)" + good + "]}", "neplatná verze formátu");
    row("unknown key", partyOf(good, R"("verze": 1, "vudce": "Jan")"), "neznámý údaj „vudce“");
    row("key given twice", partyOf(good, R"("verze": 1, "verze": 1)"), "údaj „verze“ je v souboru dvakrát");
    row("no characters", R"({"format": "tolem-druzina", "verze": 1})", "chybí seznam postav");
    row("characters not a list", R"({"format": "tolem-druzina", "verze": 1, "postavy": {}})",
        "údaj „postavy“ není seznam (pole JSON)");
    row("empty", partyOf(""), "družina nemá žádnou postavu");
    row("a text among them", partyOf(good + R"(, "Jan")"), "postava č. 2: není to soubor postavy");
    row("a list among them", partyOf(good + ", [" + good + "]"), "postava č. 2: není to soubor postavy");
    row("a character without its format", partyOf(good + R"(, {"verze": 1, "postava": {"Jmeno": "Eva"}})"),
        "postava č. 2: není to soubor postavy (chybí údaj „format“)");
    row("a key twice in a character",
        partyOf(QByteArray(good).replace(R"("Jmeno":"Jan")", R"("Jmeno":"Jan","Jmeno":"Eva")")),
        "postava č. 1: údaj „Jmeno“ je v souboru dvakrát");
    row("a character of a newer version",
        partyOf(good + "," + QByteArray(good).replace(R"("verze":1)", R"("verze":3)")),
        "postava č. 2: je z novější verze programu (verze formátu 3, tento program zná nejvýše 1)");
    row("a number as a text", partyOf(QByteArray(good).replace(R"("Jmeno":"Jan")", R"("Jmeno":7)")),
        "postava č. 1: údaj „Jmeno“ není text");
    row("broken on line 4", "{\n\"format\": \"tolem-druzina\",\n\"verze\": 1,\n\"postavy\": [" + good + ",]\n}",
        "není to platný JSON (chyba na řádku 4)");
    row("larger than a character file may be", partyOf(good + "," + QByteArray(1 << 20, ' ') + good),
        "je větší než 1 MiB");
    // Deeper than a party goes, not as deep as a character file may be.
    row("nested 70 deep", partyOf(good + ", {\"x\": " + QByteArray(70, '[') + QByteArray(70, ']') + "}"),
        "údaje jsou vnořené příliš hluboko");
    row("a field longer than a field may be",
        partyOf(QByteArray(good).replace(R"("Jmeno":"Jan")", "\"Jmeno\":\"" + QByteArray(4001, 'a') + "\"")),
        "postava č. 1: údaj „Jmeno“ je delší než 4000 znaků");
}

// Where one character is expected, a party says what it is and where it opens.
void PartyTest::partyWhereACharacterIsExpected()
{
    const std::string party = character::partyFile(std::vector{made({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4)});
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
    QCOMPARE(QString::fromStdString(read.error),
             QStringLiteral("Soubor „druzina.tolem“ nelze otevřít: %1.").arg(reason));
    QVERIFY(read.characters.empty());
}

QTEST_APPLESS_MAIN(PartyTest)
#include "tst_party.moc"
