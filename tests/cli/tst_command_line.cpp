// The command line through the real binary: options and their refusals, the
// characters it writes, dice and monster hit points, and start-up without a
// display. Plus Qt's own texts in Czech, in process.
#include "tests/cli/tolem_process.h"
#include "tests/support/files.h"

#include "app/qt_translations.h"
#include "character/character_file.h"
#include "character/sheet_text.h"
#include "cli/pdf_pages.h"
#include "cli/sink.h"
#include "rules/bonuses.h"
#include "rules/character_run.h"
#include "rules/dice_notation.h"
#include "rules/mersenne_source.h"
#include "rules/rolls.h"
#include "rules/vocabulary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Splits a command line at spaces and drops empty pieces. A value with a space in it, or an empty
// value, therefore has to be given as a QStringList instead.
QStringList words(const char* line)
{
    return QString::fromUtf8(line).split(u' ', Qt::SkipEmptyParts);
}

// The base of many rows. It already holds --rasa, --povolani and --uroven, so adding one of them
// again gives that option twice.
const QStringList elfWarrior = words("generuj --rasa Elf --povolani Válečník --uroven 6");

// Output ends with a line break, which leaves one empty piece after the split. Only that last
// piece is dropped, so "a\nb\n" gives two lines.
QByteArrayList jsonLines(const QByteArray& out)
{
    QByteArrayList lines = out.split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// Each output line must be a whole character file by itself; "stdout" is only the name used in a
// refusal.
std::optional<character::SavedCharacter> readLine(const QByteArray& line)
{
    return character::parseCharacter({line.constData(), std::size_t(line.size())}, "stdout").character;
}

std::string text(const QString& value)
{
    return value.toStdString();
}

// Pearson's statistic over the values seen. A category never seen has a count of 0 and adds (0 −
// expected)² / expected, which is the expected count itself. For 6 faces and 60000 throws the
// expected count is 10000, so a face never thrown adds 10000.
double chiSquare(const std::map<QByteArray, int>& counts, int categories, int total)
{
    const double expected = double(total) / categories;
    double sum = (categories - static_cast<int>(counts.size())) * expected; // categories never seen
    for (const auto& [key, count] : counts)
        sum += (count - expected) * (count - expected) / expected;
    return sum;
}

// Both bounds count as inside, as inRange reads them.
struct Range {
    int low, high;
};

// Height and weight ranges and size class by race: a copy of the rules' body
// table made apart from it, so that a fault in either shows.
struct Body {
    Range height, weight;
    const char* velikost;
};
// clang-format off
const std::map<std::string, Body> bodies{
    {"Elf", {{145, 179}, {45, 79}, "B"}},       {"Hobit", {{70, 119}, {40, 59}, "A"}},
    {"Kudůk", {{90, 129}, {50, 74}, "A"}},      {"Kroll", {{180, 239}, {100, 199}, "C"}},
    {"Člověk", {{165, 209}, {65, 114}, "B"}},   {"Barbar", {{175, 219}, {75, 139}, "B"}},
    {"Trpaslík", {{110, 139}, {55, 99}, "A"}},
};
// clang-format on
const std::map<std::string, std::string> sixthLevelExperience{
    {"Válečník", "7 400"}, {"Hraničář", "8 225"}, {"Kouzelník", "10 750"}, {"Alchymista", "9 325"}, {"Zloděj", "7 450"},
};

// The peak resident memory of one whole run of the program, in KiB, its
// standard output thrown away; -1 when it did not end with 0.
long peakKiB(const QStringList& arguments)
{
    // The argument vector starts with the binary's path as the program's own name.
    std::vector<QByteArray> texts{QByteArray(TOLEM_BINARY)};
    for (const QString& argument : arguments)
        texts.push_back(argument.toUtf8());
    // A sanitizer keeps freed memory in quarantine for a while, which would
    // read as kept memory: only what the program itself keeps counts.
    QStringList variables = withoutDisplay().toStringList();
    // An existing ASAN_OPTIONS keeps its settings and gets one more after a colon; if there is
    // none, a new variable is added.
    const qsizetype asan = variables.indexOf(QRegularExpression(QStringLiteral("^ASAN_OPTIONS=.*")));
    if (asan >= 0)
        variables[asan] += QStringLiteral(":quarantine_size_mb=0");
    else
        variables.append(QStringLiteral("ASAN_OPTIONS=quarantine_size_mb=0"));
    std::vector<QByteArray> environment;
    for (const QString& variable : variables)
        environment.push_back(variable.toUtf8());
    // Points into the byte arrays themselves and ends with a null pointer, as posix_spawn needs.
    // The texts and the environment must therefore stay alive until the spawn.
    auto pointers = [](std::vector<QByteArray>& from) {
        std::vector<char*> to;
        for (QByteArray& text : from)
            to.push_back(text.data());
        to.push_back(nullptr);
        return to;
    };
    std::vector<char*> argv = pointers(texts), envp = pointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 of the child is opened on /dev/null. Standard output is thrown away and cannot
    // fill a pipe that nobody reads.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // No spawn attributes are given, so the child starts with this process's signal state.
    const int spawned = posix_spawn(&child, TOLEM_BINARY, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    rusage usage{};
    // wait4 both reaps the child and returns the resource use of that one process. On Linux
    // ru_maxrss is counted in KiB.
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// inLocale makes this locale with localedef, since a machine need not have it installed.
const QString latin2 = QStringLiteral("cs_CZ.ISO-8859-2");

QString fromLatin2(const QByteArray& bytes)
{
    // Each ISO-8859-2 byte becomes at most two UTF-8 bytes, so twice the input size plus one
    // leaves room for the whole text.
    const iconv_t converter = iconv_open("UTF-8", "ISO-8859-2");
    QByteArray in = bytes, out(bytes.size() * 2 + 1, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = std::size_t(in.size()), room = std::size_t(out.size());
    iconv(converter, &from, &left, &to, &room);
    iconv_close(converter);
    // The bytes written are the buffer size minus the room left. For three input bytes the buffer
    // holds 7, and if 1 is left the text is 6 bytes long.
    return QString::fromUtf8(out.constData(), out.size() - qsizetype(room));
}

// The text must be a whole integer, so an empty field or one with letters fails the check just as
// a number out of range does.
bool inRange(const std::string& value, Range range)
{
    bool ok = false;
    const int number = QString::fromStdString(value).toInt(&ok);
    return ok && number >= range.low && number <= range.high;
}

} // namespace

// As in any QTest class, each private slot is a test and each _data slot feeds rows to the slot of
// the same name.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void refusals_data();
    void refusals();
    void namesAndLevels_data();
    void namesAndLevels();
    void helpAndVersionNeedNoDisplay_data();
    void helpAndVersionNeedNoDisplay();

    void seedsRepeatAndDiffer();
    void charactersAreTheRulesOwn_data();
    void charactersAreTheRulesOwn();
    void goldenSeed();
    void everyCharacterKeepsTheRules();
    void exportRoundTrips();
    void pdfHasAPagePerCharacter();
    void writeFailures_data();
    void writeFailures();
    void memoryStaysFlat_data();
    void memoryStaysFlat();
    void formatFollowsTheSuffix_data();
    void formatFollowsTheSuffix();
    void sameSeedSamePdf_data();
    void sameSeedSamePdf();
    void namesThatAreNotUtf8_data();
    void namesThatAreNotUtf8();
    void textForAPerson_data();
    void textForAPerson();
    void outputNameEndingInSlash_data();
    void outputNameEndingInSlash();
    void manualPageIsNotHyphenated_data();
    void manualPageIsNotHyphenated();
    void pdfReachesTheFileWhileDrawn();
    void pdfStopsBeforeItWouldBreak_data();
    void pdfStopsBeforeItWouldBreak();

    void dice_data();
    void dice();
    void diceAndSubpovolaniAreEven_data();
    void diceAndSubpovolaniAreEven();
    void monsterHitPoints_data();
    void monsterHitPoints();
    void seededHitPointsStay_data();
    void seededHitPointsStay();

    void noDisplay_data();
    void noDisplay();
    void qtTextsInCzech();

private:
    // Holds the files that initTestCase makes and serves as the working directory of the refusals,
    // so names like loop.tolem resolve in it.
    QTemporaryDir dir_;
    QString path(const char* name) const { return dir_.filePath(QString::fromUtf8(name)); }
    QProcessEnvironment inLocale(const QString& locale) const;
};

// No display and only `locale` (LC_ALL); the Latin-2 one is made for the test
// alone, as a machine need not have it installed. Empty when it cannot be made.
QProcessEnvironment CommandLineTest::inLocale(const QString& locale) const
{
    // Starts from an environment with every display variable removed.
    QProcessEnvironment environment = withoutDisplay();
    if (locale == latin2) {
        const QString locales = path("locales");
        // The compiled locale is made once under the test's folder and reused by later rows.
        if (!QFileInfo::exists(locales + "/" + locale)) {
            QDir().mkpath(locales);
            QProcess localedef;
            localedef.start("localedef", {"-i", "cs_CZ", "-f", "ISO-8859-2", locales + "/" + locale});
            if (!localedef.waitForFinished(60000) || localedef.exitCode() != 0) {
                // What a failed run leaves would pass for the locale in the next rows.
                QDir(locales + "/" + locale).removeRecursively();
                return {};
            }
        }
        // LOCPATH makes the C library look for locales in that folder as well.
        environment.insert("LOCPATH", locales);
    }
    // Every other locale variable is removed, so LC_ALL alone sets the locale.
    for (const QString& variable : environment.keys())
        if (variable.startsWith("LC_") || variable == "LANG" || variable == "LANGUAGE")
            environment.remove(variable);
    environment.insert("LC_ALL", locale);
    return environment;
}

void CommandLineTest::initTestCase()
{
    // The temporary folder must exist, and TOLEM_BINARY, set at build time, must name an
    // executable file.
    QVERIFY(dir_.isValid());
    QVERIFY2(QFileInfo(QStringLiteral(TOLEM_BINARY)).isExecutable(), TOLEM_BINARY);
    // junk.tolem holds text that is not JSON.
    QFile junk(path("junk.tolem"));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("{ not a character");
    junk.close();
    // plain, -plain and empty.tolem are left empty. -plain is a file whose name begins like an
    // option.
    for (const char* name : {"plain", "-plain", "empty.tolem"}) {
        QFile file(path(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // loop.tolem is a symbolic link to itself, so opening it fails with a loop of links.
    QVERIFY(QFile::link(path("loop.tolem"), path("loop.tolem")));
}

// clang-format off
void CommandLineTest::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Each row gives the arguments, the exit code expected and a piece of text that standard error
    // must contain. Code 2 is expected for wrong arguments, and 1 for a file that cannot be read
    // or written.
    auto row = [](const char* name, QStringList arguments, int code, const char* message) {
        QTest::newRow(name) << arguments << code << QString::fromUtf8(message);
    };
    // generate adds the given words to the elf warrior's options.
    auto generate = [](const char* more) { return elfWarrior + words(more); };

    row("unknown option", generate("--barva modra"), 2, "Neznámá volba „--barva“");
    row("unknown option at the top", words("--rasa Elf"), 2, "Neznámá volba „--rasa“");
    row("missing value", generate("--pocet"), 2, "Volbě „--pocet“ chybí hodnota");
    row("flag with a value", words("--help=ano"), 2, "Volba „--help“ nebere hodnotu");
    // --rasa is already in elfWarrior, so this row gives the option twice.
    row("option twice", generate("--rasa Kroll"), 2, "„--rasa“ je zadána víckrát");
    row("no race", words("generuj --povolani Zloděj --uroven 1"), 2, "Chybí volba „--rasa“");
    row("no profession", words("generuj --rasa Elf --uroven 1"), 2, "Chybí volba „--povolani“");
    row("no level", words("generuj --rasa Elf --povolani Zloděj"), 2, "Chybí volba „--uroven“");
    row("unknown race", words("generuj --rasa Ork --povolani Zloděj --uroven 1"), 2,
        "Neznámá rasa „Ork“. Povolené: Elf, Hobit, Kudůk, Kroll, Člověk, Barbar, Trpaslík.");
    // The placeholder text of an empty field is refused like any other unknown race.
    row("placeholder race", words("generuj --rasa <Rasa> --povolani Zloděj --uroven 1"), 2, "Neznámá rasa „<Rasa>“");
    row("unknown profession", words("generuj --rasa Elf --povolani Kněz --uroven 1"), 2,
        "Neznámé povolání „Kněz“. Povolené: Válečník, Hraničář, Kouzelník, Alchymista, Zloděj.");
    row("level 2", words("generuj --rasa Elf --povolani Zloděj --uroven 2"), 2,
        "Neznámá úroveň „2“. Povolené: 1, 6, 1.úroveň, 6.úroveň.");
    row("level with a space", QStringList{"generuj", "--rasa", "Elf", "--povolani", "Zloděj", "--uroven", "6. úroveň"}, 2,
        "Neznámá úroveň");
    row("level placeholder", words("generuj --rasa Elf --povolani Zloděj --uroven Úroveň"), 2, "Neznámá úroveň");
    row("sub-profession of another profession", generate("--subpovolani druid"), 2,
        "Povolání Válečník nenabízí subpovolání „druid“. Na výběr: Bojovník, Šermíř.");
    row("unknown sub-profession", generate("--subpovolani paladin"), 2, "Na výběr: Bojovník, Šermíř.");
    row("sub-profession at first level", words("generuj --rasa Elf --povolani Válečník --uroven 1 --subpovolani Šermíř"),
        2, "jen na 6. úrovni");
    // Zero, one over a million, signs, an exponent, trailing letters and an Arabic-Indic digit are
    // all refused as counts.
    for (const char* count : {"0", "1000001", "-5", "+5", "1e3", "12x", "٣"})
        row(qPrintable(QStringLiteral("count %1").arg(QString::fromUtf8(count))), generate("--pocet") << QString::fromUtf8(count),
            2, "není celé číslo od 1 do 1 000 000");
    // 18446744073709551616 is 2^64, one past the largest seed. A leading space, hexadecimal, signs
    // and an empty value are refused too.
    for (const char* seed : {"-1", "+1", "18446744073709551616", "99999999999999999999999", "0x10", "12a", " 5", ""})
        row(qPrintable(QStringLiteral("seed '%1'").arg(QString::fromUtf8(seed))), generate("--semeno") << QString::fromUtf8(seed),
            2, "není celé číslo od 0 do 18446744073709551615");
    row("unknown format", generate("--format xml"), 2, "Neznámý formát „xml“. Povolené: json, text, pdf.");
    row("pdf to standard output", generate("--format pdf"), 2, "přidejte --vystup");
    row("empty output name", generate("--vystup") << QString(), 2, "chybí jméno souboru");
    row("stray argument", generate("navic"), 2, "Nadbytečný argument „navic“");
    row("export without a file", words("export"), 2, "Chybí soubor");
    row("export of two files", words("export a.tolem b.tolem"), 2, "Nadbytečný argument „b.tolem“");
    row("export as xml", words("export a.tolem --format xml"), 2, "Neznámý formát");
    row("two dice expressions", words("kostka 6 10"), 2, "Nadbytečný argument „10“");
    row("dice count zero", words("kostka 6 --pocet 0"), 2, "od 1 do 1 000 000");
    row("vitality missing", words("zivoty"), 2, "Chybí životaschopnost");
    row("two vitalities", words("zivoty 3 4"), 2, "Nadbytečný argument „4“");
    row("mistyped command before options", words("generj --rasa Elf"), 2, "Neznámý příkaz „generj“. Myslíte „generuj“?");
    row("mistyped command alone", words("generj"), 2, "Neznámý příkaz „generj“. Myslíte „generuj“?");
    row("swapped letters", words("kostak 3k6"), 2, "Neznámý příkaz „kostak“. Myslíte „kostka“?");
    row("mistyped command in capitals", words("ZIVOTI 3"), 2, "Neznámý příkaz „ZIVOTI“. Myslíte „zivoty“?");
    row("mistyped command after an option", words("--semeno 5 exprot a.tolem"), 2, "Myslíte „export“?");
    row("a word like no command", words("tanec"), 2,
        "Neznámý příkaz „tanec“. Příkazy: generuj, export, odkaz, kostka, zivoty, druzina, stul; nebo soubor "
        "postavy SOUBOR.tolem či odkaz na ni.");
    row("a single-dash word", words("-dash.tolem"), 2, "Neznámá volba „-dash.tolem“.");
    row("a file named like an option", QStringList{"-plain"}, 2,
        "Neznámá volba „-plain“. Soubor, jehož název začíná pomlčkou, zadejte takto: tolem ./-plain");
    row("export of a file named like an option", QStringList{"export", "-plain"}, 2,
        "Soubor, jehož název začíná pomlčkou, zadejte takto: tolem export ./-plain");
    // 2000 characters would not fit into a character file of at most 1 MiB, and the message offers
    // the other formats.
    row("a party too big for a character file", generate("--pocet 2000 --vystup druzina.tolem"), 2,
        "Družina 2000 postav se do souboru „druzina.tolem“ nevejde (nejvýše 1 MiB). Zapište ji do souboru JSON Lines "
        "(například --vystup druzina.jsonl), jako text (.txt) nebo jako PDF (.pdf).");
    // The expression is echoed as typed: a "%1" in it is not taken as a placeholder of the
    // message.
    row("dice notation echoed as typed", words("kostka %1"), 2, "Výraz „%1“ není hod kostkou");
    row("dice notation with a placeholder", words("kostka 3k6+%3"), 2, "Výraz „3k6+%3“ není hod kostkou");
    // The escape character is written out as \x1B, so it reaches the terminal as plain text.
    row("terminal escape in a value", words("generuj --povolani Zloděj --uroven 1 --rasa") << QStringLiteral("\x1b[31mOrk"), 2,
        "Neznámá rasa „\\x1B[31mOrk“.");
    row("line break in a value", generate("--format") << QStringLiteral("pdf\ntext"), 2,
        "Neznámý formát „pdf\\ntext“.");
    row("C1 control in an option", QStringList{QStringLiteral("--\u009b2J")}, 2, "Neznámá volba „--\\u009B2J“.");
    row("format against the suffix", generate("--format text --vystup druzina.pdf"), 2,
        "Formát text nesouhlasí s příponou souboru „druzina.pdf“, která znamená formát pdf.");
    row("pdf into a text file", generate("--format pdf --vystup druzina.txt"), 2, "znamená formát text");
    row("json into a pdf", words("export a.tolem --format json --vystup a.PDF"), 2, "znamená formát pdf");

    // A file that cannot be read or written ends the run with code 1.
    row("missing character file", QStringList{"export", "/nonexistent/postava.tolem"}, 1,
        "Soubor „/nonexistent/postava.tolem“ nelze otevřít: soubor neexistuje.");
    // These relative names resolve in dir_, where initTestCase made the link loop and the empty
    // file.
    row("a link loop", QStringList{"export", "loop.tolem"}, 1, "„loop.tolem“ nelze otevřít: symbolické odkazy tvoří smyčku.");
    row("an empty file", QStringList{"export", "empty.tolem"}, 1, "„empty.tolem“ nelze otevřít: soubor je prázdný.");
    // A control character in a file name is written out in the message as well.
    row("a control character in a file name", QStringList{"export", "a\x1b]0;x\x07.tolem"}, 1,
        "„a\\x1B]0;x\\x07.tolem“ nelze otevřít: soubor neexistuje.");
    row("output into a missing folder", generate("--vystup /nonexistent/x.tolem"), 1,
        "Soubor „/nonexistent/x.tolem“ nelze uložit: složka „/nonexistent“ neexistuje.");

    // The = form is read and checked as the other.
    row("count in the = form", generate("--pocet=0"), 2, "Počet „0“ není celé číslo od 1 do 1 000 000.");
    row("race in the = form", words("generuj --povolani Zloděj --uroven 1 --rasa=Ork"), 2, "Neznámá rasa „Ork“.");
    row("empty output name in the = form", generate("--vystup="), 2, "chybí jméno souboru");
    row("seed in the = form of a throw", words("kostka --semeno=-1"), 2, "Semeno „-1“ není celé číslo");
    row("flag in the = form", words("kostka --help="), 2, "Volba „--help“ nebere hodnotu");

    // Whatever its length, an argument is named by its first 40 characters.
    const QString forty(40, u'a'), long100(100, u'9');
    // Of the 100 nines only the first 40 are named, followed by an ellipsis.
    row("a long dice expression", QStringList{"kostka", long100}, 2,
        qPrintable("Výraz „" + QString(40, u'9') + "…“ není hod kostkou."));
    // "x" and 39 nines make the 40 characters that are named.
    row("a long vitality", QStringList{"zivoty", "x" + long100}, 2,
        qPrintable("Životaschopnost „x" + QString(39, u'9') + "…“ není číslo"));
    // "--" and 38 letters x make 40.
    row("a long unknown option", QStringList{"--" + QString(100, u'x')}, 2,
        qPrintable("Neznámá volba „--" + QString(38, u'x') + "…“."));
    // 41 characters are cut to 40 with an ellipsis, while exactly 40 characters are named whole.
    row("a long race", words("generuj --povolani Zloděj --uroven 1 --rasa") << forty + "b", 2,
        qPrintable("Neznámá rasa „" + forty + "…“."));
    row("a race of 40 characters, whole", words("generuj --povolani Zloděj --uroven 1 --rasa") << forty, 2,
        qPrintable("Neznámá rasa „" + forty + "“."));
    row("a long address", QStringList{"odkaz", "plain", "--adresa", "https://" + QString(100, u'x')}, 2,
        qPrintable("Adresu „https://" + QString(32, u'x') + "…“ nelze použít"));
    row("a long stray argument", QStringList{"kostka", "6", long100}, 2,
        qPrintable("Nadbytečný argument „" + QString(40, u'9') + "…“."));
}
// clang-format on

void CommandLineTest::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);

    // Runs in dir_, where the files made by initTestCase lie.
    const TolemRun run = tolem(arguments, withoutDisplay(), {}, dir_.path());
    QVERIFY(!run.crashed);
    QCOMPARE(run.code, code);
    // A refusal writes nothing to standard output.
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    // Every message begins with the program's name.
    QVERIFY2(err.startsWith(QStringLiteral("tolem: ")), qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    // Nothing the user typed acts on the terminal: the only control character is the line end.
    QVERIFY2(std::none_of(err.begin(), err.end(),
                          [](QChar c) { return c.category() == QChar::Other_Control && c != u'\n'; }),
             run.err.toPercentEncoding(" „“:.-"));
}

// clang-format off
void CommandLineTest::namesAndLevels_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The expected name, race, profession and level, in this order.
    QTest::addColumn<QStringList>("run"); // name, race, profession, level
    QTest::addColumn<QString>("subpovolani");

    auto row = [](const char* name, QStringList arguments, QStringList run, const char* subpovolani) {
        QTest::newRow(name) << arguments << run << QString::fromUtf8(subpovolani);
    };
    // A race or profession typed without diacritics or in another case is read as its proper name.
    // At the first level the sub-profession field holds 32 hyphens.
    row("without diacritics", words("generuj --rasa kuduk --povolani valecnik --uroven 1"),
        {"<Jméno>", "Kudůk", "Válečník", "1.úroveň"}, "--------------------------------");
    row("upper case", words("generuj --rasa KUDŮK --povolani HRANIČÁŘ --uroven 6 --subpovolani CHODEC"),
        {"<Jméno>", "Kudůk", "Hraničář", "6.úroveň"}, "Chodec");
    row("mixed", words("generuj --rasa čLOVEK --povolani Kouzelnik --uroven 6.úroveň --subpovolani Čaroděj"),
        {"<Jméno>", "Člověk", "Kouzelník", "6.úroveň"}, "Čaroděj");
    row("level words folded", words("generuj --rasa trpaslik --povolani ZLODEJ --uroven 1.UROVEN"),
        {"<Jméno>", "Trpaslík", "Zloděj", "1.úroveň"}, "--------------------------------");
    row("sub-profession folded", words("generuj --rasa barbar --povolani alchymista --uroven 6 --subpovolani theurhg"),
        {"<Jméno>", "Barbar", "Alchymista", "6.úroveň"}, "Theurhg");
    // Spaces around values are dropped, and a sub-profession is folded the same way.
    row("spaces around", QStringList{"generuj", "--rasa", " elf ", "--povolani", "zlodej ", "--uroven", "6", "--subpovolani", " sicco"},
        {"<Jméno>", "Elf", "Zloděj", "6.úroveň"}, "Sicco");
    // Only the name keeps its spaces and quotes exactly as typed.
    row("name kept as typed", QStringList{"generuj", "--rasa", "Kroll", "--povolani", "Válečník", "--uroven", "1", "--jmeno", " Bořek \"Stavitel\" "},
        {" Bořek \"Stavitel\" ", "Kroll", "Válečník", "1.úroveň"}, "--------------------------------");
    row("command in capitals", words("GENERUJ --rasa Kroll --povolani Zloděj --uroven 1"),
        {"<Jméno>", "Kroll", "Zloděj", "1.úroveň"}, "--------------------------------");
    // The command word may come after an option.
    row("command word after an option", words("--uroven 1 Generuj --rasa Kroll --povolani Zloděj"),
        {"<Jméno>", "Kroll", "Zloděj", "1.úroveň"}, "--------------------------------");
    // Options may come in any order; "mag" is read as "Mág".
    row("options in another order", words("generuj --uroven 6 --subpovolani mag --jmeno Zora --povolani kouzelnik --rasa hobit"),
        {"Zora", "Hobit", "Kouzelník", "6.úroveň"}, "Mág");
}
// clang-format on

void CommandLineTest::namesAndLevels()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, run);
    QFETCH(QString, subpovolani);

    // The default environment has no display, so these runs also show that generating needs none.
    const TolemRun result = tolem(arguments);
    QCOMPARE(result.code, 0);
    QCOMPARE(result.err, QByteArray());
    const QByteArrayList lines = jsonLines(result.out);
    QCOMPARE(lines.size(), 1);
    // The single line must read as a character whose sheet and run both name the proper race and
    // profession.
    const auto saved = readLine(lines.front());
    QVERIFY(saved);
    QCOMPARE(saved->postava.Jmeno, text(run[0]));
    QCOMPARE(saved->postava.Rasa, text(run[1]));
    QCOMPARE(saved->run.race, text(run[1]));
    QCOMPARE(saved->postava.Povolani, text(run[2]));
    QCOMPARE(saved->run.profession, text(run[2]));
    QCOMPARE(saved->run.level, text(run[3]));
    QCOMPARE(saved->postava.Subpovolani, text(subpovolani));
}

