// The whole character run, the character file, the atomic write and the text sheet.
#include "character/atomic_file.h"
#include "character/character_file.h"
#include "character/sheet_text.h"
#include "rules/character_run.h"
#include "rules/completion.h"
#include "rules/mersenne_source.h"
#include "rules/vocabulary.h"
#include "tests/support/files.h"
#include "tests/support/postava_compare.h"
#include "tests/support/scripted_random.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using character::SavedCharacter;
using rules::Postava;
using rules::RunInput;

Q_DECLARE_METATYPE(RunInput)
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

constexpr double top = ScriptedRandom::top;

QString qt(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool sameRun(const RunInput& a, const RunInput& b)
{
    return a.name == b.name && a.race == b.race && a.profession == b.profession && a.level == b.level;
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A finished sixth-level character with every kind of text in it.
SavedCharacter sampleCharacter()
{
    const RunInput run{"Bořek „Kladivo“ \\ Stavitel", "Trpaslík", "Válečník", "6.úroveň"};
    rules::MersenneSource random(7);
    return {rules::runCharacter(run, "Šermíř", random).postava, run};
}

QByteArray sampleObject(const QByteArray& postavaMembers, const QByteArray& extra = {})
{
    return "{\"format\": \"tolem-postava\", \"verze\": 1, " + extra + "\"postava\": {" + postavaMembers
           + "}, \"vstup\": {\"rasa\": \"Elf\", \"povolani\": \"Zloděj\", \"uroven\": \"1.úroveň\"}}";
}

} // namespace

class CharacterTest : public QObject {
    Q_OBJECT

private slots:
    // --- The whole run ---

    // `draws` include the pick at `pickAt` (-1: none); by hand the test takes
    // the same draws without it and chooses `chosen` itself.
    // clang-format off
    void runCharacter_data()
    {
        QTest::addColumn<RunInput>("input");
        QTest::addColumn<QString>("given"); // null: none given
        QTest::addColumn<std::vector<double>>("draws");
        QTest::addColumn<int>("pickAt");
        QTest::addColumn<QString>("chosen"); // null: no choice

        const std::vector<double> eight{0.1, 0.9, 0.5, 0.3, 0.7, 0.2, 0.8, 0.4};
        auto with = [&](std::initializer_list<double> more) {
            std::vector<double> draws = eight;
            draws.insert(draws.end(), more);
            return draws;
        };
        QTest::newRow("first level: no pick, no hit-point draw")
            << RunInput{"A", "Člověk", "Válečník", "1.úroveň"} << QString() << eight << -1 << QString();
        QTest::newRow("first level ignores a given sub-profession")
            << RunInput{"A", "Člověk", "Válečník", "1.úroveň"} << "Šermíř" << eight << -1 << QString();
        QTest::newRow("sixth level, given")
            << RunInput{"A", "Elf", "Kouzelník", "6.úroveň"} << "Čaroděj" << with({0.6}) << -1 << "Čaroděj";
        QTest::newRow("sixth level, low pick is the upper button")
            << RunInput{"A", "Barbar", "Válečník", "6.úroveň"} << QString() << with({0.0, 0.6}) << 8
            << "Bojovník";
        QTest::newRow("sixth level, a pick just below one half")
            << RunInput{"A", "Kroll", "Hraničář", "6.úroveň"} << QString() << with({0.4999, top}) << 8 << "Druid";
        QTest::newRow("sixth level, one half is the lower button, Chodec's own energy")
            << RunInput{"A", "Elf", "Hraničář", "6.úroveň"} << QString() << with({0.5, 0.0}) << 8 << "Chodec";
        QTest::newRow("sixth level, top pick")
            << RunInput{"A", "Hobit", "Zloděj", "6.úroveň"} << QString() << with({top, 0.3}) << 8 << "Sicco";
        QTest::newRow("sixth level, no profession: no pair, no pick")
            << RunInput{"A", "Elf", "<Povolání>", "6.úroveň"} << QString() << std::vector<double>{0.1, 0.2, 0.3}
            << -1 << QString();
        QTest::newRow("no level: no pick, no hit-point draw")
            << RunInput{"A", "Kudůk", "Alchymista", "Úroveň"} << QString() << eight << -1 << QString();
    }
    // clang-format on

    void runCharacter()
    {
        QFETCH(RunInput, input);
        QFETCH(QString, given);
        QFETCH(std::vector<double>, draws);
        QFETCH(int, pickAt);
        QFETCH(QString, chosen);

        ScriptedRandom random(draws);
        const std::string givenText = given.toStdString();
        const Postava postava =
            rules::runCharacter(input, given.isNull() ? std::nullopt : std::optional<std::string_view>(givenText),
                                random)
                .postava;
        QCOMPARE(random.remaining(), 0u);

        std::vector<double> handDraws = draws;
        if (pickAt >= 0)
            handDraws.erase(handDraws.begin() + pickAt);
        ScriptedRandom hand(handDraws);
        rules::Generated expected = rules::rollPostava(input, hand);
        if (!chosen.isNull())
            rules::chooseSubpovolani(expected.postava, chosen.toStdString(), input);
        rules::completeSheet(expected.postava, input, hand);
        QCOMPARE(hand.remaining(), 0u);
        COMPARE_POSTAVA(postava, expected.postava);
    }

    void randomPickIsOneOfTheTwo()
    {
        for (auto profession : rules::professionNames()) {
            const auto pair = rules::subpovolaniFor(profession);
            QVERIFY(pair);
            std::set<std::string> picked;
            rules::MersenneSource random(11);
            for (int i = 0; i < 64; ++i)
                picked.insert(
                    rules::runCharacter({"A", "Elf", std::string(profession), "6.úroveň"}, std::nullopt, random)
                        .postava.Subpovolani);
            QCOMPARE(picked, (std::set<std::string>{pair->first, pair->second}));
        }
    }

    // --- The character file ---

    void roundTripEveryRaceProfessionAndLevel()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        rules::MersenneSource random(2024);
        for (auto race : rules::raceNames())
            for (auto profession : rules::professionNames())
                for (auto level : rules::levelNames()) {
                    const RunInput run{"Bořek", std::string(race), std::string(profession), std::string(level)};
                    const SavedCharacter saved{rules::runCharacter(run, std::nullopt, random).postava, run};
                    const QString label = qt(race) + ' ' + qt(profession) + ' ' + qt(level);

                    const QString path = dir.filePath(character::suggestedFileName(label, character::suffix));
                    QCOMPARE(character::writeCharacterFile(path, saved), QString());
                    const auto fromFile = character::readCharacterFile(path);
                    QVERIFY2(fromFile.character, qPrintable(fromFile.error));
                    COMPARE_POSTAVA(fromFile.character->postava, saved.postava);
                    QVERIFY2(sameRun(fromFile.character->run, saved.run), qPrintable(label));

                    const auto compact =
                        character::parseCharacter(character::toBytes(saved, QJsonDocument::Compact), label);
                    QVERIFY2(compact.character, qPrintable(compact.error));
                    COMPARE_POSTAVA(compact.character->postava, saved.postava);
                    QVERIFY2(sameRun(compact.character->run, saved.run), qPrintable(label));
                }
    }

    // Texts a hand or another program could put in a record come back exactly.
    void roundTripOddTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("placeholder") << "<Jméno>";
        QTest::newRow("empty") << "";
        QTest::newRow("quotes and backslash") << "\"Sekera\" \\ C:\\hrad";
        QTest::newRow("line breaks and tab") << "první\nDruhý\r\n\tTřetí";
        QTest::newRow("outside the basic plane") << "Drak 🐉 𝔊";
        QTest::newRow("spaces kept") << "  Elf ";
        QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3);
    }

    void roundTripOddTexts()
    {
        QFETCH(QString, text);
        SavedCharacter saved = sampleCharacter();
        saved.postava.Jmeno = saved.run.name = text.toStdString();
        saved.postava.Uroven = text.toStdString();
        saved.run.race = text.toStdString();
        const auto read = character::parseCharacter(character::toBytes(saved), "x.tolem");
        QVERIFY2(read.character, qPrintable(read.error));
        COMPARE_POSTAVA(read.character->postava, saved.postava);
        QVERIFY(sameRun(read.character->run, saved.run));
    }

    void fileShape()
    {
        const SavedCharacter saved = sampleCharacter();
        const QByteArray bytes = character::toBytes(saved);
        QVERIFY(bytes.startsWith('{'));      // no byte-order mark
        QVERIFY(bytes.contains("Trpaslík")); // UTF-8, not escaped
        QVERIFY(!character::toBytes(saved, QJsonDocument::Compact).contains('\n'));

        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        QCOMPARE(root.keys(), QStringList({"format", "postava", "verze", "vstup"}));
        QCOMPARE(root.value("format").toString(), "tolem-postava");
        QCOMPARE(root.value("verze").toInteger(), 1);
        const QJsonObject postava = root.value("postava").toObject();
        const QStringList names{"Jmeno",
                                "Povolani",
                                "Subpovolani",
                                "Zivoty",
                                "Magenergie",
                                "Sila",
                                "SilaBonus",
                                "Odolnost",
                                "OdolnostBonus",
                                "Obratnost",
                                "ObratnostBonus",
                                "Rasa",
                                "Uroven",
                                "Inteligence",
                                "InteligenceBonus",
                                "Charisma",
                                "CharismaBonus",
                                "Pohyblivost",
                                "PohyblivostBonus",
                                "Velikost",
                                "Vyska",
                                "Vaha",
                                "Zkusenost",
                                "Penize",
                                "Nosnost",
                                "OC",
                                "PohyblivostMirne",
                                "PohyblivostMirneBonus",
                                "PohyblivostStredni",
                                "PohyblivostStredniBonus",
                                "PohyblivostVelke",
                                "PohyblivostVelkeBonus",
                                "PostrehObjektyNahodny",
                                "PostrehObjektyHledani",
                                "PostrehMechanNahodny",
                                "PostrehMechanHledani"};
        QCOMPARE(postava.size(), Postava::fieldCount);
        for (int n = 1; n <= Postava::fieldCount; ++n)
            QCOMPARE(postava.value(names[n - 1]).toString(), qt(saved.postava.field(n)));
        const QJsonObject run = root.value("vstup").toObject();
        QCOMPARE(run.keys(), QStringList({"povolani", "rasa", "uroven"}));
        QCOMPARE(run.value("rasa").toString(), "Trpaslík");
        QCOMPARE(run.value("povolani").toString(), "Válečník");
        QCOMPARE(run.value("uroven").toString(), "6.úroveň");
    }

    // clang-format off
    void acceptedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FieldTexts>("fields"); // every other field empty
        QTest::addColumn<RunInput>("run");

        const RunInput elf{"", "Elf", "Zloděj", "1.úroveň"};
        QTest::newRow("byte-order mark skipped")
            << "\xEF\xBB\xBF" + sampleObject("\"Jmeno\": \"Ája\", \"Uroven\": \"I\"")
            << FieldTexts{{1, "Ája"}, {13, "I"}} << RunInput{"Ája", "Elf", "Zloděj", "1.úroveň"};
        QTest::newRow("unknown keys ignored at every depth")
            << sampleObject("\"Sila\": \"9\", \"Meč\": 3, \"Uroven\": \"I\"", "\"autor\": [1, {}], ")
            << FieldTexts{{6, "9"}, {13, "I"}} << elf;
        // A missing field is absent from the file, not the blank sheet's "IIIIII".
        QTest::newRow("missing fields read as empty") << sampleObject("\"OC\": \"3\"") << FieldTexts{{26, "3"}}
                                                      << elf;
        QTest::newRow("missing run input reads as empty")
            << QByteArray(R"({"format":"tolem-postava","verze":1,"postava":{"Rasa":"Kroll"}})")
            << FieldTexts{{12, "Kroll"}} << RunInput{};
        QTest::newRow("version written as 1.0") << QByteArray(R"({"format":"tolem-postava","verze":1.0,"postava":{}})")
                                               << FieldTexts{} << RunInput{};
        QByteArray full = sampleObject("\"Vaha\": \"80\"");
        full.insert(1, QByteArray(1024 * 1024 - full.size(), ' '));
        QTest::newRow("exactly 1 MiB") << full << FieldTexts{{22, "80"}} << elf;
    }
    // clang-format on

    void acceptedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(FieldTexts, fields);
        QFETCH(RunInput, run);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tolem");
        QVERIFY(writeAll(path, bytes));
        const auto read = character::readCharacterFile(path);
        QVERIFY2(read.character, qPrintable(read.error));
        QCOMPARE(read.error, QString());
        Postava expected;
        expected.Uroven.clear();
        for (const auto& [number, text] : fields)
            expected.field(number) = text;
        COMPARE_POSTAVA(read.character->postava, expected);
        QCOMPARE(qt(read.character->run.name), qt(run.name));
        QCOMPARE(qt(read.character->run.race), qt(run.race));
        QCOMPARE(qt(read.character->run.profession), qt(run.profession));
        QCOMPARE(qt(read.character->run.level), qt(run.level));
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("kind"); // file, folder, missing, fifo, unreadable
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");

        const QByteArray good = character::toBytes(sampleCharacter());
        auto file = [](const char* name, const QByteArray& bytes, const QString& reason) {
            QTest::newRow(name) << "file" << bytes << reason;
        };
        file("empty file", "", "není to platný JSON");
        file("not JSON", "Jméno: Bořek\n", "není to platný JSON");
        file("the faulty line named", "{\n  \"format\": \"tolem-postava\",\n  verze: 1\n}", "na řádku 3");
        file("cut short", good.left(good.size() / 2), "není to platný JSON");
        file("nested too deep", QByteArray(5000, '[') + QByteArray(5000, ']'), "není to platný JSON");
        file("an array", "[]", "není to soubor postavy");
        file("another format", R"({"format":"jiny-program","verze":1,"postava":{}})", "není to soubor postavy");
        file("no format", R"({"verze":1,"postava":{}})", "není to soubor postavy");
        file("newer version", R"({"format":"tolem-postava","verze":2,"postava":{}})", "novější verze");
        file("version as text", R"({"format":"tolem-postava","verze":"1","postava":{}})", "neplatná verze");
        file("no version", R"({"format":"tolem-postava","postava":{}})", "neplatná verze");
        file("version 0", R"({"format":"tolem-postava","verze":0,"postava":{}})", "neplatná verze");
        file("no record", R"({"format":"tolem-postava","verze":1})", "chybí údaje postavy");
        file("record not an object", R"({"format":"tolem-postava","verze":1,"postava":[]})", "nejsou objekt");
        file("a number field", sampleObject("\"Jmeno\": \"A\", \"Sila\": 12"), "„Sila“ není text");
        file("a null field", sampleObject("\"PostrehMechanHledani\": null"), "„PostrehMechanHledani“ není text");
        file("run input not an object", R"({"format":"tolem-postava","verze":1,"postava":{},"vstup":"Elf"})",
             "„vstup“ není objekt");
        file("a run field not text", R"({"format":"tolem-postava","verze":1,"postava":{},"vstup":{"uroven":6}})",
             "„vstup.uroven“ není text");
        QByteArray large = good;
        large.insert(1, QByteArray(1024 * 1024 + 1 - good.size(), ' '));
        file("over 1 MiB", large, "větší než 1 MiB");
        QByteArray broken = good;
        broken.replace("Trpaslík", "Trpasl\xC3\x28k");
        file("broken UTF-8", broken, "UTF-8");
        QByteArray surrogate = good;
        surrogate.replace("Trpaslík", "Trpasl\xED\xA0\x80k");
        file("encoded surrogate", surrogate, "UTF-8");
        file("byte-order mark of UTF-16", "\xFF\xFE{\0}\0", "UTF-8");

        QTest::newRow("a folder") << "folder" << QByteArray() << "složka";
        QTest::newRow("vanished") << "missing" << QByteArray() << "soubor neexistuje";
        QTest::newRow("a named pipe") << "fifo" << QByteArray() << "není to obyčejný soubor";
        QTest::newRow("unreadable") << "unreadable" << QByteArray() << "přečíst";
    }

    void refusedFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        QString path = dir.filePath("Bořek.tolem");
        if (kind == "file") {
            QVERIFY(writeAll(path, bytes));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "fifo") {
            QVERIFY(mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
        } else if (kind == "unreadable") {
            if (geteuid() == 0) {
                // Permissions do not stop root; this file opens but fails to read.
                path = QStringLiteral("/proc/self/mem");
            } else {
                QVERIFY(writeAll(path, character::toBytes(sampleCharacter())));
                QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
            }
        }

        const auto read = character::readCharacterFile(path);
        QVERIFY(!read.character);
        QVERIFY2(read.error.contains(QDir::toNativeSeparators(path)), qPrintable(read.error));
        QVERIFY2(read.error.contains(reason), qPrintable(read.error));
        QVERIFY2(read.error.startsWith("Soubor „"), qPrintable(read.error));

        if (kind == "file") {
            const auto parsed = character::parseCharacter(bytes, "jiný název.tolem");
            QVERIFY(!parsed.character);
            QVERIFY2(parsed.error.contains("„jiný název.tolem“"), qPrintable(parsed.error));
            QVERIFY2(parsed.error.contains(reason), qPrintable(parsed.error));
        }
    }

    // clang-format off
    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Bořek" << "tolem" << "Bořek.tolem";
        QTest::newRow("placeholder kept") << "<Jméno>" << "tolem" << "<Jméno>.tolem";
        QTest::newRow("separators removed") << "Ája/Bája\\Cája" << "pdf" << "ÁjaBájaCája.pdf";
        QTest::newRow("control characters removed") << "A\tB\nC\x7f\u0085D" << "tolem" << "ABCD.tolem";
        QTest::newRow("trimmed") << "  Elfka  " << "tolem" << "Elfka.tolem";
        QTest::newRow("inner spaces kept") << "Velký  Kroll" << "tolem" << "Velký  Kroll.tolem";
        QTest::newRow("climbing up leaves no dot") << "../../etc/passwd" << "tolem" << "etcpasswd.tolem";
        QTest::newRow("nothing left") << " /\t\\ " << "tolem" << "postava.tolem";
        QTest::newRow("empty") << "" << "pdf" << "postava.pdf";
    }
    // clang-format on

    void suggestedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        QCOMPARE(character::suggestedFileName(name, ext), expected);
    }

    void suggestedFileNameFitsTheFileSystem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("two-byte letters") << QString(300, u'ř');
        QTest::newRow("four-byte letters") << QString("🐉").repeated(100);
        QTest::newRow("a space at the cut") << QString(248, u'a') + "     b";
    }

    void suggestedFileNameFitsTheFileSystem()
    {
        QFETCH(QString, name);
        const QString file = character::suggestedFileName(name, character::suffix);
        QVERIFY(file.endsWith(".tolem"));
        QVERIFY(file.toUtf8().size() <= 255);
        QVERIFY(file.toUtf8().size() > 240);
        QVERIFY(!file.contains(" ."));
        QCOMPARE(QString::fromUtf8(file.toUtf8()), file); // no half of a surrogate pair
        QVERIFY(name.startsWith(file.chopped(6)));
    }

    // --- Writing all or nothing ---

    void atomicWriteReplacesOrCreates()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.tolem");
        QCOMPARE(character::saveAtomically(path, "první"), QString());
        QCOMPARE(fileBytes(path), QByteArray("první"));
        QCOMPARE(character::saveAtomically(path, "druhý"), QString());
        QCOMPARE(fileBytes(path), QByteArray("druhý"));
        QCOMPARE(character::saveAtomically(path, {}), QString());
        QCOMPARE(fileBytes(path), QByteArray());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"a.tolem"});
    }

    // A full disk, simulated with a file-size limit that stops root as well.
    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Bořek.tolem");
        const QByteArray old = character::toBytes(sampleCharacter());
        QVERIFY(writeAll(path, old));

        rlimit saved{};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &saved) == 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = saved;
        small.rlim_cur = 4096;
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const QString message = character::saveAtomically(path, QByteArray(64 * 1024, 'x'));
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains("nelze uložit"), qPrintable(message));
        QVERIFY2(message.contains("Původní soubor zůstal beze změny"), qPrintable(message));
        QCOMPARE(fileBytes(path), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Bořek.tolem"});
    }

    // clang-format off
    void refusedWrites_data()
    {
        QTest::addColumn<QString>("target"); // relative to a fresh folder holding the file "soubor"
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "." << "je to složka";
        QTest::newRow("no such folder") << "chybí/a.tolem" << "neexistuje";
        QTest::newRow("inside a file") << "soubor/a.tolem" << "neexistuje";
    }
    // clang-format on

    void refusedWrites()
    {
        QFETCH(QString, target);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QVERIFY(writeAll(dir.filePath("soubor"), "obsah"));
        const QString path = dir.filePath(target);
        const QString message = character::writeCharacterFile(path, sampleCharacter());
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(fileBytes(dir.filePath("soubor")), QByteArray("obsah"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"soubor"});
    }

    // --- The text form ---

    void sheetTextLayout()
    {
        const Postava postava = postavaWith({
            {1, "Bořek"},  {2, "Válečník"}, {3, "Šermíř"}, {4, "41"},      {6, "14"},      {7, "+1"},   {8, "17"},
            {9, "+3"},     {10, "9"},       {11, "-1"},    {12, "Člověk"}, {13, "IIIIII"}, {14, "10"},  {15, "0"},
            {16, "21"},    {17, "+5"},      {18, "12"},    {19, "+1"},     {20, "B"},      {21, "180"}, {22, "92"},
            {23, "7 400"}, {24, "85"},      {25, "390"},   {26, "0"},      {27, "9"},      {28, "-1"},  {29, "6"},
            {30, "-2"},    {31, "3"},       {32, "-4"},    {33, "+5"},     {34, "10"},     {35, "+5"},  {36, "5"},
        });
        const QString expected = QStringLiteral("Jméno        Bořek\n"
                                                "Povolání     Válečník\n"
                                                "Subpovolání  Šermíř\n"
                                                "Rasa         Člověk\n"
                                                "Úroveň       IIIIII\n"
                                                "\n"
                                                "Životy       41\n"
                                                "Magenergie\n"
                                                "Zkušenost    7 400\n"
                                                "Peníze       85\n"
                                                "\n"
                                                "Síla         14  +1\n"
                                                "Odolnost     17  +3\n"
                                                "Obratnost    9   -1\n"
                                                "Inteligence  10  0\n"
                                                "Charisma     21  +5\n"
                                                "Pohyblivost  12  +1\n"
                                                "  mírné      9   -1\n"
                                                "  střední    6   -2\n"
                                                "  velké      3   -4\n"
                                                "\n"
                                                "Postřeh\n"
                                                "  Objekty\n"
                                                "    náhodný  +5 k%\n"
                                                "    hledání  10 %\n"
                                                "  Mechan.\n"
                                                "    náhodný  +5 k%\n"
                                                "    hledání  5 %\n"
                                                "\n"
                                                "Velikost     B\n"
                                                "Výška        180 coulů(cm)\n"
                                                "Váha         92 kg\n"
                                                "Nosnost      390 mn\n"
                                                "\n"
                                                "OČ           0\n");
        QCOMPARE(character::sheetText(postava), expected);
        QCOMPARE(character::sheetTextUtf8(postava), expected.toUtf8());
    }

    void sheetTextLeavesEmptyFieldsEmpty()
    {
        const QString text = character::sheetText(Postava{});
        QCOMPARE(text, QStringLiteral("Jméno\nPovolání\nSubpovolání\nRasa\nÚroveň       IIIIII\n\nŽivoty\nMagenergie\n"
                                      "Zkušenost\nPeníze\n\nSíla\nOdolnost\nObratnost\nInteligence\nCharisma\n"
                                      "Pohyblivost\n  mírné\n  střední\n  velké\n\nPostřeh\n  Objekty\n    náhodný\n"
                                      "    hledání\n  Mechan.\n    náhodný\n    hledání\n\nVelikost\nVýška\nVáha\n"
                                      "Nosnost\n\nOČ\n"));
    }

    // Values from a file may hold anything; every line keeps its place and shape.
    void sheetTextOddValues_data()
    {
        QTest::addColumn<FieldTexts>("fields");
        QTest::addColumn<QStringList>("lines"); // lines expected somewhere in the text
        QTest::newRow("a bonus without its value keeps its column")
            << FieldTexts{{7, "+2"}} << QStringList{"Síla             +2"};
        QTest::newRow("a long value still leaves a space before the bonus")
            << FieldTexts{{6, "12345"}, {7, "+2"}} << QStringList{"Síla         12345 +2"};
        QTest::newRow("line breaks, tabs and form feeds show as spaces")
            << FieldTexts{{1, "a\nb\r\nc\fd\te\u0085f"}} << QStringList{"Jméno        a b  c d e f"};
        QTest::newRow("trailing spaces of a value dropped")
            << FieldTexts{{1, "Elf  "}, {6, "9 "}, {7, " "}} << QStringList{"Jméno        Elf", "Síla         9"};
        QTest::newRow("wide characters counted once")
            << FieldTexts{{6, "🐉"}, {7, "+1"}} << QStringList{"Síla         🐉   +1"};
    }

    void sheetTextOddValues()
    {
        QFETCH(FieldTexts, fields);
        QFETCH(QStringList, lines);
        const QString text = character::sheetText(postavaWith(fields));
        QVERIFY(text.endsWith('\n'));
        const QStringList all = text.chopped(1).split('\n');
        QCOMPARE(all.size(), 35);
        for (const QString& line : all)
            QVERIFY2(!line.endsWith(' '), qPrintable(line));
        for (const QString& line : lines)
            QVERIFY2(all.contains(line), qPrintable(text));
    }
};

QTEST_GUILESS_MAIN(CharacterTest)
#include "tst_character.moc"
