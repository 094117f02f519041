// The sheet completion: its tables, worked examples, draws and bad texts.
#include "rules/completion.h"
#include "rules/generation.h"
#include "tests/support/postava_compare.h"
#include "tests/support/scripted_random.h"

#include <QTest>

#include <vector>

using rules::Postava;
using rules::RunInput;

// Checks that completing a sheet fills each derived field from the rolled abilities, race,
// profession and level, and leaves every other field as it was. It also checks that the completion
// draws exactly the scripted numbers. The table-driven `completes` cases give whole sheets, using
// field numbers that follow the sheet boxes. The narrower tables cover one rule each: hit points
// per profession and level, perception per race, and carrying load per Sila bonus. The last two
// tests check that race and level come from the RunInput rather than from the record, and that a
// repeated completion changes only the hit points.
Q_DECLARE_METATYPE(std::vector<double>)

namespace {

// Shorthand for the scripted source's upper draw, used by rows that test the top end of a roll
// span.
constexpr double top = ScriptedRandom::top;

// The fields the completion reads.
Postava rolled(const char* sila, const char* odolnost, const char* obratnost, const char* inteligence,
               const char* charisma)
{
    // Only these five texts are set, so anything the completion writes beyond them shows up
    // against an otherwise default record.
    Postava p;
    p.SilaBonus = sila;
    p.OdolnostBonus = odolnost;
    p.ObratnostBonus = obratnost;
    p.Inteligence = inteligence;
    p.CharismaBonus = charisma;
    return p;
}

} // namespace