void CommandLineTest::helpAndVersionNeedNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    const QString help = QStringLiteral("Použití:");
    // The version text is compared whole; help is checked only by its start and by what it names.
    const QString version =
        QStringLiteral("tolem 1.0\nCopyright © 2026 autoři programu Tolem. Všechna práva vyhrazena.\n");
    QTest::newRow("--help") << words("--help") << help;
    QTest::newRow("-h") << words("-h") << help;
    QTest::newRow("generuj -h") << words("generuj -h") << help;
    // Help is shown even when another option's value is wrong.
    QTest::newRow("help beats a bad option value") << words("generuj --rasa Ork --help") << help;
    QTest::newRow("--version") << words("--version") << version;
    QTest::newRow("-v") << words("-v") << version;
    QTest::newRow("kostka --version") << words("kostka --version") << version;
}

void CommandLineTest::helpAndVersionNeedNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);

    const TolemRun run = tolem(arguments);
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QByteArray());
    const QString out = QString::fromUtf8(run.out);
    QVERIFY2(out.startsWith(expected), qPrintable(out));
    // Help must name every race and profession, the commands and the main options.
    if (!expected.startsWith(QStringLiteral("Použití")))
        QCOMPARE(out, expected);
    else {
        for (const auto& list : {rules::raceNames(), rules::professionNames()})
            for (std::string_view name : list)
                QVERIFY(out.contains(QString::fromUtf8(name)));
        for (const char* command : {"generuj", "export", "kostka", "zivoty", "--semeno", "--vystup", "--format"})
            QVERIFY(out.contains(QString::fromLatin1(command)));
    }
}

