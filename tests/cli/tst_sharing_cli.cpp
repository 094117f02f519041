// Links and party files on the command line, with the real tolem: a link
// made by "tolem odkaz" exports as the file it came from, a party file
// exports every character, and a damaged link gives the corpus's reasons.
#include "character/link_deflate.h"
#include "character/party_file.h"
#include "cli/parse.h"
#include "tests/cli/tolem_process.h"
#include "tests/support/files.h"
#include "tests/support/made_character.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The path after the host shows that links keep the full address they were given and add their
// part after "#".
const QString address = QStringLiteral("https://tolem.example.org/hra/");

QString corpus(const QString& file)
{
    // CORPUS_DIR is a build-time macro pointing to the folder of sample files and their index.
    return QStringLiteral(CORPUS_DIR "/") + file;
}

QJsonArray corpusIndex(const char* part)
{
    // index.json holds arrays keyed by "accepted" and "refused"; each entry has "file" and, for
    // refused ones, "reason". A missing key gives an empty array and so no rows.
    return QJsonDocument::fromJson(fileBytes(corpus("index.json"))).object().value(part).toArray();
}

// The program with `input` on its standard input.
TolemRun tolemReading(const QStringList& arguments, const QByteArray& input)
{
    // The process gets the same display-free environment as tolem() uses.
    QProcess process;
    process.setProcessEnvironment(withoutDisplay());
    process.start(QStringLiteral(TOLEM_BINARY), arguments);
    process.write(input);
    // Closing the write channel ends the program's standard input, so it can read to the end.
    process.closeWriteChannel();
    TolemRun run;
    // After 60 seconds the program is killed and a default TolemRun is returned, so the
    // comparisons that follow fail rather than hang.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace

class SharingCommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void linkExportsAsTheFile_data();
    void linkExportsAsTheFile();
    void linkNeedsAnAddress_data();
    void linkNeedsAnAddress();
    void partyExportsEveryCharacter();
    void refusedLinksGiveTheFilesReasons_data();
    void refusedLinksGiveTheFilesReasons();
    void linkOpensTheWindows_data();
    void linkOpensTheWindows();
    void standardInputHoldsALinkOrAFile_data();
    void standardInputHoldsALinkOrAFile();
    void linkSavedAsTheWindowsSaveIt();
    void linkGetsAnotherAddress();
    void nameLongerThanANameMayBe();

private:
    // Shared by every test in this class, so each test writes under its own file names.
    QTemporaryDir folder_;
};

void SharingCommandLineTest::linkExportsAsTheFile_data()
{
    QTest::addColumn<QString>("file");
    // One row per accepted corpus file, named after its path in the index.
    for (const QJsonValue entry : corpusIndex("accepted"))
        QTest::newRow(qPrintable(entry["file"].toString())) << corpus(entry["file"].toString());
}

// odkaz, then export of what it printed: the same JSON and text as an export of the file itself.
void SharingCommandLineTest::linkExportsAsTheFile()
{
    QFETCH(QString, file);
    const TolemRun link = tolem({"odkaz", file, "--adresa", address});
    QCOMPARE(link.code, 0);
    // The link is the given address followed by "#p2." and the encoded character.
    QVERIFY(link.out.startsWith((address + "#p2.").toUtf8()));
    QVERIFY(link.out.endsWith('\n') && link.out.count('\n') == 1);
    // One line of at most 1000 characters plus its newline.
    QVERIFY(link.out.size() <= 1001);
    for (const char* format : {"json", "text"}) {
        const TolemRun fromFile = tolem({"export", file, "--format", format});
        const TolemRun fromLink = tolem({"export", QString::fromUtf8(link.out.trimmed()), "--format", format});
        // Standard error is compared first, so a refused link shows its reason rather than only a
        // wrong exit code.
        QCOMPARE(fromLink.err, QByteArray());
        QCOMPARE(fromLink.code, 0);
        QCOMPARE(fromLink.out, fromFile.out);
    }
    // Saved as a character file again, it reads as the original does.
    const QString copy = folder_.filePath("kopie.tolem");
    QCOMPARE(tolem({"export", QString::fromUtf8(link.out.trimmed()), "--vystup", copy}).code, 0);
    // Re-exporting as JSON is compared rather than the file's bytes, because the corpus file's own
    // layout need not match what tolem writes.
    QCOMPARE(tolem({"export", copy, "--format", "json"}).out, tolem({"export", file, "--format", "json"}).out);
}