// Each slot builds a record, runs rules::completeSheet with a ScriptedRandom, and compares the
// outcome field by field.
class CompletionTest : public QObject {
    Q_OBJECT

private slots:
    // clang-format off
    void completes_data()
    {
        QTest::addColumn<Postava>("before");
        QTest::addColumn<RunInput>("input");
        // The exact numbers the completion must take, in order; the test fails if it takes more or
        // fewer.
        QTest::addColumn<std::vector<double>>("draws");
        QTest::addColumn<FieldTexts>("written"); // the completion's fields; all others stay

        // Field 25 follows the carrying-load rule 360 + 30 × SilaBonus, so -2 gives 300. Field 4
        // is the first-level Válečník base of 10 plus OdolnostBonus 0.
        QTest::newRow("Kudůk +1/-2 worked example")
            << rolled("-2", "0", "+1", "13", "+2") << RunInput{"", "Kudůk", "Válečník", "1.úroveň"}
            << std::vector<double>{}
            << FieldTexts{{18, "6"}, {19, "-2"}, {4, "10"}, {25, "300"}, {26, "2"}, {27, "4"}, {28, "-3"},
                          {29, "3"}, {30, "-4"}, {31, "1"}, {32, "-5"}, {33, "+2"}, {34, "13"}, {35, "+2"},
                          {36, "18"}};

        // The CharismaBonus "0" is still copied to fields 33 and 35. Field 32 is absent, so this
        // row expects no change there.
        QTest::newRow("mobility 2: heavy load 0 has no bonus")
            << rolled("-2", "+2", "-3", "10", "0") << RunInput{"", "Kudůk", "Válečník", "1.úroveň"}
            << std::vector<double>{}
            << FieldTexts{{18, "2"}, {19, "-4"}, {4, "12"}, {25, "300"}, {26, "-2"}, {27, "1"}, {28, "-5"},
                          {29, "1"}, {30, "-5"}, {31, "0"}, {33, "0"}, {34, "10"}, {35, "0"}, {36, "15"}};

        QTest::newRow("mobility 3")
            << rolled("-2", "0", "-2", "10", "-1") << RunInput{"", "Kudůk", "Zloděj", "1.úroveň"}
            << std::vector<double>{}
            << FieldTexts{{18, "3"}, {19, "-4"}, {4, "6"}, {25, "300"}, {26, "-1"}, {27, "2"}, {28, "-4"},
                          {29, "1"}, {30, "-5"}, {31, "0"}, {33, "-1"}, {34, "10"}, {35, "-1"}, {36, "15"}};

        // At draw 0 the sixth-level Kouzelník span starts at 6, and OdolnostBonus -1 gives 5 in
        // field 4. CharismaBonus is empty, so fields 33 and 35 stay unwritten.
        QTest::newRow("sixth-level Kouzelník -1 at draw 0")
            << rolled("0", "-1", "+2", "13", "") << RunInput{"", "Člověk", "Kouzelník", "6.úroveň"}
            << std::vector<double>{0.0}
            << FieldTexts{{18, "13"}, {19, "+1"}, {4, "5"}, {25, "360"}, {26, "3"}, {27, "9"}, {28, "-1"},
                          {29, "6"}, {30, "-2"}, {31, "3"}, {32, "-4"}, {34, "13"}, {36, "6"}};

        // At the top draw the same span gives 41, and 41 - 1 = 40. Field 34 is Inteligence 20
        // unchanged for an Elf.
        QTest::newRow("sixth-level Kouzelník -1 at the top")
            << rolled("+3", "-1", "+5", "20", "+4") << RunInput{"", "Elf", "Kouzelník", "6.úroveň"}
            << std::vector<double>{top}
            << FieldTexts{{18, "23"}, {4, "40"}, {25, "450"}, {26, "6"}, {27, "17"}, {28, "+3"}, {29, "11"},
                          {30, "0"}, {31, "5"}, {32, "-3"}, {33, "+4"}, {34, "20"}, {35, "+4"}, {36, "25"}};

        // Field 4 is 10 + 59 + 4 = 73 at the top of rollSpan(60, 10). Field 34 is Inteligence 2
        // plus 5 for a Kroll, giving 7.
        QTest::newRow("Kroll Válečník sixth level, rollSpan(60, 10)")
            << rolled("+4", "+4", "-3", "2", "-5") << RunInput{"", "Kroll", "Válečník", "6.úroveň"}
            << std::vector<double>{top}
            << FieldTexts{{18, "16"}, {19, "+2"}, {4, "73"}, {25, "480"}, {26, "-2"}, {27, "12"}, {28, "0"},
                          {29, "8"}, {30, "-1"}, {31, "4"}, {32, "-3"}, {33, "-5"}, {34, "7"}, {35, "-5"},
                          {36, "1"}};

        // At draw 0.5, rollSpan(36, 10) gives 10 + 18 = 28, and OdolnostBonus +1 makes 29.
        // Trpaslík adds 5 to Inteligence 9, giving 14 in field 34.
        QTest::newRow("Trpaslík Hraničář sixth level, rollSpan(36, 10)")
            << rolled("+1", "+1", "-2", "9", "-2") << RunInput{"", "Trpaslík", "Hraničář", "6.úroveň"}
            << std::vector<double>{0.5}
            << FieldTexts{{18, "11"}, {19, "0"}, {4, "29"}, {25, "390"}, {26, "-1"}, {27, "8"}, {28, "-1"},
                          {29, "5"}, {30, "-3"}, {31, "2"}, {32, "-4"}, {33, "-2"}, {34, "14"}, {35, "-2"},
                          {36, "4"}};

        // At draw 0, rollSpan(36, 8) gives 8, and OdolnostBonus +2 makes 10.
        QTest::newRow("Barbar Alchymista sixth level, rollSpan(36, 8)")
            << rolled("0", "+2", "+1", "7", "-4") << RunInput{"", "Barbar", "Alchymista", "6.úroveň"}
            << std::vector<double>{0.0}
            << FieldTexts{{18, "13"}, {19, "+1"}, {4, "10"}, {25, "360"}, {26, "2"}, {27, "9"}, {28, "-1"},
                          {29, "6"}, {30, "-2"}, {31, "3"}, {32, "-4"}, {33, "-4"}, {34, "12"}, {35, "-4"},
                          {36, "3"}};

        // At the top, rollSpan(36, 6) gives 6 + 35 = 41, and OdolnostBonus 0 leaves 41.
        QTest::newRow("Hobit Zloděj sixth level, rollSpan(36, 6)")
            << rolled("-2", "0", "+4", "14", "") << RunInput{"", "Hobit", "Zloděj", "6.úroveň"}
            << std::vector<double>{top}
            << FieldTexts{{18, "10"}, {19, "0"}, {4, "41"}, {25, "300"}, {26, "5"}, {27, "7"}, {28, "-2"},
                          {29, "5"}, {30, "-3"}, {31, "2"}, {32, "-4"}, {34, "14"}, {36, "19"}};

        // A first-level Hraničář has a fixed base of 8, so OdolnostBonus -3 gives 5 without a
        // draw. SilaBonus +5 gives the top load, 510.
        QTest::newRow("first-level Hraničář")
            << rolled("+5", "-3", "0", "11", "+1") << RunInput{"", "Člověk", "Hraničář", "1.úroveň"}
            << std::vector<double>{}
            << FieldTexts{{18, "21"}, {19, "+5"}, {4, "5"}, {25, "510"}, {26, "1"}, {27, "15"}, {28, "+2"},
                          {29, "10"}, {30, "0"}, {31, "5"}, {32, "-3"}, {33, "+1"}, {34, "11"}, {35, "+1"},
                          {36, "5"}};

        // Texts outside the lists: the steps whose conversions meet an empty text are skipped.
        QTest::newRow("race outside the list")
            << rolled("", "", "", "", "") << RunInput{"", "elf", "Válečník", "6.úroveň"}
            << std::vector<double>{0.3} << FieldTexts{};

        // The race is listed but the profession is not, so nothing is drawn. Every rolled field is
        // empty, so nothing else is written either.
        QTest::newRow("profession outside the list, race listed")
            << rolled("", "", "", "", "") << RunInput{"", "Elf", "Mnich", "1.úroveň"}
            << std::vector<double>{} << FieldTexts{};

        // The level is outside the list, so field 4 is left alone and no number is drawn. The
        // other derived fields are still filled.
        QTest::newRow("level outside the list: no hit points, no draw")
            << rolled("0", "+1", "0", "10", "0") << RunInput{"", "Člověk", "Válečník", "Úroveň"}
            << std::vector<double>{}
            << FieldTexts{{18, "11"}, {19, "0"}, {25, "360"}, {26, "1"}, {27, "8"}, {28, "-1"}, {29, "5"},
                          {30, "-3"}, {31, "2"}, {32, "-4"}, {33, "0"}, {34, "10"}, {35, "0"}, {36, "5"}};

        // Only fields 34 and 36 depend on a numeric Inteligence. Every other derived field is
        // still written, including the copied Charisma bonus.
        QTest::newRow("non-numeric Inteligence skips only the searches")
            << rolled("0", "0", "0", "x", "+3") << RunInput{"", "Elf", "Válečník", "1.úroveň"}
            << std::vector<double>{}
            << FieldTexts{{18, "12"}, {19, "0"}, {4, "10"}, {25, "360"}, {26, "1"}, {27, "9"}, {28, "-1"},
                          {29, "6"}, {30, "-2"}, {31, "3"}, {32, "-4"}, {33, "+3"}, {35, "+3"}};
    }
    // clang-format on