void CommandLineTest::seedsRepeatAndDiffer()
{
    // Both formats, each with three characters and seed 7.
    for (const char* format : {"json", "text"}) {
        const QStringList seven = elfWarrior + QStringList{"--format", format, "--pocet", "3", "--semeno", "7"};
        const TolemRun first = tolem(seven);
        const TolemRun again = tolem(seven);
        QCOMPARE(first.code, 0);
        QVERIFY(!first.out.isEmpty());
        // Two runs with the same seed give the same bytes.
        QCOMPARE(again.out, first.out);

        QStringList eight = seven;
        eight.back() = QStringLiteral("8");
        // The seed is the last argument, so changing it to 8 must change the output.
        QVERIFY(tolem(eight).out != first.out);

        // The first character of a run is the first of a longer run with the same seed.
        QStringList one = seven;
        // The first "3" in the list is the value of --pocet, since elfWarrior holds no such word.
        one[one.indexOf(QStringLiteral("3"))] = QStringLiteral("1");
        const QByteArray single = tolem(one).out;
        QVERIFY(first.out.startsWith(single));
        // JSON ends each character with a line break, 3 for 3 characters; text puts one form feed
        // between sheets, 2 for 3.
        const char separator = QByteArray(format) == "json" ? '\n' : '\f';
        QCOMPARE(first.out.count(separator), QByteArray(format) == "json" ? 3 : 2);

        // Without a seed every run is a fresh one.
        QStringList fresh = seven.mid(0, seven.size() - 2);
        // Dropping the last two words removes --semeno 7, so the two runs get fresh seeds and must
        // differ.
        QVERIFY(tolem(fresh).out != tolem(fresh).out);
    }
}

