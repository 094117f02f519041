// "tolem druzina" and the party's summary with the real tolem: members added,
// updated and removed with atomic saves, a seeded party that stays the same
// bytes, and the summary whose text and PDF say the same words.
#include "character/link_deflate.h"
#include "character/party.h"
#include "character/party_file.h"
#include "cli/parse.h"
#include "storage/character_storage.h"
#include "tests/cli/tolem_process.h"
#include "tests/support/files.h"
#include "tests/support/made_character.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Splits on every run of whitespace and drops empty pieces, so two texts compare equal when only
// their layout differs: "Životy 3 /\n\fČlen" gives ["Životy", "3", "/", "Člen"], because \s also
// matches line and page feeds.
QStringList words(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

QString out(const TolemRun& run)
{
    // The program prints Czech text in UTF-8, so standard output is decoded before it is compared
    // with the Czech literals.
    return QString::fromUtf8(run.out);
}

} // namespace

// Runs the real tolem binary through the tolem() helper and checks both what it prints and what it
// leaves in the party files, read back through storage.
class PartyCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void addListRemove();
    void sameCharacterAddedAgainOrUpdated();
    void refusalsLeaveTheFile_data();
    void refusalsLeaveTheFile();
    void seededPartyStaysTheSameBytes();
    void copyKeepsWhatPlayAdded();
    void summaryTextAndPdfSayTheSame_data();
    void summaryTextAndPdfSayTheSame();
    void commandWinsOverAFileOfItsName();

private:
    // Replaced in init(), so the previous folder and everything in it goes away and each test
    // writes into an empty folder under fixed names such as "eva.tolem".
    std::unique_ptr<QTemporaryDir> folder_;
    QString path(const QString& name) const { return folder_->filePath(name); }
    // Writes the character in the layout characterFile gives by default and returns the full path,
    // so the result can be passed straight to tolem as an argument.
    QString write(const QString& name, const character::SavedCharacter& character) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::fromStdString(character::characterFile(character)));
        return path(name);
    }
};

void PartyCommandLineTest::init()
{
    // The party rows of refusalsLeaveTheFile depend on a fresh folder; "a name two members share"
    // expects exactly two Evas, which a party file left over from an earlier row would not hold.
    folder_ = std::make_unique<QTemporaryDir>();
}

void PartyCommandLineTest::addListRemove()
{
    const QString eva = write("eva.tolem", madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 1));
    // A link can stand wherever a character file can, so "pridej" below mixes one file and one
    // link in a single call.
    const QString link = QString::fromStdString(character::characterLink(
        "https://tolem.example.org/", madeCharacter({"Bořek", "Trpaslík", "Válečník", "1.úroveň"}, 2)));
    const QString party = path("druzina.tolem");

    // A party file that does not exist yet is made.
    TolemRun run = tolem({"druzina", "pridej", party, eva, link});
    // The "Přidána:" lines follow the order of the arguments, file first and link second, and the
    // party file did not exist before this call.
    QCOMPARE(run.code, 0);
    QCOMPARE(out(run), QStringLiteral("Přidána: Eva\nPřidána: Bořek\n"));
    storage::PartyRead read = storage::readPartyFile(party);
    QCOMPARE(read.error, QString());
    QCOMPARE(read.party.members.size(), std::size_t(2));
    const std::string evaId = read.party.members[0].id;
    // Every member gets a 32-character id when it is added; the listing prints it and removal by
    // id relies on it.
    QCOMPARE(evaId.size(), std::size_t(32));

    run = tolem({"druzina", "vypis", party});
    QCOMPARE(run.code, 0);
    const QStringList lines = out(run).split(u'\n', Qt::SkipEmptyParts);
    // One heading and one line per member; SkipEmptyParts drops the empty piece after the final
    // newline.
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Družina (postav: 2)"));
    QVERIFY(lines[1].startsWith("1. Eva (Elf, Kouzelník, 1.úroveň), životy "));
    // A listing line starts with its number, the name and "(race, class, level)", shows the life
    // after "životy", and ends with the id.
    QVERIFY(lines[1].endsWith(QString::fromStdString(", id " + evaId)));
    // Without the word, the file is listed all the same.
    QCOMPARE(tolem({"druzina", party}).out, run.out);

    // By number, by id, by name; ids stay with their members.
    QCOMPARE(tolem({"druzina", "pridej", party, eva}).code, 0);
    // The party now holds Eva (evaId), Bořek and a second Eva with a new id. The numbers refer to
    // positions before any removal: "2" still means Bořek after Eva is removed by id, which is why
    // the output names Eva and then Bořek.
    run = tolem({"druzina", "odeber", party, QString::fromStdString(evaId), "2"});
    QCOMPARE(run.code, 0);
    QCOMPARE(out(run), QStringLiteral("Odebrána: Eva\nOdebrána: Bořek\n"));
    read = storage::readPartyFile(party);
    QCOMPARE(read.party.members.size(), std::size_t(1));
    // The member left is the Eva added second, so ids stay with their members rather than with a
    // name or a position.
    QVERIFY(read.party.members[0].id != evaId);
    // Only one Eva is left, so the name alone now identifies a member; the refusal row "a name two
    // members share" shows the other case.
    QCOMPARE(tolem({"druzina", "odeber", party, "Eva"}).code, 0);
    QVERIFY(storage::readPartyFile(party).party.members.empty());
}

