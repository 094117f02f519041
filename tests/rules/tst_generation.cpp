// The record, the vocabulary, the generation run and the sub-profession pick.
#include "rules/generation.h"
#include "rules/vocabulary.h"
#include "tests/support/postava_compare.h"
#include "tests/support/scripted_random.h"
#include "tests/support/vocabulary.h"

#include <QTest>

#include <stdexcept>
#include <vector>

using rules::Postava;
using rules::RunInput;
using rules::SubpovolaniPair;

// Covers the sheet record and its numbered fields, and the race, profession and level lists with
// their exact-match lookups. It checks rules::rollPostava field by field and draw by draw, and
// rules::chooseSubpovolani. ScriptedRandom supplies the draws, so each row states which random
// numbers a run must take and in what order. The consecutive-runs test queues two scripts on one
// source, which shows that runs consume one shared sequence and that a second record starts blank.
// The sub-profession tests use sentinel texts to show which fields a pick may change.
Q_DECLARE_METATYPE(std::vector<double>)
Q_DECLARE_METATYPE(std::optional<SubpovolaniPair>)

namespace {

// Thirty-two hyphens: first-level runs expect this in field 3, and the pick tests use it as the
// starting Subpovolani.
const std::string hyphens(32, '-');
constexpr double top = ScriptedRandom::top;

} // namespace