void CommandLineTest::charactersAreTheRulesOwn_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("default name") << QString();
    QTest::newRow("plain") << QStringLiteral("Vitek");
    QTest::newRow("diacritics") << QStringLiteral("Bořek Šťastný");
    QTest::newRow("quotes and backslash") << QStringLiteral("\"Zub\" \\ Drtič");
    QTest::newRow("control characters") << QStringLiteral("tab\there\nnew line \x01 \x7f");
    QTest::newRow("beyond the basic plane") << QStringLiteral("Drak 🐉 \u202e \u2028");
}

void CommandLineTest::charactersAreTheRulesOwn()
{
    QFETCH(QString, name);

    // The same seed gives, in process, the same characters the windows' rules give,
    // each line exactly the character file's compact form.
    const rules::RunInput input{name.isEmpty() ? "<Jméno>" : name.toStdString(), "Kudůk", "Kouzelník", "6.úroveň"};
    // Without --jmeno the program uses the placeholder name, which the rules' input above uses as
    // well.
    QStringList arguments = words("generuj --rasa Kudůk --povolani Kouzelník --uroven 6 --pocet 40 --semeno 12345");
    if (!name.isEmpty())
        arguments << QStringLiteral("--jmeno") << name;
    const TolemRun run = tolem(arguments);
    QCOMPARE(run.code, 0);
    // A Mersenne source with the same seed, 12345, drawn 40 times in order, must give every line
    // again.
    rules::MersenneSource random(12345);
    QByteArray expected;
    for (int i = 0; i < 40; ++i)
        expected += QByteArray::fromStdString(character::characterFile(
                        {rules::runCharacter(input, std::nullopt, random).postava, input}, character::Layout::Compact))
                    + '\n';
    QCOMPARE(run.out, expected);

    // arguments.mid(0, 7) keeps everything up to the level, and mid(9) skips --pocet 40 while
    // keeping the seed and any name. Two text sheets are asked for instead.
    const TolemRun asText =
        tolem(arguments.mid(0, 7) + arguments.mid(9) + QStringList{"--pocet", "2", "--format", "text"});
    rules::MersenneSource again(12345);
    const QByteArray first =
        QByteArray::fromStdString(character::sheetText(rules::runCharacter(input, std::nullopt, again).postava));
    const QByteArray second =
        QByteArray::fromStdString(character::sheetText(rules::runCharacter(input, std::nullopt, again).postava));
    // The two sheets come from the first two draws of a fresh source with the same seed. They are
    // joined by one form feed, with none at the end.
    QCOMPARE(asText.out, first + '\f' + second);
}

void CommandLineTest::goldenSeed()
{
    // GOLDEN_DIR is given at build time. The stored output of this seed must come back byte for
    // byte.
    const QString golden = QStringLiteral(GOLDEN_DIR "/generuj-semeno-2024.jsonl");
    const TolemRun run = tolem(words("generuj --rasa Člověk --povolani Hraničář --uroven 6 --jmeno Vítek --pocet 4 "
                                     "--semeno 2024"));
    QCOMPARE(run.code, 0);
    QFile file(golden);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(golden));
    QCOMPARE(run.out, file.readAll());
}

void CommandLineTest::everyCharacterKeepsTheRules()
{
    // Each combination gets its own seed: 101 for the first and one more for each after it.
    std::uint64_t seed = 100;
    for (std::string_view race : rules::raceNames()) {
        for (std::string_view profession : rules::professionNames()) {
            for (std::string_view level : rules::levelNames()) {
                const QStringList arguments{"generuj",
                                            "--rasa",
                                            QString::fromUtf8(race),
                                            "--povolani",
                                            QString::fromUtf8(profession),
                                            "--uroven",
                                            QString::fromUtf8(level),
                                            "--pocet",
                                            "30",
                                            "--semeno",
                                            QString::number(++seed)};
                const TolemRun run = tolem(arguments);
                QCOMPARE(run.code, 0);
                const QByteArrayList lines = jsonLines(run.out);
                QCOMPARE(lines.size(), 30);
                // The body ranges checked come from the table above, not from the rules.
                const Body& body = bodies.at(std::string(race));
                // The two sub-professions of the profession, checked only at the sixth level.
                const auto pair = rules::subpovolaniFor(profession);
                for (const QByteArray& line : lines) {
                    const auto saved = readLine(line);
                    QVERIFY(saved);
                    const rules::Postava& p = saved->postava;
                    // A failure names the arguments and the line.
                    const QByteArray where = arguments.join(u' ').toUtf8() + ": " + line;
                    QVERIFY2(p.Rasa == race && p.Povolani == profession && p.Jmeno == "<Jméno>", where);
                    // Penize must be between 70 and 99.
                    QVERIFY2(inRange(p.Penize, {70, 99}), where);
                    QVERIFY2(inRange(p.Vyska, body.height) && inRange(p.Vaha, body.weight), where);
                    QVERIFY2(p.Velikost == body.velikost, where);
                    for (const auto& [value, bonus] : {std::pair{p.Sila, p.SilaBonus},
                                                       {p.Odolnost, p.OdolnostBonus},
                                                       {p.Obratnost, p.ObratnostBonus},
                                                       {p.Inteligence, p.InteligenceBonus},
                                                       {p.Charisma, p.CharismaBonus}}) {
                        // Above 21 (a thief's charisma) the bonus table has no row.
                        QVERIFY2(inRange(value, {1, 24}), where);
                        // The sheet's bonus must be the one bonusFor gives for the value; for a
                        // value with no row in the table it must be empty.
                        QVERIFY2(rules::bonusFor(value).value_or("") == bonus, where);
                    }
                    // At the first level the sheet shows level I, zero experience and 32 hyphens
                    // for the sub-profession.
                    if (level == rules::firstLevel) {
                        QVERIFY2(p.Uroven == "I" && p.Zkusenost == "0", where);
                        QVERIFY2(p.Subpovolani == std::string(32, '-'), where);
                    } else {
                        QVERIFY2(p.Uroven == "IIIIII"
                                     && p.Zkusenost == sixthLevelExperience.at(std::string(profession)),
                                 where);
                        QVERIFY2(p.Subpovolani == pair->first || p.Subpovolani == pair->second, where);
                    }
                    // The completion ran: every field it writes holds a value, but chance
                    // perception where the charisma has no bonus to give.
                    for (const std::string* completed :
                         {&p.Zivoty, &p.Pohyblivost, &p.PohyblivostBonus, &p.Nosnost, &p.OC, &p.PohyblivostMirne,
                          &p.PohyblivostStredni, &p.PohyblivostVelke, &p.PostrehObjektyHledani,
                          &p.PostrehMechanHledani})
                        QVERIFY2(!completed->empty(), where);
                    // The random perception fields are empty exactly when the charisma bonus is
                    // empty.
                    for (const std::string* chance : {&p.PostrehObjektyNahodny, &p.PostrehMechanNahodny})
                        QVERIFY2(chance->empty() == p.CharismaBonus.empty(), where);
                    // Every character has at least one Životy.
                    QVERIFY2(QString::fromStdString(p.Zivoty).toInt() >= 1, where);
                }
            }
        }
    }
}

void CommandLineTest::exportRoundTrips()
{
    const QString saved = path("roundtrip.tolem");
    const QStringList generate = words("generuj --rasa Hobit --povolani Zloděj --uroven 6 --jmeno Bilbo --semeno 99");
    // When the character is written to a file, nothing goes to standard output.
    const TolemRun written = tolem(generate + QStringList{"--vystup", saved});
    QCOMPARE(written.code, 0);
    QCOMPARE(written.out, QByteArray());
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The file holds the same bytes that the same run writes to standard output.
    QCOMPARE(bytes, tolem(generate).out);

    // Exporting back to standard output gives those bytes again, and as text it gives the same
    // sheet that the generating run gives.
    const TolemRun asJson = tolem({"export", saved});
    QCOMPARE(asJson.code, 0);
    QCOMPARE(asJson.out, bytes);
    const TolemRun asText = tolem({"export", saved, "--format", "text"});
    QCOMPARE(asText.code, 0);
    QCOMPARE(asText.out, tolem(generate + QStringList{"--format", "text"}).out);

    const QString copy = path("copy.tolem");
    // Exporting into a .tolem file writes the indented layout, and export then reads it back to
    // the same compact bytes.
    QCOMPARE(tolem({"export", saved, "--vystup", copy}).code, 0);
    // Into a .tolem file as the windows save it: indented, and read back the same.
    QFile copied(copy);
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QVERIFY(copied.readAll().startsWith("{\n    \"format\": \"tolem-postava\",\n"));
    QCOMPARE(tolem({"export", copy}).out, bytes);

    // A file that is no character is refused as a file, with the reason.
    for (const QString& bad : {path("junk.tolem"), path("plain"), dir_.path()}) {
        // A file that is not JSON, an empty file and a folder are each refused with code 1 and
        // nothing on standard output.
        const TolemRun refused = tolem({"export", bad});
        QCOMPARE(refused.code, 1);
        QCOMPARE(refused.out, QByteArray());
        QVERIFY2(QString::fromUtf8(refused.err).startsWith(QStringLiteral("tolem: ")), refused.err);
    }
}

void CommandLineTest::pdfHasAPagePerCharacter()
{
    const QString pdf = path("three.pdf");
    // Three characters into a PDF give three pages, with nothing written to either stream.
    const TolemRun run = tolem(elfWarrior + QStringList{"--pocet", "3", "--format", "pdf", "--vystup", pdf});
    QCOMPARE(run.code, 0);
    QCOMPARE(run.out, QByteArray());
    QCOMPARE(run.err, QByteArray());
    QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
    QCOMPARE(pdfPageCount(fileBytes(pdf)), 3);

    // A saved character exported as PDF gives one page.
    const QString saved = path("for-pdf.tolem");
    QCOMPARE(tolem(elfWarrior + QStringList{"--vystup", saved}).code, 0);
    const QString single = path("one.pdf");
    QCOMPARE(tolem({"export", saved, "--format", "pdf", "--vystup", single}).code, 0);
    QCOMPARE(pdfPageCount(fileBytes(single)), 1);
}