    void completes()
    {
        QFETCH(Postava, before);
        QFETCH(RunInput, input);
        QFETCH(std::vector<double>, draws);
        QFETCH(FieldTexts, written);

        Postava p = before;
        ScriptedRandom random(draws);
        rules::completeSheet(p, input, random);
        // The draw count equals the script length: one draw for a sixth-level, listed profession,
        // and none otherwise.
        QCOMPARE(random.taken(), draws.size());
        // The expectation is the starting record with only the listed fields overwritten, so any
        // stray write to another field fails the comparison.
        Postava want = before;
        for (const auto& [number, text] : written)
            want.field(number) = text;
        COMPARE_POSTAVA(p, want);
    }

    // clang-format off
    void hitPoints_data()
    {
        QTest::addColumn<QString>("profession");
        QTest::addColumn<QString>("level");
        QTest::addColumn<std::vector<double>>("draws");
        // Every expected value below already includes that +1.
        QTest::addColumn<QString>("zivoty"); // with OdolnostBonus "+1"
        const struct {
            const char* profession;
            // first is the fixed first-level value; sixthLow and sixthHigh are the sixth-level
            // results at draw 0 and at the top draw.
            int first, sixthLow, sixthHigh;
        } rows[] = {
            {"Válečník", 11, 11, 70}, {"Hraničář", 9, 11, 46}, {"Alchymista", 8, 9, 44},
            {"Kouzelník", 7, 7, 42},  {"Zloděj", 7, 7, 42},
        };
        for (const auto& row : rows) {
            QTest::addRow("%s first level", row.profession)
                << row.profession << "1.úroveň" << std::vector<double>{} << QString::number(row.first);
            QTest::addRow("%s sixth level at 0", row.profession)
                << row.profession << "6.úroveň" << std::vector<double>{0.0} << QString::number(row.sixthLow);
            QTest::addRow("%s sixth level at the top", row.profession)
                << row.profession << "6.úroveň" << std::vector<double>{top} << QString::number(row.sixthHigh);
        }
        // A profession outside the list takes no draw and leaves Zivoty empty.
        QTest::newRow("other profession") << "Mnich" << "6.úroveň" << std::vector<double>{} << "";
    }
    // clang-format on