void SharingCommandLineTest::linkNeedsAnAddress_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Every row uses the same accepted file, so only the address decides the outcome.
    const QString file = corpus("accepted/whole-character.tolem");
    QTest::newRow("none built in, none given")
        << QStringList{"odkaz", file}
        << "tolem: Adresa webové verze, kterou odkaz začíná, není známa. Zadejte ji volbou --adresa https://…, "
           "nebo ji při sestavení nastavte volbou CMake TOLEM_SITE_ADDRESS.\nNápověda: tolem --help\n";
    QTest::newRow("not a web address") << QStringList{"odkaz", file, "--adresa", "tolem.example.org"}
                                       << "tolem: Adresu „tolem.example.org“ nelze použít: nezačíná https:// ani "
                                          "http://.\nNápověda: tolem --help\n";
    // "--adresa=" gives the option an empty value, which has its own message.
    QTest::newRow("empty") << QStringList{"odkaz", file, "--adresa="}
                           << "tolem: Adresu „“ nelze použít: je prázdná.\nNápověda: tolem --help\n";
}

// This build knows no address (packagers set one), so the command line asks for it.
void SharingCommandLineTest::linkNeedsAnAddress()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    const TolemRun run = tolem(arguments);
    // The whole of standard error is compared, the help hint included, and then exit code 2 and
    // empty standard output are checked.
    QCOMPARE(QString::fromUtf8(run.err), message);
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QByteArray());
}

// A page, a text sheet, a JSON line or a link for every character, and a
// party file again into a .tolem file.
void SharingCommandLineTest::partyExportsEveryCharacter()
{
    const std::vector<character::SavedCharacter> party{
        madeCharacter({"Bořek", "Trpaslík", "Válečník", "6.úroveň"}, 1),
        madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 2),
        madeCharacter({"Ťapka", "Hobit", "Zloděj", "1.úroveň"}, 3),
    };
    const QString file = folder_.filePath("druzina.tolem");
    // partyFile makes a party file from a plain list of characters, without ids, names or notes.
    QVERIFY(writeFileBytes(file, QByteArray::fromStdString(character::partyFile(party))));

    const TolemRun text = tolem({"export", file, "--format", "text"});
    QCOMPARE(text.code, 0);
    // One text sheet per character, joined by form feeds: three characters give two.
    QCOMPARE(text.out.count('\f'), 2);
    QVERIFY(text.out.contains("Ťapka"));
    const TolemRun json = tolem({"export", file});
    QCOMPARE(json.out.count('\n'), 3);
    QCOMPARE(json.out.split('\n')[1],
             QByteArray::fromStdString(character::characterFile(party[1], character::Layout::Compact)));
    const QString pdf = folder_.filePath("druzina.pdf");
    QCOMPARE(tolem({"export", file, "--vystup", pdf}).code, 0);
    // The PDF has one page per character.
    QCOMPARE(pdfPageCount(fileBytes(pdf)), 3);
    const QString again = folder_.filePath("znovu.tolem");
    QCOMPARE(tolem({"export", file, "--vystup", again}).code, 0);
    // Exported to a .tolem file, the party is the same bytes it was written as.
    QCOMPARE(fileBytes(again), fileBytes(file));

    const TolemRun links = tolem({"odkaz", file, "--adresa", address});
    QCOMPARE(links.code, 0);
    // "odkaz" prints one link per character, in party order.
    const QList<QByteArray> lines = links.out.trimmed().split('\n');
    QCOMPARE(lines.size(), 3);
    // The third link, exported on its own, gives exactly the third sheet of the party's text.
    QCOMPARE(tolem({"export", QString::fromUtf8(lines[2]), "--format", "text"}).out, text.out.split('\f')[2]);

    // Several generated characters into a .tolem file make a party that reads back as the same characters.
    const QStringList generate{"generuj", "--rasa",  "Elf", "--povolani", "Válečník", "--uroven",
                               "1",       "--pocet", "3",   "--semeno",   "5"};
    const QString generated = folder_.filePath("nova.tolem");
    QCOMPARE(tolem(generate + QStringList{"--vystup", generated}).code, 0);
    // "generuj" without an output file prints the same lines that exporting the file it writes
    // prints.
    QCOMPARE(tolem({"export", generated}).out, tolem(generate).out);
}