void CommandLineTest::writeFailures_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ignored"); // the shell ignores the size limit's signal, else it is left at its default

    // Under a file size limit of a few blocks, writing stops half way.
    for (const bool ignored : {true, false}) {
        const char* signal = ignored ? "signal ignored" : "signal at its default";
        // The redirect is given as two words and joined into the shell's command line, so the
        // shell itself opens limited.out.
        QTest::addRow("standard output, %s", signal)
            << QStringList{">", "limited.out"}
            << QStringLiteral("Zápis na standardní výstup selhal: soubor by byl větší, než smí být") << ignored;
        QTest::addRow("output file, %s", signal)
            << QStringList{"--vystup", "limited.jsonl"}
            << QStringLiteral("Soubor „limited.jsonl“ nelze uložit: soubor by byl větší, než smí být") << ignored;
        // The pages reach the file while they are drawn; the first refused write ends the run.
        QTest::addRow("pdf file, %s", signal)
            << QStringList{"--format", "pdf", "--vystup", "limited.pdf"}
            << QStringLiteral("Soubor „limited.pdf“ nelze uložit: soubor by byl větší, než smí být") << ignored;
    }
}

void CommandLineTest::writeFailures()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QFETCH(bool, ignored);

    // The target is the last word of the row, inside dir_.
    const QString target = path(qPrintable(arguments.back()));
    QFile old(target);
    // An old file holding "old", which a failed --vystup must leave untouched.
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    QProcessEnvironment environment = withoutDisplay();
    // The binary's path goes through the environment, so the command quotes it as "$TOLEM" instead
    // of splicing it into the text.
    environment.insert(QStringLiteral("TOLEM"), QStringLiteral(TOLEM_BINARY));
    QProcess shell;
    shell.setProcessEnvironment(environment);
    shell.setWorkingDirectory(dir_.path());
    // trap '' XFSZ leaves the signal ignored, and the exec'd program inherits that. ulimit -f 8
    // caps the size of any file the program writes, and 5000 characters are far over that cap.
    shell.start(QStringLiteral("/bin/sh"),
                {"-c", QString::fromLatin1(ignored ? "trap '' XFSZ; " : "")
                           + "ulimit -f 8; exec \"$TOLEM\" generuj --rasa Elf --povolani Zloděj --uroven 1 "
                             "--pocet 5000 "
                           + arguments.join(u' ')});
    // A minute at most for the whole run.
    QVERIFY(shell.waitForFinished(60000));
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    // Whether the signal is ignored or not, the run must end normally with code 1 and print its
    // own message.
    QCOMPARE(shell.exitCode(), 1);
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    QVERIFY2(err.startsWith(QStringLiteral("tolem: ") + message), qPrintable(err));
    // When writing to a named file, the old file keeps its bytes, and no other file beginning with
    // its name, hidden or not, is left beside it.
    if (arguments.contains(QLatin1String("--vystup"))) {
        QCOMPARE(fileBytes(target), QByteArray("old"));
        const QString name = QFileInfo(target).fileName();
        QCOMPARE(QDir(dir_.path()).entryList({name + u'*'}, QDir::Files | QDir::Hidden), QStringList{name});
    }
}

void CommandLineTest::memoryStaysFlat_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("few");
    QTest::addColumn<int>("many");

    // Kept characters or sheets would cost far more than the bound: a sheet
    // kept for each page costs hundreds of KiB, a character about one; kept
    // throws of a hundred dice about 400 bytes, kept hit points 14 each.
    auto generate = [](const char* format) {
        // Each format writes into its own file, named after that format.
        return elfWarrior + QStringList{"--format", format, "--vystup", "flat." + QString::fromLatin1(format)};
    };
    // Runs of `few` and of `many` are compared; for the PDF that means 300 more pages, within the
    // same bound as the others.
    QTest::newRow("pdf") << generate("pdf") << 30 << 330;
    QTest::newRow("json") << generate("json") << 1000 << 200000;
    QTest::newRow("text") << generate("text") << 1000 << 100000;
    // Dice and monster hit points go to standard output, which peakKiB throws away.
    QTest::newRow("dice") << words("kostka 100k1000") << 1000 << 100000;
    QTest::newRow("monster hit points") << words("zivoty 123456789012") << 1000 << 1000000;
}

void CommandLineTest::memoryStaysFlat()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, few);
    QFETCH(int, many);

    // The relative output name is turned into a path inside dir_.
    const qsizetype output = arguments.indexOf(QStringLiteral("--vystup"));
    if (output >= 0)
        arguments[output + 1] = path(qPrintable(arguments[output + 1]));
    auto peak = [&](int count) {
        // The count and a fixed seed are added to the row's arguments.
        return peakKiB(arguments + QStringList{"--pocet", QString::number(count), "--semeno", "5"});
    };
    const long fewKiB = peak(few);
    const long manyKiB = peak(many);
    // Both runs must end with code 0; otherwise peakKiB gives -1.
    QVERIFY(fewKiB > 0 && manyKiB > 0);
    // 8 * 1024 KiB is 8 MiB, the most the larger run may keep beyond the smaller one.
    QVERIFY2(manyKiB - fewKiB < 8 * 1024,
             qPrintable(QStringLiteral("%1 KiB at %2, %3 KiB at %4").arg(fewKiB).arg(few).arg(manyKiB).arg(many)));

    // And the last run's file is whole.
    if (output < 0)
        return;
    // The file left by the second, larger run.
    const QString file = arguments[output + 1];
    if (file.endsWith(QLatin1String(".pdf"))) {
        QCOMPARE(pdfPageCount(fileBytes(file)), many);
    } else {
        // A .json file holds one line per character; a text file holds a form feed between sheets,
        // many − 1 in all.
        const bool json = file.endsWith(QLatin1String(".json"));
        QCOMPARE(fileBytes(file).count(json ? '\n' : '\f'), json ? many : many - 1);
    }
}

// A PDF of many pages is never held whole: the first megabytes are in the
// file while later pages are still to come.
void CommandLineTest::pdfReachesTheFileWhileDrawn()
{
    const QString target = path("streamed.pdf");
    // The file being written may have no name yet: it is found among the open ones.
    const auto onDisk = [&] {
        qint64 bytes = 0;
        // Each entry of /proc/self/fd is a link to a file this process has open; those pointing
        // into dir_ are summed by size.
        const QFileInfoList open = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System);
        for (const QFileInfo& descriptor : open) {
            if (descriptor.symLinkTarget().startsWith(dir_.path()))
                bytes += descriptor.size();
        }
        return bytes;
    };
    const rules::RunInput input{"<Jméno>", "Kudůk", "Kouzelník", "1.úroveň"};
    rules::MersenneSource random(9);
    // open returns an empty text on success.
    cli::Sink sink(target);
    QCOMPARE(sink.open(), QString());
    cli::PdfPages pages(sink);
    int added = 0;
    // Pages are added until some bytes are on disk, at most 400 of them.
    while (onDisk() == 0 && added < 400) {
        QVERIFY(pages.add(rules::runCharacter(input, std::nullopt, random).postava));
        ++added;
    }
    QVERIFY2(onDisk() > 0 && added < 400, qPrintable(QStringLiteral("nothing written after %1 pages").arg(added)));
    // The target name does not exist yet, although its bytes already lie on disk.
    QVERIFY(!QFileInfo::exists(target)); // it appears when whole
    QVERIFY(pages.add(rules::runCharacter(input, std::nullopt, random).postava));
    // Both finishes return an empty text on success, and the file then holds every page added.
    QCOMPARE(pages.finish(), QString());
    QCOMPARE(sink.finish(), QString());
    QCOMPARE(pdfPageCount(fileBytes(target)), added + 1);
}

void CommandLineTest::pdfStopsBeforeItWouldBreak_data()
{
    QTest::addColumn<bool>("oldFile");

    QTest::newRow("over an old file") << true;
    QTest::newRow("new file") << false;
}

// Past the largest size Qt's PDF writer can index, the PDF would be broken:
// it is never written, and an old file stays as it was.
void CommandLineTest::pdfStopsBeforeItWouldBreak()
{
    QFETCH(bool, oldFile);

    const QString target = path(oldFile ? "large-old.pdf" : "large-new.pdf");
    if (oldFile) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    const rules::RunInput input{"<Jméno>", "Elf", "Válečník", "6.úroveň"};
    rules::MersenneSource random(3);
    cli::Sink sink(target);
    QCOMPARE(sink.open(), QString());
    int accepted = 0;
    {
        // A limit of 200 KiB. The pages are destroyed at the end of this block, before the sink is
        // finished.
        cli::PdfPages pages(sink, 200 * 1024);
        // add returns false once a page would pass the limit, which ends the loop before the cap
        // of 1000.
        while (accepted < 1000 && pages.add(rules::runCharacter(input, std::nullopt, random).postava))
            ++accepted;
        // The reason names the limit.
        const QString reason = pages.finish();
        QVERIFY2(reason.contains(QStringLiteral("větší než 200 KiB")), qPrintable(reason));
    }
    QVERIFY2(accepted > 10 && accepted < 60, qPrintable(QString::number(accepted))); // stopped when it was too large
    // After the refusal, finishing the sink reports a failure.
    QVERIFY(!sink.finish().isEmpty());
    // A new file is never made, an old one keeps its three bytes, and no other file with the name
    // as its prefix is left.
    QCOMPARE(QFileInfo::exists(target), oldFile);
    if (oldFile)
        QCOMPARE(fileBytes(target), QByteArray("old"));
    QCOMPARE(QDir(dir_.path()).entryList({QFileInfo(target).fileName() + u'*'}, QDir::Files | QDir::Hidden).size(),
             oldFile ? 1 : 0);
}

void CommandLineTest::formatFollowsTheSuffix_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("more");
    QTest::addColumn<QByteArray>("start"); // how the file must begin

    // .PDF in capitals is taken as PDF too.
    QTest::newRow(".pdf") << "a.pdf" << QStringList() << QByteArray("%PDF-");
    QTest::newRow(".PDF") << "b.PDF" << QStringList() << QByteArray("%PDF-");
    QTest::newRow(".txt") << "c.txt" << QStringList() << QByteArray("Jméno        <Jméno>\n");
    // .tolem, .jsonl and no suffix all give the compact character file.
    QTest::newRow(".tolem") << "d.tolem" << QStringList() << QByteArray("{\"format\":\"tolem-postava\"");
    QTest::newRow(".jsonl") << "e.jsonl" << QStringList() << QByteArray("{\"format\":\"tolem-postava\"");
    QTest::newRow("no suffix") << "f" << QStringList() << QByteArray("{\"format\":\"tolem-postava\"");
    // A suffix of no known format takes the format given. A format given in capitals that agrees
    // with the suffix is accepted.
    QTest::newRow("another suffix, a format given")
        << "g.dat" << QStringList{"--format", "text"} << QByteArray("Jméno        <Jméno>\n");
    QTest::newRow("the same format given")
        << "h.txt" << QStringList{"--format", "TEXT"} << QByteArray("Jméno        <Jméno>\n");
}