// Told nothing, a duplicate is a new member, named in a line; with --aktualizuj the member is updated in place.
void PartyCommandLineTest::sameCharacterAddedAgainOrUpdated()
{
    const QString before = write("eva.tolem", madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 1));
    // Same name, race, class and level as `before`, but a different second argument, so the
    // character data differs while the identity fields match.
    const character::SavedCharacter changed = madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 50);
    const QString after = write("eva2.tolem", changed);
    const QString party = path("d.tolem");
    QCOMPARE(tolem({"druzina", "pridej", party, before}).code, 0);

    // Wounds and a note, as the party window keeps them.
    storage::PartyRead read = storage::readPartyFile(party);
    read.party.members[0].life = 1;
    read.party.members[0].note = "Otrávena";
    // An empty error string means the write succeeded; the wounds and the note now exist only in
    // the party file, not in either character file.
    QCOMPARE(storage::writePartyFile(party, read.party), QString());
    const std::string id = read.party.members[0].id;

    // The option comes before the party path here; with it the member keeps its id, life and note
    // and takes only the new character data.
    TolemRun run = tolem({"druzina", "pridej", "--aktualizuj", party, after});
    QCOMPARE(run.code, 0);
    QCOMPARE(out(run), QStringLiteral("Aktualizována: Eva\n"));
    read = storage::readPartyFile(party);
    QCOMPARE(read.party.members.size(), std::size_t(1));
    QCOMPARE(read.party.members[0].id, id);
    QCOMPARE(read.party.members[0].life, 1);
    QCOMPARE(read.party.members[0].note, std::string("Otrávena"));
    QCOMPARE(read.party.members[0].character.postava, changed.postava);

    // Without the option the same character becomes a second member, and the output line says it
    // was added again.
    run = tolem({"druzina", "pridej", party, after});
    QCOMPARE(run.code, 0);
    QVERIFY(out(run).contains("Přidána znovu"));
    QCOMPARE(storage::readPartyFile(party).party.members.size(), std::size_t(2));
}

void PartyCommandLineTest::refusalsLeaveTheFile_data()
{
    // Each row gives the arguments after "druzina", the expected exit code and a fragment of
    // standard error. Exit code 2 covers problems with the arguments themselves, and 1 covers a
    // file or link that cannot be used.
    QTest::addColumn<QStringList>("arguments"); // "@" stands for the party, "#" for a character file
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("no one of that name") << QStringList{"odeber", "@", "Nikdo"} << 2 << "není „Nikdo“";
    QTest::newRow("a name two members share") << QStringList{"odeber", "@", "Eva"} << 2 << "více členů (č. 1, 2)";
    // "1" is a valid number, but "9" is beyond the two members, so the whole removal is refused
    // and member 1 also stays.
    QTest::newRow("a number beyond the party") << QStringList{"odeber", "@", "1", "9"} << 2 << "není „9“";
    // The good character file comes before the broken link, and the file still must not change, so
    // nothing is saved until every argument has been read.
    QTest::newRow("a broken link among good ones")
        << QStringList{"pridej", "@", "#", "https://tolem.example.org/#p1.AAAA"} << 1 << "Odkaz";
    // A character file in the party's place is refused rather than turned into a party, and both
    // its bytes and the real party's must stay as they were.
    QTest::newRow("a character file as the party") << QStringList{"pridej", "#", "#"} << 1 << "ne družiny";
    QTest::newRow("nothing to add") << QStringList{"pridej", "@"} << 2 << "Chybí postava";
    QTest::newRow("update while removing") << QStringList{"odeber", "--aktualizuj", "@", "1"} << 2 << "--aktualizuj";
}