    void hitPoints()
    {
        QFETCH(QString, profession);
        QFETCH(QString, level);
        QFETCH(std::vector<double>, draws);
        QFETCH(QString, zivoty);
        // OdolnostBonus "+1" is the bonus that the rows' expected values assume.
        Postava p = rolled("0", "+1", "0", "10", "0");
        ScriptedRandom random(draws);
        // The race is fixed as Elf, so the rows vary only profession and level.
        rules::completeSheet(p, RunInput{"", "Elf", profession.toStdString(), level.toStdString()}, random);
        QCOMPARE(random.taken(), draws.size());
        QCOMPARE(QString::fromStdString(p.Zivoty), zivoty);
    }

    // clang-format off
    void perception_data()
    {
        QTest::addColumn<QString>("race");
        QTest::addColumn<QString>("objektyHledani");
        QTest::addColumn<QString>("mechanHledani");
        QTest::newRow("Trpaslík") << "Trpaslík" << "18" << "6";
        QTest::newRow("Člověk") << "Člověk" << "13" << "6";
        QTest::newRow("Elf") << "Elf" << "13" << "18";
        QTest::newRow("Hobit") << "Hobit" << "13" << "18";
        QTest::newRow("Kudůk") << "Kudůk" << "13" << "18";
        QTest::newRow("Kroll") << "Kroll" << "18" << "6";
        QTest::newRow("Barbar") << "Barbar" << "18" << "6";
        QTest::newRow("other") << "Gnóm" << "" << "";
    }
    // clang-format on

    void perception()
    {
        QFETCH(QString, race);
        QFETCH(QString, objektyHledani);
        QFETCH(QString, mechanHledani);
        // Inteligence 13 makes the race difference visible: 13 + 5 = 18, or 13 - 7 = 6.
        Postava p = rolled("0", "0", "0", "13", "+2");
        ScriptedRandom none;
        // Profession and level are empty, so no draw is needed, and a source with no script is
        // enough.
        rules::completeSheet(p, RunInput{"", race.toStdString(), "", ""}, none);
        QCOMPARE(QString::fromStdString(p.PostrehObjektyHledani), objektyHledani);
        QCOMPARE(QString::fromStdString(p.PostrehMechanHledani), mechanHledani);
        // The two chance fields copy CharismaBonus "+2", but only when the race is listed.
        const QString chance = objektyHledani.isEmpty() ? "" : "+2";
        QCOMPARE(QString::fromStdString(p.PostrehObjektyNahodny), chance);
        QCOMPARE(QString::fromStdString(p.PostrehMechanNahodny), chance);
    }