void CommandLineTest::formatFollowsTheSuffix()
{
    QFETCH(QString, file);
    QFETCH(QStringList, more);
    QFETCH(QByteArray, start);

    const TolemRun run = tolem(elfWarrior + more + QStringList{"--vystup", path(qPrintable(file))});
    QCOMPARE(run.err, QByteArray());
    QCOMPARE(run.code, 0);
    QVERIFY2(fileBytes(path(qPrintable(file))).startsWith(start), qPrintable(file));
}

// The same seed gives the same file, byte for byte, dated as the build asks,
// whatever the time zone and the screen settings of the environment.
void CommandLineTest::sameSeedSamePdf_data()
{
    QTest::addColumn<QStringList>("settings"); // NAME=VALUE
    QTest::newRow("the same environment") << QStringList{};
    QTest::newRow("a time zone east of UTC") << QStringList{"TZ=Europe/Prague"};
    QTest::newRow("a time zone half an hour off") << QStringList{"TZ=America/St_Johns"};
    QTest::newRow("a scale of 2") << QStringList{"QT_SCALE_FACTOR=2"};
    QTest::newRow("a font resolution of 150 dpi") << QStringList{"QT_FONT_DPI=150"};
    QTest::newRow("all at once") << QStringList{"TZ=Asia/Kolkata", "QT_SCALE_FACTOR=1.5", "QT_FONT_DPI=120"};
}

void CommandLineTest::sameSeedSamePdf()
{
    QFETCH(QStringList, settings);
    QProcessEnvironment environment = withoutDisplay();
    // The first run has none of these settings, so it serves as the baseline.
    for (const char* variable : {"TZ", "QT_SCALE_FACTOR", "QT_FONT_DPI"})
        environment.remove(QString::fromLatin1(variable));
    // SOURCE_DATE_EPOCH, set for both runs, fixes the date written into the PDF.
    environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"), QStringLiteral("1700000000"));
    // A thief's sheet has a line of text that a screen's scale once moved by a pixel.
    const QStringList arguments =
        words("generuj --rasa Elf --povolani Zloděj --uroven 6 --pocet 2 --semeno 3 --vystup");
    QCOMPARE(tolem(arguments + QStringList{path("same-1.pdf")}, environment).code, 0);
    // Each setting is split at its first '=' and applies only to the second run.
    for (const QString& setting : settings)
        environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
    QCOMPARE(tolem(arguments + QStringList{path("same-2.pdf")}, environment).code, 0);

    const QByteArray first = fileBytes(path("same-1.pdf")), second = fileBytes(path("same-2.pdf"));
    QVERIFY(first.startsWith("%PDF-"));
    QVERIFY2(first == second, "the environment changed the PDF");
    // The creation date is written in UTC, so no time zone shifts it.
    QVERIFY2(first.contains("/CreationDate (D:20231114221320Z)"), first.left(2000));
}

void CommandLineTest::namesThatAreNotUtf8_data()
{
    QTest::addColumn<QString>("locale");    // LC_ALL
    QTest::addColumn<QString>("arguments"); // for the shell; "\351" is é and "\371" ů in ISO-8859-2
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message"); // the start of standard error, or what standard output holds

    // clang-format off
    QTest::newRow("export of an existing file") << "C" << R"sh(export "$(printf 'b\351da.tolem')")sh" << 2
        << R"(Argument „b\xE9da.tolem“ není text v kódování UTF-8 a nastavení jazyka (locale) jiné kódování neuvádí.)";
    QTest::newRow("an output file") << "C.UTF-8"
        << R"sh(generuj --rasa Elf --povolani Zlodej --uroven 1 --vystup "$(printf 'n\351co.tolem')")sh" << 2
        << R"(Argument „n\xE9co.tolem“ není text v kódování UTF-8)";
    QTest::newRow("a name") << "C" << R"sh(generuj --rasa Elf --povolani Zlodej --uroven 1 --jmeno "$(printf 'Ad\351la')")sh" << 2
        << R"(Argument „Ad\xE9la“ není text v kódování UTF-8)";
    // In a locale of another encoding, its texts are read in it; its file names cannot be.
    QTest::newRow("a race in Latin-2") << latin2
        << R"sh(generuj --rasa "$(printf 'kud\371k')" --povolani Zlodej --uroven 1 --format text)sh" << 0 << "Rasa         Kudůk";
    QTest::newRow("a name in Latin-2") << latin2
        << R"sh(generuj --rasa Elf --povolani Zlodej --uroven 1 --jmeno "$(printf 'Ad\351la')" --format text)sh" << 0
        << "Jméno        Adéla";
    QTest::newRow("an output file in Latin-2") << latin2
        << R"sh(generuj --rasa Elf --povolani Zlodej --uroven 1 --vystup "$(printf 'n\351co.tolem')")sh" << 2
        << R"(Název souboru ,,n\xE9co.tolem" je v kódování ISO-8859-2, program ale čte a zapisuje jen názvy souborů v UTF-8.)";
    QTest::newRow("an output file in the = form in Latin-2") << latin2
        << R"sh(generuj --rasa Elf --povolani Zlodej --uroven 1 --vystup="$(printf 'n\351co.tolem')")sh" << 2
        << R"(Název souboru ,,n\xE9co.tolem" je v kódování ISO-8859-2, program ale čte a zapisuje jen názvy souborů v UTF-8.)";
    QTest::newRow("export in Latin-2") << latin2 << R"sh(export "$(printf 'b\351da.tolem')")sh" << 2
        << R"(Název souboru ,,b\xE9da.tolem" je v kódování ISO-8859-2)";
    // clang-format on
}

// Such a name is read in the locale's encoding or refused with the encodings
// named, never opened or written under another name.
void CommandLineTest::namesThatAreNotUtf8()
{
    QFETCH(QString, locale);
    QFETCH(QString, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);

    QProcessEnvironment environment = inLocale(locale);
    // An empty environment means the Latin-2 locale could not be made.
    if (environment.isEmpty())
        QSKIP("localedef cannot make the Latin-2 locale here (package locales)");
    // Each row gets a folder of its own as the run's working directory.
    QTemporaryDir folder;
    // Qt cannot name such files: the folder is emptied as bytes, whatever the row's outcome.
    const std::filesystem::path bytes(folder.path().toStdString());
    const auto emptied = qScopeGuard([&bytes] {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(bytes, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    });
    // A file named with the Latin-2 byte for é is made beforehand from raw bytes, for the export
    // rows to find.
    QVERIFY(::close(::open((folder.path().toUtf8() + "/b\351da.tolem").constData(), O_CREAT | O_WRONLY, 0644)) == 0);
    environment.insert(QStringLiteral("TOLEM"), QStringLiteral(TOLEM_BINARY));
    // The shell runs printf inside the command substitutions, so the program gets raw bytes that a
    // QStringList could not carry.
    const TolemRun run =
        runProgram(QStringLiteral("/bin/sh"), {"-c", "exec \"$TOLEM\" " + arguments}, environment, {}, folder.path());
    QCOMPARE(run.code, code);
    if (code == 0) {
        QVERIFY2(QString::fromUtf8(run.out).contains(message), run.out);
    } else {
        QCOMPARE(run.out, QByteArray());
        // A message is in the locale's code set, what it cannot show transliterated.
        const QString err = locale == latin2 ? fromLatin2(run.err) : QString::fromUtf8(run.err);
        QVERIFY2(err.startsWith("tolem: " + message), qPrintable(err));
    }
    // Nothing written under another name.
    QCOMPARE(std::distance(std::filesystem::directory_iterator(bytes), {}), 1);
}

void CommandLineTest::textForAPerson_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("terminal"); // else a pipe
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out"); // the start of standard output, as bytes
    QTest::addColumn<QByteArray>("err"); // the start of standard error, as bytes

    // Œ has no place in Latin-2, and U+202E and U+202C are bidi controls.
    const QString name = QStringLiteral("Žofie „Œ\u202Ezlo\u202C“");
    const QStringList sheet = words("generuj --rasa Elf --povolani Zloděj --uroven 1 --format text --jmeno") << name;
    const QByteArray utf8Line = "Jméno        " + name.toUtf8() + '\n';
    // clang-format off
    QTest::newRow("sheet, UTF-8 terminal") << "C.UTF-8" << true << sheet << QByteArray("Jméno        Žofie „Œ\\u202Ezlo\\u202C“\n") << QByteArray();
    QTest::newRow("sheet, C terminal") << "C" << true << sheet << QByteArray("Jméno        Žofie „Œ\\u202Ezlo\\u202C“\n") << QByteArray();
    // In Latin-2, é and Ž become their Latin-2 bytes, „ and “ become ,, and ", and Œ becomes OE.
    QTest::newRow("sheet, Latin-2 terminal") << latin2 << true << sheet << QByteArray("Jm\xE9no        \xAEofie ,,OE\\u202Ezlo\\u202C\"\n") << QByteArray();
    // To a pipe the sheet goes as UTF-8 bytes, whatever the locale.
    QTest::newRow("sheet, UTF-8 pipe") << "C.UTF-8" << false << sheet << utf8Line << QByteArray();
    QTest::newRow("sheet, Latin-2 pipe") << latin2 << false << sheet << utf8Line << QByteArray();
    // A message is converted to the locale even on a pipe.
    QTest::newRow("message, Latin-2 pipe") << latin2 << false << QStringList{"zivoty", "-1"} << QByteArray()
        << QByteArray("tolem: \xAEivotaschopnost ,,-1\" je z\xE1porn\xE1;");
    QTest::newRow("message, UTF-8 terminal") << "C.UTF-8" << true << QStringList{"zivoty", "-1"} << QByteArray()
        << QByteArray("tolem: Životaschopnost „-1“ je záporná;");
    // Help is text for reading too: on a Latin-2 terminal it comes in Latin-2, on a pipe in UTF-8.
    QTest::newRow("help, Latin-2 terminal") << latin2 << true << QStringList{"--help"} << QByteArray("Pou\xBEit\xED:\n") << QByteArray();
    QTest::newRow("help, Latin-2 pipe") << latin2 << false << QStringList{"--help"} << QByteArray("Použití:\n") << QByteArray();
    // clang-format on
}