class GenerationTest : public QObject {
    Q_OBJECT

private slots:
    // A default record has "IIIIII" in field 13 and empty text everywhere else. Fields are
    // numbered 1 through fieldCount, and numbers outside that range throw.
    void blankRecord()
    {
        const Postava blank;
        QCOMPARE(blank.field(13), "IIIIII");
        for (int n = 1; n <= Postava::fieldCount; ++n)
            if (n != 13)
                QVERIFY2(blank.field(n).empty(), qPrintable(QString::number(n)));
        // Numbering follows the sheet boxes.
        Postava p;
        p.field(1) = "a";
        p.field(12) = "b";
        p.field(23) = "c";
        p.field(36) = "d";
        QCOMPARE(p.Jmeno, "a");
        QCOMPARE(p.Rasa, "b");
        QCOMPARE(p.Zkusenost, "c");
        QCOMPARE(p.PostrehMechanHledani, "d");
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.field(0));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, p.field(37));
    }

    // The lists are compared in order, so reordering a list breaks this test.
    void vocabularyLists()
    {
        QCOMPARE(races, QStringList({"Elf", "Hobit", "Kudůk", "Kroll", "Člověk", "Barbar", "Trpaslík"}));
        QCOMPARE(professions, QStringList({"Válečník", "Hraničář", "Kouzelník", "Alchymista", "Zloděj"}));
        QCOMPARE(levels, QStringList({"1.úroveň", "6.úroveň"}));
    }

    // clang-format off
    void vocabularyLookups_data()
    {
        QTest::addColumn<QString>("text");
        // Races have a size letter and professions have none, so "-" marks a missing size or pair.
        QTest::addColumn<QString>("velikost"); // "-" for none
        QTest::addColumn<QString>("first");    // "-" for no pair
        QTest::addColumn<QString>("second");
        QTest::newRow("Elf") << "Elf" << "B" << "-" << "";
        QTest::newRow("Hobit") << "Hobit" << "A" << "-" << "";
        QTest::newRow("Kudůk") << "Kudůk" << "A" << "-" << "";
        QTest::newRow("Kroll") << "Kroll" << "C" << "-" << "";
        QTest::newRow("Člověk") << "Člověk" << "B" << "-" << "";
        QTest::newRow("Barbar") << "Barbar" << "B" << "-" << "";
        QTest::newRow("Trpaslík") << "Trpaslík" << "A" << "-" << "";
        QTest::newRow("Válečník") << "Válečník" << "-" << "Bojovník" << "Šermíř";
        QTest::newRow("Hraničář") << "Hraničář" << "-" << "Druid" << "Chodec";
        QTest::newRow("Kouzelník") << "Kouzelník" << "-" << "Mág" << "Čaroděj";
        QTest::newRow("Alchymista") << "Alchymista" << "-" << "Pyrofor" << "Theurhg";
        QTest::newRow("Zloděj") << "Zloděj" << "-" << "Lupič" << "Sicco";
        // Lookups are exact byte matches, so the rows below fail on case, a missing accent, a
        // surrounding space, a placeholder or an empty text.
        QTest::newRow("lower case") << "elf" << "-" << "-" << "";
        QTest::newRow("no accent") << "Kuduk" << "-" << "-" << "";
        QTest::newRow("trailing space") << "Zloděj " << "-" << "-" << "";
        QTest::newRow("leading space") << " Elf" << "-" << "-" << "";
        QTest::newRow("placeholder") << "<Rasa>" << "-" << "-" << "";
        QTest::newRow("empty") << "" << "-" << "-" << "";
    }
    // clang-format on

    void vocabularyLookups()
    {
        QFETCH(QString, text);
        QFETCH(QString, velikost);
        QFETCH(QString, first);
        QFETCH(QString, second);
        const std::string key = text.toStdString();
        const auto size = rules::velikostFor(key);
        // velikostFor gives a view with data() and size(), decoded as UTF-8.
        QCOMPARE(size ? QString::fromUtf8(size->data(), qsizetype(size->size())) : QString("-"), velikost);
        const auto pair = rules::subpovolaniFor(key);
        QCOMPARE(pair ? QString::fromStdString(pair->first) : QString("-"), first);
        if (pair)
            QCOMPARE(QString::fromStdString(pair->second), second);
    }

    // clang-format off
    void rollPostava_data()
    {
        QTest::addColumn<RunInput>("input");
        QTest::addColumn<std::vector<double>>("draws");
        QTest::addColumn<FieldTexts>("expected");
        QTest::addColumn<std::optional<SubpovolaniPair>>("pair");

        // Neither race nor profession is listed, so the only draw is money. At 0.5 that gives 85,
        // halfway through the 70-99 span.
        QTest::newRow("placeholders: one draw, money only")
            << RunInput{"<Jméno>", "<Rasa>", "<Povolání>", "Úroveň"} << std::vector<double>{0.5}
            << FieldTexts{{1, "<Jméno>"}, {2, "<Povolání>"}, {12, "<Rasa>"}, {24, "85"}}
            << std::optional<SubpovolaniPair>();

        // Distinct draws show the order: money, height, weight, Sila ... Charisma.
        QTest::newRow("first-level Člověk Válečník")
            << RunInput{"Bořek", "Člověk", "Válečník", "1.úroveň"}
            << std::vector<double>{0.0, top, 0.5, 0.2, 0.4, 0.6, 0.8, 0.1}
            << FieldTexts{{1, "Bořek"}, {2, "Válečník"}, {3, hyphens}, {6, "14"}, {7, "+1"}, {8, "15"},
                          {9, "+2"}, {10, "12"}, {11, "0"}, {12, "Člověk"}, {13, "I"}, {14, "14"},
                          {15, "+1"}, {16, "3"}, {17, "-4"}, {20, "B"}, {21, "209"}, {22, "90"},
                          {23, "0"}, {24, "70"}}
            << std::optional<SubpovolaniPair>({"Bojovník", "Šermíř"});

        // All draws at the top give money 99, height 179 and weight 79. A sixth-level Kouzelník
        // writes experience as "10 750", with a space between thousands.
        QTest::newRow("sixth-level Elf Kouzelník at the top")
            << RunInput{"", "Elf", "Kouzelník", "6.úroveň"} << std::vector<double>(8, top)
            << FieldTexts{{2, "Kouzelník"}, {5, "37"}, {6, "10"}, {7, "0"}, {8, "10"}, {9, "0"},
                          {10, "14"}, {11, "+1"}, {12, "Elf"}, {14, "20"}, {15, "+4"}, {16, "19"},
                          {17, "+4"}, {20, "B"}, {21, "179"}, {22, "79"}, {23, "10 750"}, {24, "99"}}
            << std::optional<SubpovolaniPair>({"Mág", "Čaroděj"});

        // The lowercase profession is not listed, so only money, height and weight are drawn.
        // First level still writes fields 3, 13 and 23.
        QTest::newRow("race only: three draws")
            << RunInput{"x", "Kudůk", "válečník", "1.úroveň"} << std::vector<double>{0.0, 0.0, top}
            << FieldTexts{{1, "x"}, {2, "válečník"}, {3, hyphens}, {12, "Kudůk"}, {13, "I"}, {20, "A"},
                          {21, "90"}, {22, "74"}, {23, "0"}, {24, "70"}}
            << std::optional<SubpovolaniPair>();

        // "Elf " with a trailing space is not a listed race, so money is the only draw. The
        // profession still sets experience and the pair.
        QTest::newRow("profession only: one draw, experience and pair")
            << RunInput{"x", "Elf ", "Hraničář", "6.úroveň"} << std::vector<double>{top}
            << FieldTexts{{1, "x"}, {2, "Hraničář"}, {12, "Elf "}, {23, "8 225"}, {24, "99"}}
            << std::optional<SubpovolaniPair>({"Druid", "Chodec"});

        // "6. úroveň" is not the first-level text, so field 13 keeps "IIIIII" and the sixth-level
        // experience is written. No first-level fields and no magic energy appear.
        QTest::newRow("level with a space names no level")
            << RunInput{"x", "Hobit", "Alchymista", "6. úroveň"} << std::vector<double>(8, 0.0)
            << FieldTexts{{1, "x"}, {2, "Alchymista"}, {6, "3"}, {7, "-4"}, {8, "12"}, {9, "0"},
                          {10, "15"}, {11, "+2"}, {12, "Hobit"}, {14, "10"}, {15, "0"}, {16, "8"},
                          {17, "-1"}, {20, "A"}, {21, "70"}, {22, "40"}, {23, "9 325"}, {24, "70"}}
            << std::optional<SubpovolaniPair>({"Pyrofor", "Theurhg"});

        QTest::newRow("first-level Hraničář always has magic energy 0")
            << RunInput{"x", "Kroll", "Hraničář", "1.úroveň"} << std::vector<double>(8, 0.0)
            << FieldTexts{{1, "x"}, {2, "Hraničář"}, {3, hyphens}, {5, "0"}, {6, "14"}, {7, "+1"},
                          {8, "13"}, {9, "+1"}, {10, "5"}, {11, "-3"}, {12, "Kroll"}, {13, "I"},
                          {14, "6"}, {15, "-2"}, {16, "1"}, {17, "-5"}, {20, "C"}, {21, "180"},
                          {22, "100"}, {23, "0"}, {24, "70"}}
            << std::optional<SubpovolaniPair>({"Druid", "Chodec"});

        // With Obratnost 5 the sixth-level Hraničář has no magic energy entry, so field 5 is left
        // empty.
        QTest::newRow("sixth-level Kroll Hraničář with Obratnost 5 has none")
            << RunInput{"x", "Kroll", "Hraničář", "6.úroveň"} << std::vector<double>(8, 0.0)
            << FieldTexts{{1, "x"}, {2, "Hraničář"}, {6, "14"}, {7, "+1"}, {8, "13"}, {9, "+1"},
                          {10, "5"}, {11, "-3"}, {12, "Kroll"}, {14, "6"}, {15, "-2"}, {16, "1"},
                          {17, "-5"}, {20, "C"}, {21, "180"}, {22, "100"}, {23, "8 225"}, {24, "70"}}
            << std::optional<SubpovolaniPair>({"Druid", "Chodec"});

        QTest::newRow("sixth-level Hraničář takes column E")
            << RunInput{"x", "Elf", "Hraničář", "6.úroveň"} << std::vector<double>(8, top)
            << FieldTexts{{1, "x"}, {2, "Hraničář"}, {5, "22"}, {6, "15"}, {7, "+2"}, {8, "10"},
                          {9, "0"}, {10, "14"}, {11, "+1"}, {12, "Elf"}, {14, "18"}, {15, "+3"},
                          {16, "17"}, {17, "+3"}, {20, "B"}, {21, "179"}, {22, "79"}, {23, "8 225"},
                          {24, "99"}}
            << std::optional<SubpovolaniPair>({"Druid", "Chodec"});

        // Charisma 24 lies outside the 1-21 range that bonusFor covers, so field 17 gets no bonus.
        QTest::newRow("Zloděj Hobit Charisma 24 has no bonus")
            << RunInput{"x", "Hobit", "Zloděj", "6.úroveň"} << std::vector<double>(8, top)
            << FieldTexts{{1, "x"}, {2, "Zloděj"}, {6, "7"}, {7, "-2"}, {8, "12"}, {9, "0"},
                          {10, "20"}, {11, "+4"}, {12, "Hobit"}, {14, "14"}, {15, "+1"}, {16, "24"},
                          {20, "A"}, {21, "119"}, {22, "59"}, {23, "7 450"}, {24, "99"}}
            << std::optional<SubpovolaniPair>({"Lupič", "Sicco"});
    }
    // clang-format on

    void rollPostava()
    {
        QFETCH(RunInput, input);
        QFETCH(std::vector<double>, draws);
        QFETCH(FieldTexts, expected);
        QFETCH(std::optional<SubpovolaniPair>, pair);

        ScriptedRandom random(draws);
        const auto result = rules::rollPostava(input, random);
        // remaining() being 0 and taken() matching the script both show that the run used every
        // scripted draw and no more.
        QCOMPARE(random.remaining(), 0u);
        QCOMPARE(random.taken(), draws.size());
        Postava want = postavaWith(expected);
        // Rows that do not set field 13 expect the blank record's "IIIIII".
        if (!expected.count(13))
            want.Uroven = "IIIIII";
        COMPARE_POSTAVA(result.postava, want);
        QVERIFY(result.pair == pair);
    }

    void consecutiveRunsShareOneSequence()
    {
        const RunInput input{"a", "Trpaslík", "Zloděj", "6.úroveň"};
        ScriptedRandom random;
        // Two scripts are queued: the first run must take all eight zeros, and the second all
        // eight top draws.
        random.script({0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0});
        random.script({top, top, top, top, top, top, top, top});
        auto first = rules::rollPostava(input, random);
        // A completed, sub-profession-picked record leaves nothing behind.
        first.postava.Subpovolani = "Lupič";
        first.postava.Zivoty = "30";
        first.postava.PostrehMechanHledani = "6";
        const auto second = rules::rollPostava(input, random);
        QCOMPARE(random.taken(), 16u);
        QCOMPARE(first.postava.Penize, "70");
        QCOMPARE(second.postava.Penize, "99");
        // The second run got the top draws, which shows it continued the shared sequence rather
        // than restarting it.
        QCOMPARE(second.postava.Charisma, "14");
        QVERIFY(second.postava.Subpovolani.empty());
        QVERIFY(second.postava.Zivoty.empty());
        QVERIFY(second.postava.PostrehMechanHledani.empty());
    }

    // clang-format off
    void chooseSubpovolani_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("profession");
        QTest::addColumn<QString>("obratnost");
        QTest::addColumn<QString>("caption");
        // The pick starts from Magenergie "E", so "E" means the pick left it unchanged, and ""
        // means it cleared it.
        QTest::addColumn<QString>("magenergie"); // after the pick; the run left "E"

        // Only an exact "Chodec" at sixth level for a Hraničář recomputes magic energy from
        // Obratnost: 12 gives 17, 6 gives 15, 19 gives 20, and 5 has no row and clears it.
        QTest::newRow("Chodec takes its column") << "6.úroveň" << "Hraničář" << "12" << "Chodec" << "17";
        QTest::newRow("Chodec at 6") << "6.úroveň" << "Hraničář" << "6" << "Chodec" << "15";
        QTest::newRow("Chodec at 19") << "6.úroveň" << "Hraničář" << "19" << "Chodec" << "20";
        QTest::newRow("Chodec without a row") << "6.úroveň" << "Hraničář" << "5" << "Chodec" << "";
        QTest::newRow("Druid keeps the run's value") << "6.úroveň" << "Hraničář" << "12" << "Druid" << "E";
        QTest::newRow("first level keeps it") << "1.úroveň" << "Hraničář" << "12" << "Chodec" << "E";
        QTest::newRow("other profession keeps it") << "6.úroveň" << "Kouzelník" << "12" << "Chodec" << "E";
        QTest::newRow("near-miss caption keeps it") << "6.úroveň" << "Hraničář" << "12" << "Chodec " << "E";
        QTest::newRow("empty caption") << "6.úroveň" << "Hraničář" << "12" << "" << "E";
    }
    // clang-format on

    void chooseSubpovolani()
    {
        QFETCH(QString, level);
        QFETCH(QString, profession);
        QFETCH(QString, obratnost);
        QFETCH(QString, caption);
        QFETCH(QString, magenergie);

        Postava postava;
        postava.Obratnost = obratnost.toStdString();
        postava.Magenergie = "E";
        postava.Subpovolani = hyphens;
        const Postava before = postava;
        rules::chooseSubpovolani(postava, caption.toStdString(),
                                 RunInput{"n", "Elf", profession.toStdString(), level.toStdString()});
        // The caption is stored verbatim, even when it is empty or a near miss.
        QCOMPARE(QString::fromStdString(postava.Subpovolani), caption);
        QCOMPARE(QString::fromStdString(postava.Magenergie), magenergie);
        // Restoring the two fields the pick may touch and then comparing shows that it changed
        // nothing else.
        postava.Subpovolani = before.Subpovolani;
        postava.Magenergie = before.Magenergie;
        QVERIFY(postava == before);
    }
};

// Expands to a main() that runs the GenerationTest slots without a GUI application.
QTEST_GUILESS_MAIN(GenerationTest)
#include "tst_generation.moc"