void SharingCommandLineTest::refusedLinksGiveTheFilesReasons_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("reason");
    for (const QJsonValue entry : corpusIndex("refused")) {
        // Each refused corpus file is packed into a link, so the link reader must refuse it with
        // the same reason as the file reader.
        const QByteArray bytes = fileBytes(corpus(entry["file"].toString()));
        QTest::newRow(qPrintable(entry["file"].toString()))
            << QString::fromStdString(character::deflatedLink(address.toStdString(), bytes.toStdString()))
            << entry["reason"].toString();
    }
    const std::string good =
        character::characterLink(address.toStdString(), madeCharacter({"Jan", "Elf", "Kouzelník", "1.úroveň"}, 4));
    // The last 20 characters are removed from a valid link, which the reader reports as damaged or
    // incomplete.
    QTest::newRow("cut short") << QString::fromStdString(good.substr(0, good.size() - 20))
                               << "je poškozený nebo neúplný";
    // An address with no "#" part holds no character.
    QTest::newRow("a web address, no character") << "https://tolem.example.org/"
                                                 << "není to odkaz na postavu";
    // 20 << 20 is 20,971,520 braces, which compress into a short link but would unpack to more
    // than the 1 MiB the reader allows.
    QTest::newRow("a bomb") << QString::fromStdString(
        character::deflatedLink(address.toStdString(), std::string(20 << 20, '{')))
                            << "obsah odkazu je po rozbalení větší než 1 MiB";
}

void SharingCommandLineTest::refusedLinksGiveTheFilesReasons()
{
    QFETCH(QString, link);
    QFETCH(QString, reason);
    const TolemRun run = tolem({"export", link});
    // Every refusal has the same shape, "tolem: Odkaz nelze otevřít: " + reason + ".", with exit
    // code 1 and nothing on standard output.
    QCOMPARE(QString::fromUtf8(run.err), "tolem: Odkaz nelze otevřít: " + reason + ".\n");
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QByteArray());
}

void SharingCommandLineTest::linkOpensTheWindows_data()
{
    QTest::addColumn<QString>("word");
    QTest::newRow("a link") << address + "#p1.AAAA";
    // Scheme and host in capitals still count as a link.
    QTest::newRow("in capitals") << "HTTPS://TOLEM.EXAMPLE.ORG/#p1.AAAA";
    // An address with no character part still goes to the windows, while "export" refuses the same
    // kind of address.
    QTest::newRow("any web address") << "http://example.org/";
}

// "tolem LINK" asks for the windows with the link, which they open or refuse with a note.
void SharingCommandLineTest::linkOpensTheWindows()
{
    QFETCH(QString, word);
    // Only the parser runs here; no process is started.
    const cli::Request request = cli::parse(QStringList{"tolem", word});
    const auto* windows = std::get_if<cli::OpenWindows>(&request);
    QVERIFY(windows);
    QCOMPARE(windows->link, std::optional<QString>(word));
    QCOMPARE(windows->file, std::nullopt);
}