    // clang-format off
    void nosnost_data()
    {
        QTest::addColumn<QString>("silaBonus");
        QTest::addColumn<QString>("nosnost");
        const char* bonuses[] = {"-5", "-4", "-3", "-2", "-1", "0", "+1", "+2", "+3", "+4", "+5"};
        // From b = -5 to +5 this yields 210 through 510 in steps of 30, for example "+2" gives
        // 420.
        for (int b = -5; b <= 5; ++b)
            QTest::newRow(bonuses[b + 5]) << bonuses[b + 5] << QString::number(360 + 30 * b);
        // Only the exact bonus texts count: an unsigned "5" or a signed zero leaves Nosnost empty.
        QTest::newRow("5 without its sign") << "5" << "";
        QTest::newRow("+0") << "+0" << "";
    }
    // clang-format on

    void nosnost()
    {
        QFETCH(QString, silaBonus);
        QFETCH(QString, nosnost);
        Postava p;
        p.SilaBonus = silaBonus.toStdString();
        ScriptedRandom none;
        rules::completeSheet(p, RunInput{"", "", "", ""}, none);
        QCOMPARE(QString::fromStdString(p.Nosnost), nosnost);
    }

    // Race and level come from the input the completion is given, not from
    // the texts of the record.
    void takesRaceAndLevelFromItsInput()
    {
        // Nine zeros: eight for rolling a listed race and profession, and one for the sixth-level
        // hit points.
        ScriptedRandom random(std::vector<double>(9, 0.0));
        auto run = rules::rollPostava(RunInput{"a", "Kudůk", "Válečník", "1.úroveň"}, random);
        rules::completeSheet(run.postava, RunInput{"a", "Elf", "Válečník", "6.úroveň"}, random);
        QCOMPARE(random.taken(), 9u);
        // The record still says Kudůk, so the completion did not rewrite the race field from its
        // input.
        QCOMPARE(run.postava.Rasa, "Kudůk");
        // The Kudůk roll fixes Sila at 9, and its bonus -1 feeds the Elf mobility in the next
        // line.
        QCOMPARE(run.postava.Sila, "9");         // Kudůk Válečník at 0, bonus -1
        QCOMPARE(run.postava.Pohyblivost, "10"); // the Elf base 12 + 0 + 2 * (-1)
        // The draw is 0, so 10 + 1 = 11.
        QCOMPARE(run.postava.Zivoty, "11");      // rollSpan(60, 10) + OdolnostBonus "+1"
    }

    void secondCompletionRedrawsOnlyHitPoints()
    {
        Postava p = rolled("+1", "0", "+1", "12", "0");
        // The first completion takes 0.0 and the second takes the top draw.
        ScriptedRandom random{0.0, top};
        const RunInput input{"", "Člověk", "Zloděj", "6.úroveň"};
        rules::completeSheet(p, input, random);
        Postava again = p;
        rules::completeSheet(again, input, random);
        // 6 + 0 at draw 0, then 6 + 35 at the top.
        QCOMPARE(p.Zivoty, "6");
        QCOMPARE(again.Zivoty, "41");
        // With the hit points made equal, the records must match, so every other derived field is
        // the same on a second run.
        again.Zivoty = p.Zivoty;
        QVERIFY(again == p);
    }
};

// Expands to a main() that runs the CompletionTest slots without a GUI application.
QTEST_GUILESS_MAIN(CompletionTest)
#include "tst_completion.moc"