void PartyCommandLineTest::refusalsLeaveTheFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const QString eva = write("eva.tolem", madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 1));
    const QString party = path("d.tolem");
    // The same file twice gives two members named Eva, which the "a name two members share" row
    // needs.
    QCOMPARE(tolem({"druzina", "pridej", party, eva, eva}).code, 0);
    const QByteArray partyBefore = fileBytes(party), evaBefore = fileBytes(eva);
    // The patterns are anchored, so only an argument that is exactly "@" or "#" is replaced, never
    // one that merely contains the sign.
    arguments.replaceInStrings(QRegularExpression("^@$"), party);
    arguments.replaceInStrings(QRegularExpression("^#$"), eva);
    const TolemRun run = tolem(QStringList{"druzina"} + arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err.constData());
    QCOMPARE(fileBytes(party), partyBefore);
    // The character file is checked as well, because the "#" row uses it as the party.
    QCOMPARE(fileBytes(eva), evaBefore);
}

// Member ids never come from the seeded source: a seeded party is the same bytes every run.
void PartyCommandLineTest::seededPartyStaysTheSameBytes()
{
    const QStringList arguments{"generuj", "--pocet",    "4",      "--semeno", "7",        "--rasa",
                                "Hobit",   "--povolani", "Zloděj", "--uroven", "1.úroveň", "--vystup"};
    // "generuj" with a .tolem output and a count of 4 writes a party file; the two runs differ
    // only in the file name.
    QCOMPARE(tolem(arguments + QStringList{path("a.tolem")}).code, 0);
    QCOMPARE(tolem(arguments + QStringList{path("b.tolem")}).code, 0);
    QCOMPARE(fileBytes(path("a.tolem")), fileBytes(path("b.tolem")));
    // Parsed straight from the bytes with character::parseParty rather than through storage, to
    // check that the generated file is a party and not a single character.
    const character::PartyRead read = character::parseParty(fileBytes(path("a.tolem")).toStdString(), "a.tolem");
    QVERIFY(read.isParty);
    QCOMPARE(read.party.members.size(), std::size_t(4));
}

// Exported to another party file, a party keeps its name, ids, wounds and
// notes; one that never had them stays the same bytes.
void PartyCommandLineTest::copyKeepsWhatPlayAdded()
{
    const QStringList arguments{"generuj",    "--pocet",  "3",        "--semeno", "7",        "--rasa",       "Elf",
                                "--povolani", "Hraničář", "--uroven", "1.úroveň", "--vystup", path("a.tolem")};
    QCOMPARE(tolem(arguments).code, 0);
    // A party that has no name, ids, wounds or notes must come back byte for byte through "export"
    // into another .tolem file.
    QCOMPARE(tolem({"export", path("a.tolem"), "--vystup", path("b.tolem")}).code, 0);
    QCOMPARE(fileBytes(path("b.tolem")), fileBytes(path("a.tolem")));

    storage::PartyRead played = storage::readPartyFile(path("a.tolem"));
    // giveIds adds ids to members that have none, so the second export carries ids, a name, a life
    // of 0 and a note.
    character::giveIds(played.party);
    played.party.name = "Jeskyně";
    // A life of 0 must be kept too, not dropped as if it were unset.
    played.party.members[1].life = 0;
    played.party.members[2].note = "Spí";
    QCOMPARE(storage::writePartyFile(path("a.tolem"), played.party), QString());
    QCOMPARE(tolem({"export", path("a.tolem"), "--vystup", path("c.tolem")}).code, 0);
    QCOMPARE(fileBytes(path("c.tolem")), fileBytes(path("a.tolem")));
}

void PartyCommandLineTest::summaryTextAndPdfSayTheSame_data()
{
    QTest::addColumn<int>("members");
    QTest::addColumn<int>("pages");
    // Eight members fit on one page and a ninth starts a second; the text form separates pages
    // with form feeds, so there are pages − 1 of them.
    QTest::newRow("one page holds eight") << 8 << 1;
    QTest::newRow("the ninth turns the page") << 9 << 2;
}