// Text for reading is written in the locale's code set, bidi and other
// controls written out, when it reaches a person: a message always, a sheet
// on a terminal. A file or pipe gets the UTF-8 bytes as they are.
void CommandLineTest::textForAPerson()
{
    QFETCH(QString, locale);
    QFETCH(bool, terminal);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);

    QProcessEnvironment environment = inLocale(locale);
    if (environment.isEmpty())
        QSKIP("localedef cannot make the Latin-2 locale here (package locales)");
    // Without a terminal the program's two streams are checked apart.
    if (!terminal) {
        const TolemRun run = tolem(arguments, environment);
        QVERIFY2(run.out.startsWith(out), run.out.left(200).toPercentEncoding(" \n"));
        QVERIFY2(run.err.startsWith(err), run.err.left(200).toPercentEncoding(" \n"));
        return;
    }
    // script(1) gives the program a terminal, whose one stream comes back with "\r\n" line ends.
    QStringList quotedArguments;
    // Each argument is put in single quotes for the shell, and a quote inside becomes '\''.
    for (const QString& argument : arguments)
        quotedArguments << "'" + QString(argument).replace("'", "'\\''") + "'";
    environment.insert(QStringLiteral("TOLEM"), QStringLiteral(TOLEM_BINARY));
    // script runs the command on a new terminal: -q keeps script quiet, -e makes it return the
    // command's exit code, and the typescript goes to /dev/null.
    TolemRun run = runProgram(QStringLiteral("script"),
                              {"-qec", "exec \"$TOLEM\" " + quotedArguments.join(u' '), "/dev/null"}, environment);
    // -1 is taken to mean that script did not start at all.
    if (run.code == -1)
        QSKIP("script (util-linux) is not installed");
    run.out.replace("\r\n", "\n");
    // The terminal merges both streams, so the sheet or help comes first, followed by any message.
    QVERIFY2(run.out.startsWith(out + err), run.out.left(200).toPercentEncoding(" \n"));
}

void CommandLineTest::outputNameEndingInSlash_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("message");
    // clang-format off
    QTest::newRow("a file") << "--vystup plain.tolem/"
        << "Soubor „plain.tolem/“ nelze uložit: „plain.tolem“ není složka, jméno ale končí lomítkem.";
    // With = or with a doubled slash, the file before the slash is found just the same.
    QTest::newRow("a file, the = form") << "--vystup=plain.tolem/" << "„plain.tolem“ není složka";
    QTest::newRow("a file, two slashes") << "--vystup plain.tolem//" << "„plain.tolem“ není složka";
    // A missing name ending in a slash is refused without making a folder.
    QTest::newRow("a missing name") << "--vystup nodir/"
        << "Soubor „nodir/“ nelze uložit: jméno končí lomítkem, a tak označuje složku, ne soubor.";
    QTest::newRow("a missing name, text") << "--format text --vystup nodir/" << "označuje složku, ne soubor";
    QTest::newRow("a folder") << "--vystup folder/" << "Soubor „folder/“ nelze uložit: je to složka.";
    // clang-format on
}

// A name ending in "/" names a folder, as a shell reads it: nothing is written
// over the file before the slash, and no file is made.
void CommandLineTest::outputNameEndingInSlash()
{
    QFETCH(QString, option);
    QFETCH(QString, message);
    QTemporaryDir folder;
    // A folder and a file holding "kept" are made in a fresh directory.
    QVERIFY(QDir(folder.path()).mkdir("folder"));
    QFile plain(folder.filePath("plain.tolem"));
    QVERIFY(plain.open(QIODevice::WriteOnly) && plain.write("kept") == 4);
    plain.close();

    // Runs in that directory, so the names are relative to it.
    const TolemRun run = tolem(elfWarrior + words(qPrintable(option)), withoutDisplay(), {}, folder.path());
    QCOMPARE(run.code, 1);
    QCOMPARE(run.out, QByteArray());
    QVERIFY2(QString::fromUtf8(run.err).contains(message), run.err);
    // The file before the slash keeps its bytes, nothing new appears, and the folder stays empty.
    QCOMPARE(fileBytes(folder.filePath("plain.tolem")), QByteArray("kept"));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             (QStringList{"folder", "plain.tolem"}));
    QVERIFY(QDir(folder.filePath("folder")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void CommandLineTest::manualPageIsNotHyphenated_data()
{
    QTest::addColumn<int>("width");
    // Four widths, each set through MANWIDTH, the width man formats the page for.
    for (const int width : {40, 60, 80, 100})
        QTest::addRow("%d columns", width) << width;
}

void CommandLineTest::manualPageIsNotHyphenated()
{
#ifndef MANUAL_PAGE
    // MANUAL_PAGE is defined at build time only when the page is made.
    QSKIP("this build makes no manual page");
#else
    QFETCH(int, width);
    QProcessEnvironment environment = withoutDisplay();
    environment.insert(QStringLiteral("MANWIDTH"), QString::number(width));
    // A UTF-8 locale, so that groff can write U+2010.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // man -l formats the given file instead of looking the page up.
    const TolemRun run = runProgram(QStringLiteral("man"), {"-l", QStringLiteral(MANUAL_PAGE)}, environment);
    if (run.code == -1)
        QSKIP("man is not installed");
    QCOMPARE(run.code, 0);
    const QString page = QString::fromUtf8(run.out);
    QVERIFY(page.contains(QStringLiteral("tolem generuj")));
    // groff marks a break inside a word with U+2010.
    for (const QString& line : page.split(u'\n'))
        QVERIFY2(!line.endsWith(QChar(0x2010)), qPrintable(line));
#endif
}

void CommandLineTest::dice_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<int>("dice");
    QTest::addColumn<int>("sides");
    QTest::addColumn<int>("modifier");

    auto row = [](const char* expression, int dice, int sides, int modifier) {
        QTest::newRow(expression) << QString::fromUtf8(expression) << dice << sides << modifier;
    };
    // The empty expression is one six-sided die.
    row("", 1, 6, 0);
    // A bare number is one die with that many sides.
    row("6", 1, 6, 0);
    row("10", 1, 10, 0);
    row("3k6", 3, 6, 0);
    row("2k10+1", 2, 10, 1);
    row("k6-1", 1, 6, -1);
    row("K20", 1, 20, 0);
    row("3 k 6 + 2", 3, 6, 2);
    // 100 dice, 1000 sides and a modifier of ±1000 are the largest values accepted.
    row("100k1000", 100, 1000, 0);
    row("1k2-1000", 1, 2, -1000);
    row("2k6+1000", 2, 6, 1000);
    // Refused: -1 dice.
    for (const char* bad :
         {"0k6", "101k6", "k1", "k1001", "1001", "3k6+1001", "3k6-", "3d6", "k", "6k", "+3k6", "3k6+1+1", "abc", "-6"})
        row(bad, -1, 0, 0);
}
// clang-format on

void CommandLineTest::dice()
{
    QFETCH(QString, expression);
    QFETCH(int, dice);
    QFETCH(int, sides);
    QFETCH(int, modifier);

    // 300 throws with seed 5.
    QStringList arguments{"kostka", "--pocet", "300", "--semeno", "5"};
    // The expression goes right after the command word; without one the program throws its default
    // die.
    if (!expression.isEmpty())
        arguments.insert(1, expression);
    const TolemRun run = tolem(arguments);
    if (dice < 0) {
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(QString::fromUtf8(run.err).contains(QStringLiteral("není hod kostkou")), run.err);
        return;
    }
    // An accepted expression writes nothing to standard error.
    QCOMPARE(run.code, 0);
    QCOMPARE(run.err, QByteArray());
    // The default parsed from "6" must match the row, for the empty row as for the others.
    const auto parsed = rules::parseDice((expression.isEmpty() ? QStringLiteral("6") : expression).toStdString());
    QVERIFY(parsed);
    QCOMPARE(*parsed, (rules::DiceExpression{dice, sides, modifier}));

    // The window's own die, one draw a die.
    rules::MersenneSource random(5);
    // A total, then, in brackets, the throw of each die separated by a comma and a space.
    static const QRegularExpression line(QStringLiteral("^(-?\\d+)(?: \\((\\d+(?:, \\d+)*)\\))?$"));
    const QByteArrayList lines = jsonLines(run.out);
    QCOMPARE(lines.size(), 300);
    int low = 1000000, high = -1000000;
    for (const QByteArray& text : lines) {
        const auto match = line.match(QString::fromUtf8(text));
        QVERIFY2(match.hasMatch(), text);
        const QStringList rolls = match.captured(2).split(QStringLiteral(", "), Qt::SkipEmptyParts);
        // The throws are listed only when there is more than one die.
        QCOMPARE(rolls.size(), dice > 1 ? dice : 0);
        // The total is the modifier plus one rollDie draw for each die, in the order the program
        // draws them.
        int sum = modifier;
        for (int i = 0; i < dice; ++i) {
            const int roll = rules::rollDie(sides, random);
            if (dice > 1)
                QCOMPARE(rolls[i].toInt(), roll);
            sum += roll;
        }
        QCOMPARE(match.captured(1).toInt(), sum);
        low = std::min(low, sum);
        high = std::max(high, sum);
    }
    // Every total lies between all ones and all sides; for 2k10+1 that is 3 to 21.
    QVERIFY(low >= dice + modifier && high <= dice * sides + modifier);
}

// clang-format off
void CommandLineTest::diceAndSubpovolaniAreEven_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("categories");
    QTest::addColumn<int>("total");

    QTest::newRow("k6") << words("kostka --pocet 60000 --semeno 31") << 6 << 60000;
    QTest::newRow("k10") << words("kostka 10 --pocet 60000 --semeno 32") << 10 << 60000;
    QTest::newRow("k1000") << words("kostka k1000 --pocet 200000 --semeno 33") << 1000 << 200000;
    QTest::newRow("Kouzelník's sub-profession") << words("generuj --rasa Elf --povolani Kouzelník --uroven 6 --pocet 20000 "
                                                         "--semeno 34")
                                                << 2 << 20000;
    QTest::newRow("Zloděj's sub-profession") << words("generuj --rasa Kroll --povolani Zloděj --uroven 6 --pocet 20000 "
                                                      "--semeno 35")
                                             << 2 << 20000;
}
// clang-format on

