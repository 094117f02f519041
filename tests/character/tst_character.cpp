// The whole character run, the character file and the text sheet.
#include "character/character_file.h"
#include "character/file_name.h"
#include "character/sheet_text.h"
#include "rules/character_run.h"
#include "rules/completion.h"
#include "rules/mersenne_source.h"
#include "rules/vocabulary.h"
#include "storage/character_storage.h"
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

#include <set>
#include <sys/stat.h>
#include <unistd.h>

using character::SavedCharacter;
using rules::Postava;
using rules::RunInput;

// These registrations let QTest data columns hold these types for QFETCH.
Q_DECLARE_METATYPE(RunInput)
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(QJsonObject)

namespace {

// Short name for ScriptedRandom::top, which the rows use as a pick at the top end of the range.
constexpr double top = ScriptedRandom::top;

// Takes the length from the view instead of stopping at a zero byte, so texts with an embedded NUL
// convert whole.
QString qt(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Compares the four fields a run is made of, one by one.
bool sameRun(const RunInput& a, const RunInput& b)
{
    return a.name == b.name && a.race == b.race && a.profession == b.profession && a.level == b.level;
}

// A finished sixth-level character with every kind of text in it.
SavedCharacter sampleCharacter()
{
    // The typographic quotes and the backslash give the writer text that needs escaping or
    // multi-byte UTF-8.
    const RunInput run{"Bořek „Kladivo“ \\ Stavitel", "Trpaslík", "Válečník", "6.úroveň"};
    // The fixed seed makes the sample the same character on every run.
    rules::MersenneSource random(7);
    // Giving "Šermíř" settles the sub-profession instead of leaving it to a draw.
    return {rules::runCharacter(run, "Šermíř", random).postava, run};
}

// Indented is the default; the compact layout is asked for explicitly where a test needs it.
QByteArray bytesOf(const SavedCharacter& saved, character::Layout layout = character::Layout::Indented)
{
    return QByteArray::fromStdString(character::characterFile(saved, layout));
}

// After a parse, either `character` is set, or it is empty and `error` holds the message.
struct Parsed {
    std::optional<SavedCharacter> character;
    QString error;
};

Parsed parse(const QByteArray& bytes, const QString& fileName)
{
    // The file name is passed in only for the error text; corpusFiles checks that the message
    // quotes exactly this name.
    character::ReadResult read =
        character::parseCharacter({bytes.constData(), std::size_t(bytes.size())}, fileName.toStdString());
    return {std::move(read.character), QString::fromStdString(read.error)};
}

QString sheetText(const Postava& postava)
{
    return QString::fromStdString(character::sheetText(postava));
}

// index.json lists the accepted and the refused files. An unreadable index gives an empty object,
// which corpusFiles_data rejects.
QJsonObject corpusIndex()
{
    return QJsonDocument::fromJson(fileBytes(QStringLiteral(CORPUS_DIR "/index.json"))).object();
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

        // The eight draws are taken at every level. Rows that need more append them with `with`,
        // so a pick at index 8 is the first appended draw.
        const std::vector<double> eight{0.1, 0.9, 0.5, 0.3, 0.7, 0.2, 0.8, 0.4};
        auto with = [&](std::initializer_list<double> more) {
            std::vector<double> draws = eight;
            draws.insert(draws.end(), more);
            return draws;
        };
        // Only the eight base draws are given, and runCharacter must use all of them and no more.
        QTest::newRow("first level: no pick, no hit-point draw")
            << RunInput{"A", "Člověk", "Válečník", "1.úroveň"} << QString() << eight << -1 << QString();
        QTest::newRow("first level ignores a given sub-profession")
            << RunInput{"A", "Člověk", "Válečník", "1.úroveň"} << "Šermíř" << eight << -1 << QString();
        // With the sub-profession given there is no pick, so the single extra draw is the only one
        // beyond the eight.
        QTest::newRow("sixth level, given")
            << RunInput{"A", "Elf", "Kouzelník", "6.úroveň"} << "Čaroděj" << with({0.6}) << -1 << "Čaroděj";
        // A pick of 0.0 chooses the first of the pair, the upper button; 0.6 is the draw after the
        // pick.
        QTest::newRow("sixth level, low pick is the upper button")
            << RunInput{"A", "Barbar", "Válečník", "6.úroveň"} << QString() << with({0.0, 0.6}) << 8
            << "Bojovník";
        // 0.4999 still gives the upper choice, which places the split between the two buttons at
        // one half.
        QTest::newRow("sixth level, a pick just below one half")
            << RunInput{"A", "Kroll", "Hraničář", "6.úroveň"} << QString() << with({0.4999, top}) << 8 << "Druid";
        // A pick of exactly 0.5 already falls to the lower button.
        QTest::newRow("sixth level, one half is the lower button, Chodec's own energy")
            << RunInput{"A", "Elf", "Hraničář", "6.úroveň"} << QString() << with({0.5, 0.0}) << 8 << "Chodec";
        QTest::newRow("sixth level, top pick")
            << RunInput{"A", "Hobit", "Zloděj", "6.úroveň"} << QString() << with({top, 0.3}) << 8 << "Sicco";
        // Without a profession there is no pair to pick from, and the run takes only three draws.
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
        // If any scripted draw is left over, the run took fewer draws than the row scripted.
        QCOMPARE(random.remaining(), 0u);

        // The expected character is built step by step from the same draws minus the pick: roll,
        // then choose, then complete. Equality shows that runCharacter takes exactly these steps,
        // in this order, plus the one pick draw.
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
        // For each profession, 64 runs from seed 11 must reach both members of its pair and
        // nothing else.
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
        // One seeded source serves every combination, so each combination gets different rolls
        // while the test stays repeatable.
        rules::MersenneSource random(2024);
        for (auto race : rules::raceNames())
            for (auto profession : rules::professionNames())
                for (auto level : rules::levelNames()) {
                    const RunInput run{"Bořek", std::string(race), std::string(profession), std::string(level)};
                    const SavedCharacter saved{rules::runCharacter(run, std::nullopt, random).postava, run};
                    const QString label = qt(race) + ' ' + qt(profession) + ' ' + qt(level);

                    // The file is named through suggestedFileName, so every label with its
                    // diacritics also passes through the name builder.
                    const QString path =
                        dir.filePath(qt(character::suggestedFileName(label.toStdString(), character::suffix)));
                    // An empty message means the write succeeded.
                    QCOMPARE(storage::writeCharacterFile(path, saved), QString());
                    const auto fromFile = storage::readCharacterFile(path);
                    QVERIFY2(fromFile.character, qPrintable(fromFile.error));
                    COMPARE_POSTAVA(fromFile.character->postava, saved.postava);
                    QVERIFY2(sameRun(fromFile.character->run, saved.run), qPrintable(label));

                    // The compact layout must read back to the same character as the indented
                    // file.
                    const auto compact = parse(bytesOf(saved, character::Layout::Compact), label);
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
        // The explicit length of 3 keeps the NUL in the middle; a plain C string would end at it.
        QTest::newRow("NUL inside") << QString::fromUtf8("a\0b", 3);
        // The longest a field may be, in characters of four bytes.
        QTest::newRow("4000 characters") << QString("🐉").repeated(int(character::longestField));
    }

    void roundTripOddTexts()
    {
        QFETCH(QString, text);
        SavedCharacter saved = sampleCharacter();
        // The same text goes into the name, the level and the race, with the run's name kept equal
        // to Jmeno as the reader expects.
        saved.postava.Jmeno = saved.run.name = text.toStdString();
        saved.postava.Uroven = text.toStdString();
        saved.run.race = text.toStdString();
        // The name "x.tolem" appears only in error messages.
        const auto read = parse(bytesOf(saved), "x.tolem");
        QVERIFY2(read.character, qPrintable(read.error));
        COMPARE_POSTAVA(read.character->postava, saved.postava);
        QVERIFY(sameRun(read.character->run, saved.run));
    }

    void fileShape()
    {
        const SavedCharacter saved = sampleCharacter();
        const QByteArray bytes = bytesOf(saved);
        // The first byte being '{' rules out a byte-order mark.
        QVERIFY(bytes.startsWith('{'));      // no byte-order mark
        QVERIFY(bytes.contains("Trpaslík")); // UTF-8, not escaped
        // The compact layout has no line breaks at all.
        QVERIFY(!bytesOf(saved, character::Layout::Compact).contains('\n'));

        const QJsonObject root = QJsonDocument::fromJson(bytes).object();
        // keys() comes back sorted, so this pins the top-level keys exactly, with no extras.
        QCOMPARE(root.keys(), QStringList({"format", "postava", "verze", "vstup"}));
        QCOMPARE(root.value("format").toString(), "tolem-postava");
        QCOMPARE(root.value("verze").toInteger(), 1);
        const QJsonObject postava = root.value("postava").toObject();
        // The names are listed in field-number order, so field(n), which counts from 1, pairs with
        // names[n - 1].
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
        // The count check ensures the postava object has no keys beyond the named fields.
        QCOMPARE(postava.size(), Postava::fieldCount);
        for (int n = 1; n <= Postava::fieldCount; ++n)
            QCOMPARE(postava.value(names[n - 1]).toString(), qt(saved.postava.field(n)));
        const QJsonObject run = root.value("vstup").toObject();
        // vstup holds no name; corpusFiles checks that the reader takes the run's name from Jmeno.
        QCOMPARE(run.keys(), QStringList({"povolani", "rasa", "uroven"}));
        QCOMPARE(run.value("rasa").toString(), "Trpaslík");
        QCOMPARE(run.value("povolani").toString(), "Válečník");
        QCOMPARE(run.value("uroven").toString(), "6.úroveň");
    }

    // The files every reader of characters must take or refuse alike, with the reason it gives.
    void corpusFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QJsonObject>("expected"); // accepted: "postava" and "vstup"; refused: "reason"
        const QJsonObject index = corpusIndex();
        // An empty index fails here, so a missing corpus cannot pass as zero rows.
        QVERIFY(!index.isEmpty());
        for (const QString& kind : {QStringLiteral("accepted"), QStringLiteral("refused")})
            for (const QJsonValue& entry : index.value(kind).toArray()) {
                const QString file = entry.toObject().value("file").toString();
                QTest::newRow(qPrintable(file)) << file << entry.toObject();
            }
    }
    // clang-format on

    void corpusFiles()
    {
        QFETCH(QString, file);
        QFETCH(QJsonObject, expected);
        const QString path = QStringLiteral(CORPUS_DIR "/") + file;
        // The storage reader names the full path in its errors, while the byte parser is handed a
        // different name. Each message must quote the name that its own reader was given.
        const auto read = storage::readCharacterFile(path);
        const auto parsed = parse(fileBytes(path), "jiný název.tolem");
        if (expected.contains("reason")) {
            const QString reason = expected.value("reason").toString();
            QVERIFY(!read.character);
            // The refusal text is the same for both readers apart from the quoted name, with the
            // corpus reason placed before the final full stop.
            QCOMPARE(read.error, QStringLiteral("Soubor „%1“ nelze otevřít: %2.").arg(path, reason));
            QVERIFY(!parsed.character);
            QCOMPARE(parsed.error, QStringLiteral("Soubor „jiný název.tolem“ nelze otevřít: %1.").arg(reason));
            return;
        }
        QVERIFY2(read.character, qPrintable(read.error));
        QCOMPARE(read.error, QString());
        QVERIFY2(parsed.character, qPrintable(parsed.error));
        const QJsonObject postava = expected.value("postava").toObject();
        for (const rules::PostavaField& field : rules::postavaFields) {
            const QString key = qt(field.name);
            // postavaFields pairs each JSON key with a member pointer, so every field is checked
            // for both readers.
            QCOMPARE(qt(read.character->postava.*field.member), postava.value(key).toString());
            QCOMPARE(qt(parsed.character->postava.*field.member), postava.value(key).toString());
        }
        const QJsonObject run = expected.value("vstup").toObject();
        // The run's name is expected to equal the postava's Jmeno value.
        QCOMPARE(qt(read.character->run.name), postava.value("Jmeno").toString());
        QCOMPARE(qt(read.character->run.race), run.value("rasa").toString());
        QCOMPARE(qt(read.character->run.profession), run.value("povolani").toString());
        QCOMPARE(qt(read.character->run.level), run.value("uroven").toString());
    }

    // What a corpus cannot hold: sizes at the limit, and things that are not plain files.
    void refusedPaths_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason"); // empty: accepted

        const QByteArray good = bytesOf(sampleCharacter());
        QByteArray full = good;
        // The spaces go in after the opening brace, so the JSON stays valid while the file becomes
        // exactly 1048576 bytes. A sample of N bytes gets 1048576 - N spaces.
        full.insert(1, QByteArray(1024 * 1024 - good.size(), ' '));
        QTest::newRow("exactly 1 MiB") << "file" << full << QString();
        // One more byte takes the file over the limit.
        QTest::newRow("over 1 MiB") << "file" << full + ' ' << "je větší než 1 MiB";
        QTest::newRow("a folder") << "folder" << QByteArray() << "je to složka, ne soubor";
        QTest::newRow("vanished") << "missing" << QByteArray() << "soubor neexistuje";
        QTest::newRow("inside a file") << "inside a file" << QByteArray() << "soubor neexistuje";
        QTest::newRow("a named pipe") << "fifo" << QByteArray() << "není to obyčejný soubor";
        QTest::newRow("a link loop") << "loop" << QByteArray() << "symbolické odkazy tvoří smyčku";
        QTest::newRow("a dangling link") << "dangling" << QByteArray() << "odkaz vede na soubor, který neexistuje";
        QTest::newRow("a link to a character") << "link" << good << QString();
        QTest::newRow("unreadable") << "unreadable" << good << "chybí oprávnění ke čtení";
        QTest::newRow("a control character in the name") << "odd name" << QByteArray() << "soubor neexistuje";
    }