void SharingCommandLineTest::standardInputHoldsALinkOrAFile_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("expected"); // what "export --format json" prints, or the refusal
    const character::SavedCharacter one = madeCharacter({"Bořek", "Trpaslík", "Válečník", "6.úroveň"}, 1);
    const character::SavedCharacter two = madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 2);
    // The expected output for one character: its compact JSON line and a newline.
    const QByteArray line = QByteArray::fromStdString(character::characterFile(one, character::Layout::Compact)) + '\n';
    const QByteArray link = QByteArray::fromStdString(character::characterLink(address.toStdString(), one));
    QTest::newRow("a link") << link + '\n' << line;
    // The link is broken after 70 characters with a CRLF and ends with a full stop and CRLF; it
    // must still read as the same character.
    QTest::newRow("a link as a mail program wrapped it") << link.left(70) + "\r\n" + link.mid(70) + ".\r\n" << line;
    QTest::newRow("a character file") << QByteArray::fromStdString(character::characterFile(one)) << line;
    // A party file prints one JSON line per member, in order.
    QTest::newRow("a party file")
        << QByteArray::fromStdString(character::partyFile(std::vector{one, two}))
        << line + QByteArray::fromStdString(character::characterFile(two, character::Layout::Compact)) + '\n';
    // One byte over largestFile is refused before parsing, and the message calls standard input
    // "standardní vstup".
    QTest::newRow("too big") << QByteArray(int(character::largestFile) + 1, ' ')
                             << QByteArray("tolem: Soubor „standardní vstup“ nelze otevřít: je větší než 1 MiB.\n");
    // 100 << 20 spaces compress into a small link that expands far beyond the limit.
    QTest::newRow("a bomb of a link")
        << QByteArray::fromStdString(character::deflatedLink(address.toStdString(), std::string(100 << 20, ' ')))
        << QByteArray("tolem: Odkaz nelze otevřít: obsah odkazu je po rozbalení větší než 1 MiB.\n");
}

// "-" reads standard input: a link, or a character or party file, with the reader's limits.
void SharingCommandLineTest::standardInputHoldsALinkOrAFile()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, expected);
    const TolemRun run = tolemReading({"export", "-", "--format", "json"}, input);
    // On success the printed JSON is compared, and on refusal the standard error text.
    QCOMPARE(run.code == 0 ? run.out : run.err, expected);
    // "odkaz" reads the same input under the same limits, so it exits with the same code and
    // prints one link per JSON line.
    const TolemRun links = tolemReading({"odkaz", "-", "--adresa", address}, input);
    QCOMPARE(links.code, run.code);
    if (run.code == 0)
        QCOMPARE(links.out.count('\n'), run.out.count('\n'));
}

// The bytes "Uložit postavu…" writes, not a line of JSON.
void SharingCommandLineTest::linkSavedAsTheWindowsSaveIt()
{
    const character::SavedCharacter saved = madeCharacter({"Ťapka", "Hobit", "Zloděj", "1.úroveň"}, 3);
    const QString file = folder_.filePath("z-odkazu.tolem");
    QCOMPARE(tolem({"export", QString::fromStdString(character::characterLink(address.toStdString(), saved)),
                    "--vystup", file})
                 .code,
             0);
    // Saved from a link, the file has the default layout of characterFile, not the compact JSON
    // line that export prints.
    QCOMPARE(fileBytes(file), QByteArray::fromStdString(character::characterFile(saved)));
}

// "tolem odkaz LINK --adresa …": the same character on another site.
void SharingCommandLineTest::linkGetsAnotherAddress()
{
    const character::SavedCharacter saved = madeCharacter({"Eva", "Elf", "Kouzelník", "1.úroveň"}, 2);
    const QString link = QString::fromStdString(character::characterLink(address.toStdString(), saved));
    const TolemRun run = tolem({"odkaz", link, "--adresa", "https://jinde.example.net/"});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    // Only the address changes: the output equals a link made for the new address from the same
    // character.
    QCOMPARE(run.out, QByteArray::fromStdString(character::characterLink("https://jinde.example.net/", saved)) + '\n');
}

void SharingCommandLineTest::nameLongerThanANameMayBe()
{
    const QStringList generate{"generuj", "--rasa", "Elf", "--povolani", "Válečník", "--uroven", "1", "--jmeno"};
    // U+0159 takes two bytes in UTF-8, so 60 of them are 120 bytes. The limit counts characters,
    // as the refusal's count of 61 for 61 characters shows.
    const QString longest(60, QChar(0x0159)); // ř
    // Exactly 60 characters are accepted.
    QCOMPARE(tolem(generate + QStringList{longest}).code, 0);
    const TolemRun refused = tolem(generate + QStringList{longest + "!"});
    QCOMPARE(refused.code, 2);
    // One character more gives exit code 2 and a message that states both the limit and the length
    // given.
    QVERIFY2(refused.err.startsWith("tolem: Jméno může mít nejvýše 60 znaků (toto jich má 61)."), refused.err);
    QCOMPARE(refused.out, QByteArray());
}

QTEST_GUILESS_MAIN(SharingCommandLineTest)
#include "tst_sharing_cli.moc"