void CommandLineTest::diceAndSubpovolaniAreEven()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, categories);
    QFETCH(int, total);

    const TolemRun run = tolem(arguments);
    QCOMPARE(run.code, 0);
    std::map<QByteArray, int> counts;
    const QByteArrayList lines = jsonLines(run.out);
    QCOMPARE(lines.size(), total);
    for (const QByteArray& line : lines) {
        // For dice the whole line is the category, since a single die prints only its number; for
        // characters the category is the sub-profession.
        if (arguments.front() == QLatin1String("kostka")) {
            ++counts[line];
        } else {
            const auto saved = readLine(line);
            QVERIFY(saved);
            ++counts[QByteArray::fromStdString(saved->postava.Subpovolani)];
        }
    }
    // There may be no more distinct values than there are categories.
    QVERIFY(static_cast<int>(counts.size()) <= categories);
    // Far beyond the 0.01 % point of chi-square for these degrees of freedom,
    // yet a die that favours a face by a few per cent fails.
    const double bound = categories == 2 ? 20.0 : categories == 6 ? 30.0 : categories == 10 ? 40.0 : 1250.0;
    const double statistic = chiSquare(counts, categories, total);
    QVERIFY2(statistic < bound, qPrintable(QString::number(statistic)));
}

// clang-format off
void CommandLineTest::monsterHitPoints_data()
{
    QTest::addColumn<QString>("vitality");
    QTest::addColumn<QString>("reason"); // empty: a number

    // Accepted: a decimal comma or point, a plus sign, spaces around, minus zero, and
    // 900719925474099, the largest value.
    for (const char* vitality : {"3", "1", "0", "-0", "2,5", "2.5", "+2", "1000000", "0,001", " 3", "  7 ", "900719925474099"})
        QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromUtf8(vitality)))) << QString::fromUtf8(vitality)
                                                                                            << QString();
    // Words, an empty text, two commas, an exponent, the placeholder, a space after the comma,
    // hexadecimal and infinity are refused as not being a number.
    for (const char* vitality : {"abc", "", "2,5,1", "1e3", "<Životaschopnost>", "2, 5", "0x10", "inf"})
        QTest::newRow(qPrintable(QStringLiteral("'%1'").arg(QString::fromUtf8(vitality)))) << QString::fromUtf8(vitality)
                                                                                            << "není číslo";
    for (const char* vitality : {"-3", "-0,5", " -1 "})
        QTest::newRow(vitality) << QString::fromUtf8(vitality) << "je záporná";
    // One over the largest value, a fraction above it and a far larger number are refused as too
    // large.
    for (const char* vitality : {"900719925474100", "900719925474099,5", "99999999999999999999"})
        QTest::newRow(vitality) << QString::fromUtf8(vitality) << "je příliš velká: nejvýše 900 719 925 474 099,";
}
// clang-format on

void CommandLineTest::monsterHitPoints()
{
    QFETCH(QString, vitality);
    QFETCH(QString, reason);

    // 100 values with seed 21.
    const TolemRun run = tolem({"zivoty", vitality, "--pocet", "100", "--semeno", "21"});
    if (!reason.isEmpty()) {
        QCOMPARE(run.code, 2);
        QCOMPARE(run.out, QByteArray());
        QVERIFY2(QString::fromUtf8(run.err).contains(reason), run.err);
        return;
    }
    QCOMPARE(run.code, 0);
    // Only accepted rows reach here. The same seed through rules::monsterHitPoints must give each
    // line in turn.
    rules::MersenneSource random(21);
    QByteArray expected;
    for (int i = 0; i < 100; ++i)
        expected += QByteArray::fromStdString(*rules::monsterHitPoints(vitality.toStdString(), random)) + '\n';
    QCOMPARE(run.out, expected);
}

// The formula as it always was: a seed gives the hit points it gave before.
void CommandLineTest::seededHitPointsStay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("out");
    QTest::newRow("a fraction") << words("zivoty 2,5 --semeno 42 --pocet 5") << QByteArray("19\n16\n19\n5\n22\n");
    QTest::newRow("a whole number") << words("zivoty 3 --semeno 21 --pocet 4") << QByteArray("10\n19\n14\n14\n");
    // Spaces around the vitality and the = form give the same output as the row above.
    QTest::newRow("spaces around") << QStringList{"zivoty", " 3 ", "--semeno=21", "--pocet=4"}
                                   << QByteArray("10\n19\n14\n14\n");
}

void CommandLineTest::seededHitPointsStay()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, out);
    const TolemRun run = tolem(arguments);
    QCOMPARE(run.err, QByteArray());
    // Nothing on standard error, and exactly the values this seed gave before.
    QCOMPARE(run.out, out);
}

// clang-format off
void CommandLineTest::noDisplay_data()
{
    QTest::addColumn<QStringList>("variables");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no display at all") << QStringList() << QStringList() << QStringLiteral("DISPLAY není nastavena");
    // A display that nothing serves is named in the reason as it was set.
    QTest::newRow("a display nobody serves") << QStringList{"DISPLAY=:97"} << QStringList() << QStringLiteral("DISPLAY=:97");
    QTest::newRow("xcb asked, no display") << QStringList{"QT_QPA_PLATFORM=xcb"} << QStringList()
                                           << QStringLiteral("DISPLAY není nastavena");
    QTest::newRow("xcb asked on the command line") << QStringList() << QStringList{"-platform", "xcb"}
                                                   << QStringLiteral("DISPLAY není nastavena");
    QTest::newRow("Wayland without its plugin") << QStringList{"WAYLAND_DISPLAY=wayland-9", "QT_QPA_PLATFORM=wayland"}
                                                << QStringList() << QStringLiteral("WAYLAND_DISPLAY=wayland-9");
    QTest::newRow("a Wayland session") << QStringList{"WAYLAND_DISPLAY=wayland-9", "XDG_SESSION_TYPE=wayland"}
                                       << QStringList() << QStringLiteral("WAYLAND_DISPLAY=wayland-9");
    // A character file given as an argument still needs windows, so it is refused the same way.
    QTest::newRow("with a character file") << QStringList{"DISPLAY=:97"} << QStringList{"hrdina.tolem"}
                                           << QStringLiteral("DISPLAY=:97");
}
// clang-format on

void CommandLineTest::noDisplay()
{
    QFETCH(QStringList, variables);
    QFETCH(QStringList, arguments);
    QFETCH(QString, reason);

    QProcessEnvironment environment = withoutDisplay();
    // Each variable is split at its first '='.
    for (const QString& variable : variables)
        environment.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    // Started by its bare name through PATH, as a user starts an installed program.
    environment.insert(QStringLiteral("PATH"), QFileInfo(QStringLiteral(TOLEM_BINARY)).absolutePath() + u':'
                                                   + environment.value(QStringLiteral("PATH")));
    // ulimit -c 0 keeps a crash from leaving a core file. "sh" becomes $0, so the row's arguments
    // become "$@" for the program.
    const TolemRun run = runProgram(QStringLiteral("/bin/sh"),
                                    QStringList{"-c", "ulimit -c 0; exec tolem \"$@\"", "sh"} + arguments, environment);
    QVERIFY2(!run.crashed, run.err);
    // Exit code 2 when no display can be used.
    QCOMPARE(run.code, 2);
    QCOMPARE(run.out, QByteArray());
    const QString err = QString::fromUtf8(run.err);
    QVERIFY2(err.startsWith(QStringLiteral("tolem: okna nemají kde se zobrazit")), qPrintable(err));
    QVERIFY2(err.contains(reason), qPrintable(err));
    // The message shows how to run the program on a virtual display.
    QVERIFY2(err.contains(QStringLiteral(" z balíčku xvfb:\n    xvfb-run -a tolem\n")), qPrintable(err));
    // Qt's own platform messages must not reach the user.
    QVERIFY2(!err.contains(QStringLiteral("Reinstalling")) && !err.contains(QStringLiteral("qt.qpa")), qPrintable(err));
}

void CommandLineTest::qtTextsInCzech()
{
    // Runs in this test's own process, in the QApplication that QTEST_MAIN made.
    app::installCzechQtTexts(*QCoreApplication::instance());

    QLineEdit edit(QStringLiteral("text"));
    edit.selectAll();
    // The caller owns the menu the line edit makes, so it is deleted at the end.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    // The shortcut after a tab and the & of the mnemonic are removed before the captions are
    // compared.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts.append(action->text().remove(QRegularExpression(QStringLiteral("\\t.*"))).remove(u'&'));
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(!texts.contains(QString::fromLatin1(english)), qPrintable(texts.join(u'|')));
    QVERIFY2(texts.contains(QStringLiteral("Vložit")) && texts.contains(QStringLiteral("Vybrat vše")),
             qPrintable(texts.join(u'|')));

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No
                           | QMessageBox::Close);
    // Ok is not checked; the four buttons listed must carry Czech captions.
    const std::map<QMessageBox::StandardButton, QString> czech{{QMessageBox::Cancel, QStringLiteral("Zrušit")},
                                                               {QMessageBox::Yes, QStringLiteral("Ano")},
                                                               {QMessageBox::No, QStringLiteral("Ne")},
                                                               {QMessageBox::Close, QStringLiteral("Zavřít")}};
    for (const auto& [button, caption] : czech)
        QCOMPARE(box.button(button)->text().remove(u'&'), caption);
}

// QTEST_MAIN makes a QApplication, which the widgets in qtTextsInCzech need.
QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