    void refusedPaths()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        // `shown` is the path as the error message must print it; it differs from `path` only for
        // the odd name.
        QString path = dir.filePath("Bořek.tolem");
        QString shown = path;
        const QByteArray encoded = QFile::encodeName(path);
        // The link and unreadable cases start from a real character file.
        if (kind == "file" || kind == "link" || kind == "unreadable") {
            QVERIFY(writeFileBytes(path, bytes));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkdir(path));
        } else if (kind == "inside a file") {
            QVERIFY(writeFileBytes(path, bytes));
            // A path under a regular file is reported as not existing.
            path = shown = path + "/a.tolem";
        } else if (kind == "fifo") {
            QVERIFY(mkfifo(encoded.constData(), 0600) == 0);
        } else if (kind == "loop") {
            // A link pointing at itself makes the loop.
            QVERIFY(symlink(encoded.constData(), encoded.constData()) == 0);
        } else if (kind == "dangling") {
            // A relative target that is never created leaves the link dangling.
            QVERIFY(symlink("nikde.tolem", encoded.constData()) == 0);
        } else if (kind == "odd name") {
            // The escape and the newline must appear escaped in the message, never raw. The file
            // is never created, so the reason is that it does not exist.
            path = dir.filePath("a\x1b[31m\n.tolem");
            shown = dir.filePath("a\\x1B[31m\\n.tolem");
        }
        // A link named odkaz.tolem points at the real file; reading through it must succeed.
        if (kind == "link") {
            path = dir.filePath("odkaz.tolem");
            QVERIFY(symlink(encoded.constData(), QFile::encodeName(path).constData()) == 0);
            shown = path;
        }
        if (kind == "unreadable") {
            // Root reads files whatever their mode bits say, so the case cannot fail for root.
            if (geteuid() == 0)
                QSKIP("permissions do not stop root");
            // Only the owner's write bit is left, so reading is refused.
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        }

        const auto read = storage::readCharacterFile(path);
        // An empty reason marks a case that must be accepted.
        if (reason.isEmpty()) {
            QVERIFY2(read.character, qPrintable(read.error));
            return;
        }
        QVERIFY(!read.character);
        QCOMPARE(read.error, QStringLiteral("Soubor „%1“ nelze otevřít: %2.").arg(shown, reason));
    }

    // --- Refused paths ---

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
        // The existing file "soubor" must come through each failed write untouched.
        QVERIFY(writeFileBytes(dir.filePath("soubor"), "obsah"));
        const QString path = dir.filePath(target);
        const QString message = storage::writeCharacterFile(path, sampleCharacter());
        // The message must name the target with native separators.
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        // After a failed write, the old file keeps its content and the folder holds nothing new,
        // not even a leftover temporary file.
        QCOMPARE(fileBytes(dir.filePath("soubor")), QByteArray("obsah"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"soubor"});
    }

    // --- The suggested file name ---

    // The table the page is tested against too.
    void suggestedFileName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("expected");
        const QJsonArray rows =
            QJsonDocument::fromJson(fileBytes(QStringLiteral(FILE_NAMES))).object().value("rows").toArray();
        QVERIFY(!rows.isEmpty());
        for (const QJsonValue& row : rows)
            QTest::newRow(qPrintable(row["row"].toString()))
                << row["name"].toString() << row["ext"].toString() << row["expected"].toString();
    }

    void suggestedFileName()
    {
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QFETCH(QString, expected);
        QCOMPARE(qt(character::suggestedFileName(name.toStdString(), ext.toStdString())), expected);
    }

    void suggestedFileNameFitsItsLength_data()
    {
        QTest::addColumn<QString>("name");
        // 300 two-byte letters make 600 bytes, so the name has to be cut.
        QTest::newRow("two-byte letters") << QString(300, u'ř');
        // 100 four-byte characters make 400 bytes. The cut must fall between whole characters.
        QTest::newRow("four-byte letters") << QString("🐉").repeated(100);
        // With the six bytes of ".tolem", at most 249 bytes of name fit, so the cut lands inside
        // the spaces. Dropping them leaves the 248 letters and a 254-byte file name.
        QTest::newRow("a space at the cut") << QString(248, u'a') + "     b";
        QTest::newRow("a dot at the cut") << QString(248, u'a') + ".....b";
    }

    void suggestedFileNameFitsItsLength()
    {
        QFETCH(QString, name);
        const QString file = qt(character::suggestedFileName(name.toStdString(), "tolem"));
        QVERIFY(file.endsWith(".tolem"));
        // The name must be cut close to the limit, to between 241 and 255 bytes, not shortened
        // further.
        QVERIFY(file.toUtf8().size() <= 255);
        QVERIFY(file.toUtf8().size() > 240);
        QVERIFY(!file.contains(" .") && !file.contains("..")); // no dot nor space before the suffix
        QCOMPARE(QString::fromUtf8(file.toUtf8()), file);      // no half of a surrogate pair
        // chopped(6) removes ".tolem"; what remains must be a prefix of the name, so the name was
        // only cut, never altered.
        QVERIFY(name.startsWith(file.chopped(6)));
    }

    // --- The text form ---

    // The golden text is the one the web edition's copy is tested against too.
    void sheetTextLayout()
    {
        const auto parsed =
            parse(fileBytes(QStringLiteral(CORPUS_DIR "/accepted/whole-character.tolem")), "whole-character.tolem");
        QVERIFY2(parsed.character, qPrintable(parsed.error));
        const QByteArray expected = fileBytes(QStringLiteral(GOLDEN_DIR "/whole-character.txt"));
        // The text is compared byte for byte with the golden file.
        QCOMPARE(QByteArray::fromStdString(character::sheetText(parsed.character->postava)), expected);
    }

    void sheetTextLeavesEmptyFieldsEmpty()
    {
        // With every field empty, each line keeps only its label, with no trailing space, while
        // the Úroveň line keeps its fixed characters.
        const QString text = sheetText(Postava{});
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
        // Field numbers are the same 1-based numbers as in fileShape: 1 is Jmeno, 6 is Sila, 7 is
        // SilaBonus.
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
        const QString text = sheetText(postavaWith(fields));
        QVERIFY(text.endsWith('\n'));
        // The sheet has 35 lines whatever the values, so line breaks inside a value can never add
        // lines.
        const QStringList all = text.chopped(1).split('\n');
        QCOMPARE(all.size(), 35);
        for (const QString& line : all)
            QVERIFY2(!line.endsWith(' '), qPrintable(line));
        for (const QString& line : lines)
            QVERIFY2(all.contains(line), qPrintable(text));
    }
};

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(CharacterTest)
#include "tst_character.moc"