void PartyCommandLineTest::summaryTextAndPdfSayTheSame()
{
    QFETCH(int, members);
    QFETCH(int, pages);
    character::Party party;
    party.name = "Stříbrný drak";
    // Seven races are used in turn (i % 7), and classes alternate, Válečník for even i and
    // Kouzelník for odd i.
    const char* races[] = {"Elf", "Hobit", "Trpaslík", "Člověk", "Barbar", "Kroll", "Kudůk"};
    for (int i = 0; i < members; ++i) {
        party.members.push_back(character::newMember(
            madeCharacter({"Člen " + std::to_string(i + 1), races[i % 7], i % 2 ? "Kouzelník" : "Válečník", "6.úroveň"},
                          std::uint64_t(i))));
        // A life equal to the index makes each member's "Životy i / " line unique, from 0 up to
        // members − 1.
        party.members.back().life = i;
    }
    party.members[0].note = std::string(400, 'x') + " Otráven šípem"; // longer than its three lines
    // The newline inside the note must print as a space, as the check for "Dluží hostinskému 3 zl"
    // below shows.
    party.members[1].note = "Dluží\nhostinskému 3 zl";
    const QString file = path("d.tolem");
    QCOMPARE(storage::writePartyFile(file, party), QString());

    const TolemRun text = tolem({"export", file, "--prehled"});
    QCOMPARE(text.code, 0);
    QCOMPARE(text.out.count('\f'), pages - 1);
    QVERIFY(text.out.contains("Dluží hostinskému 3 zl"));
    // The ellipsis shows that member 1's long note was shortened to fit.
    QVERIFY(text.out.contains("…"));
    for (int i = 0; i < members; ++i)
        QVERIFY(text.out.contains(QStringLiteral("Životy %1 / ").arg(i).toUtf8()));
    // Written to a .txt file, the summary must be the same bytes as on standard output.
    QCOMPARE(tolem({"export", file, "--prehled", "--vystup", path("p.txt")}).code, 0);
    QCOMPARE(fileBytes(path("p.txt")), text.out);

    // The .pdf extension selects the PDF form of the same summary.
    QCOMPARE(tolem({"export", file, "--prehled", "--vystup", path("p.pdf")}).code, 0);
    // pdfinfo prints a "Pages:" line; the regex reads its number, and the output is shown if it
    // does not match.
    const ProcessRun info = runProgram("pdfinfo", {path("p.pdf")});
    const QRegularExpressionMatch pageCount =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(info.out));
    QVERIFY2(pageCount.hasMatch(), info.out.constData());
    QCOMPARE(pageCount.captured(1).toInt(), pages);
    const ProcessRun pdfText = runProgram("pdftotext", {"-layout", "-enc", "UTF-8", path("p.pdf"), "-"});
    QCOMPARE(pdfText.code, 0);
    // pdftotext with -layout keeps spacing that the text summary does not share, so only the
    // sequence of words is compared.
    QCOMPARE(words(pdfText.out), words(text.out));
}

// "druzina" is the command even where a file has that name; "./druzina" and "--" open the file.
void PartyCommandLineTest::commandWinsOverAFileOfItsName()
{
    // The parser looks at the current directory for a file named "druzina", so the test moves into
    // the temporary folder and moves back at the end.
    const QString here = QDir::currentPath();
    QDir::setCurrent(folder_->path());
    // An empty file named like the command, which the parser must not open in place of the
    // command.
    QFile(path("druzina")).open(QIODevice::WriteOnly);
    // The program name is prepended because cli::parse takes the whole argument list, name
    // included.
    const auto request = [](const QStringList& arguments) { return cli::parse(QStringList{"tolem"} + arguments); };
    // Even with the file present, "druzina" alone is the command, lacking its party argument, and
    // so a usage error.
    QVERIFY(std::holds_alternative<cli::UsageError>(request({"druzina"})));
    QVERIFY(std::holds_alternative<cli::PartyCommand>(request({"druzina", "x.tolem"})));
    // A path that clearly names a file, or a word after "--", asks for the windows with that file.
    for (const QStringList& arguments : {QStringList{"./druzina"}, QStringList{"--", "druzina"}}) {
        const cli::Request opened = request(arguments);
        QVERIFY(std::holds_alternative<cli::OpenWindows>(opened));
        QVERIFY(std::get<cli::OpenWindows>(opened).file);
    }
    QDir::setCurrent(here);
}

QTEST_GUILESS_MAIN(PartyCommandLineTest)
#include "tst_party_cli.moc"
