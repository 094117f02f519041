// The attribute, bonus and magic-energy tables.
#include "rules/attributes.h"
#include "rules/bonuses.h"
#include "rules/vocabulary.h"
#include "tests/support/scripted_random.h"

#include <QTest>

#include <array>
#include <string>

using rules::Postava;

namespace {

// An inclusive range of attribute values: min is what draw 0 gives, max what the top draw gives.
struct Range {
    int min, max;
};

// The second, regular form of the attribute table: profession bases plus race
// modifiers, and one race column shared by the other three professions. Races
// in the order Hobit, Kudůk, Trpaslík, Elf, Člověk, Barbar, Kroll.
const std::array<const char*, 7> races{"Hobit", "Kudůk", "Trpaslík", "Elf", "Člověk", "Barbar", "Kroll"};
// Index order of the professions in AttributeRule::base and in the tests' loops.
const std::array<const char*, 5> professions{"Válečník", "Hraničář", "Kouzelník", "Alchymista", "Zloděj"};

// One attribute's expected table: where the profession's base is nonzero the range runs from base
// plus the race modifier to four above it, five values; otherwise the race's shared range is used
// whole, which can be wider, such as Charisma's {2, 16} for Člověk.
struct AttributeRule {
    std::array<int, 5> base; // by profession; 0 where the profession shares the column
    std::array<int, 7> modifier;
    std::array<Range, 7> shared;
};

// clang-format off
const std::array<AttributeRule, 5> attributeRules{{
    // Sila
    {{13, 11, 0, 0, 0}, {-5, 0 /* Kudůk, below */, 1, 0, 0, 1, 3},
     {{{3, 7}, {5, 9}, {7, 11}, {6, 10}, {6, 15}, {10, 14}, {11, 15}}}},
    // Odolnost
    {{13, 0, 0, 12, 0}, {0, 1, 3, -4, 0, 1, 3},
     {{{8, 12}, {10, 14}, {12, 16}, {6, 10}, {9, 13}, {11, 15}, {13, 17}}}},
    // Obratnost
    {{0, 0, 0, 13, 14}, {2, 1, -2, 1, 0, -1, -4},
     {{{11, 15}, {10, 14}, {7, 11}, {10, 14}, {9, 13}, {8, 12}, {5, 9}}}},
    // Inteligence
    {{0, 12, 14, 0, 0}, {-2, -2, -3, 2, 0, 0, -6},
     {{{10, 14}, {9, 13}, {8, 12}, {14, 18}, {10, 14}, {6, 10}, {2, 6}}}},
    // Charisma
    {{0, 0, 13, 0, 12}, {3, 0, -2, 2, 0, -2, -5},
     {{{8, 17}, {7, 11}, {7, 11}, {8, 17}, {2, 16}, {1, 15}, {1, 10}}}},
}};
// clang-format on

Range expectedRange(int attribute, int profession, int race)
{
    // Indices turned into names so that the exceptions below are matched by name.
    const std::string p = professions[profession], r = races[race];
    // Zloděj's Charisma is base 12 plus modifier, but for Hobit, Elf and Kroll the range keeps
    // that minimum and spans ten values: Hobit from 12 + 3 = 15 up to 24 instead of 19.
    if (attribute == 4 && p == "Zloděj") { // the span-10 exceptions
        if (r == "Hobit")
            return {15, 24};
        if (r == "Elf")
            return {14, 23};
        if (r == "Kroll")
            return {7, 16};
    }
    // Válečník has no Inteligence base, so the Elf would get the shared {14, 18}; this cell is
    // {12, 16} instead.
    if (attribute == 3 && p == "Válečník" && r == "Elf") // the cell breaks its column
        return {12, 16};
    const AttributeRule& rule = attributeRules[attribute];
    const int base = rule.base[profession];
    // A base of 0 marks a profession that reads the race's shared range.
    if (base == 0)
        return rule.shared[race];
    int modifier = rule.modifier[race];
    // Kudůk's Sila modifier depends on the profession: 13 - 4 gives 9..13 for Válečník and 11 - 3
    // gives 8..12 for Hraničář, so the 0 in the modifier array is never reached.
    if (attribute == 0 && r == "Kudůk")
        modifier = p == "Válečník" ? -4 : -3;
    return {base + modifier, base + modifier + 4};
}

// Order matches the attribute index of attributeRules and the order in which rollAttributes takes
// its draws.
std::array<std::string, 5> attributesOf(const Postava& p)
{
    return {p.Sila, p.Odolnost, p.Obratnost, p.Inteligence, p.Charisma};
}

} // namespace

// Checks attribute rolls against the tables above, the bonus table and the magic-energy columns,
// using scripted draws to reach each end of every range.
class TablesTest : public QObject {
    Q_OBJECT

private slots:
    // All 35 profession and race pairs: five zero draws give every minimum, five top draws every
    // maximum, and each roll takes exactly five draws.
    void everyAttributeCellAtBothEnds()
    {
        for (int p = 0; p < 5; ++p) {
            for (int r = 0; r < 7; ++r) {
                Postava low, high;
                // Fresh sources per pair, so a roll that took too many draws cannot shift the next
                // pair's results.
                ScriptedRandom zeros(std::vector<double>(5, 0.0));
                ScriptedRandom tops(std::vector<double>(5, ScriptedRandom::top));
                rules::rollAttributes(professions[p], races[r], low, zeros);
                rules::rollAttributes(professions[p], races[r], high, tops);
                QCOMPARE(zeros.taken(), 5u);
                QCOMPARE(tops.taken(), 5u);
                for (int a = 0; a < 5; ++a) {
                    const Range want = expectedRange(a, p, r);
                    // Names the failing cell, such as "Válečník Kroll #0".
                    const QByteArray where = QByteArray(professions[p]) + " " + races[r] + " #" + QByteArray::number(a);
                    QVERIFY2(attributesOf(low)[a] == std::to_string(want.min), where);
                    QVERIFY2(attributesOf(high)[a] == std::to_string(want.max), where);
                }
            }
        }
    }

    void attributeDrawOrder()
    {
        Postava p;
        ScriptedRandom random{0.0, 0.2, 0.4, 0.6, 0.8};
        rules::rollAttributes("Válečník", "Kroll", p, random);
        // Draw d on a range starting at min with n values gives min + floor(d * n): Sila 16 + 0,
        // Odolnost 16 + floor(0.2 * 5) = 17, Obratnost from the shared 5..9 is 5 + 2 = 7,
        // Inteligence 2 + 3 = 5, and Charisma over ten values 1 + 8 = 9.
        QCOMPARE(attributesOf(p), (std::array<std::string, 5>{"16", "17", "7", "5", "9"}));
    }

    // clang-format off
    void attributesNeedBothTexts_data()
    {
        // Near misses of a known profession and race; each pair must be refused whole.
        QTest::addColumn<QString>("profession");
        QTest::addColumn<QString>("race");
        QTest::newRow("lower-case race") << "Válečník" << "kroll";
        QTest::newRow("race without accent") << "Zloděj" << "Kuduk";
        QTest::newRow("profession with space") << "Zloděj " << "Elf";
        QTest::newRow("profession without accent") << "Valecnik" << "Elf";
        QTest::newRow("both empty") << "" << "";
        QTest::newRow("placeholders") << "<Povolání>" << "<Rasa>";
        QTest::newRow("swapped") << "Elf" << "Zloděj";
    }
    // clang-format on

    void attributesNeedBothTexts()
    {
        QFETCH(QString, profession);
        QFETCH(QString, race);
        Postava p;
        // A source with no draws: the roll must take none and leave the character equal to a
        // default one.
        ScriptedRandom none;
        rules::rollAttributes(profession.toStdString(), race.toStdString(), p, none);
        QCOMPARE(none.taken(), 0u);
        QVERIFY(p == Postava());
    }

    // clang-format off
    void bonusTable_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bonus"); // "none" for no row
        // Bonus -5 at 1, one higher every two values, 0 from 10 to 12 and +5 at 21, so the table
        // is symmetric around 11.
        const std::array<const char*, 21> bonuses{"-5", "-4", "-4", "-3", "-3", "-2", "-2", "-1", "-1", "0", "0",
                                                  "0", "+1", "+1", "+2", "+2", "+3", "+3", "+4", "+4", "+5"};
        for (int v = 1; v <= 21; ++v)
            QTest::addRow("%d", v) << QString::number(v) << bonuses[v - 1];
        // Values past the table and texts that are not the bare decimal form, even when they name
        // a value in it, such as 01, +1 or 1.0.
        for (const char* other : {"0", "22", "24", "-1", "01", "+1", " 1", "1 ", "1.0", "", "jedna"})
            QTest::addRow("'%s'", other) << other << "none";
    }
    // clang-format on

    void bonusTable()
    {
        QFETCH(QString, value);
        QFETCH(QString, bonus);
        const auto found = rules::bonusFor(value.toStdString());
        // The bonus comes back as bytes read as UTF-8; no row compares as "none".
        QCOMPARE(found ? QString::fromUtf8(found->data(), qsizetype(found->size())) : QString("none"), bonus);
    }

    void applyBonusesFillsOnlyWhatHasARow()
    {
        Postava p;
        p.Sila = "1";
        p.Odolnost = "";
        p.Obratnost = "21";
        p.Inteligence = "12";
        // 24 has no row, so the CharismaBonus set below must survive unchanged, and the empty
        // Odolnost leaves its bonus empty.
        p.Charisma = "24";
        p.CharismaBonus = "kept";
        rules::applyBonuses(p);
        QCOMPARE(p.SilaBonus, "-5");
        QCOMPARE(p.OdolnostBonus, "");
        QCOMPARE(p.ObratnostBonus, "+5");
        QCOMPARE(p.InteligenceBonus, "0");
        QCOMPARE(p.CharismaBonus, "kept");
    }

    // clang-format off
    void magicEnergy_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("profession");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("byInteligence");
        QTest::addColumn<QString>("cells"); // value:energy for every value 1..22 that has a row

        // e is the column for Hraničář at 6.úroveň with Druid first; ac is shared by Kouzelník and
        // Alchymista at 1.úroveň, though each reads a different attribute.
        const QString e = "6:18 7:18 8:19 9:19 10:19 11:19 12:20 13:20 14:22 15:22 16:23 17:23 18:24 19:24";
        const QString ac = "8:7 9:7 10:7 11:7 12:8 13:8 14:8 15:8 16:8 17:8 18:9 19:9 20:9 21:9";
        QTest::newRow("A") << "1.úroveň" << "Kouzelník" << "Mág" << true << ac;
        QTest::newRow("B") << "1.úroveň" << "Alchymista" << "Pyrofor" << false << ac;
        QTest::newRow("C") << "6.úroveň" << "Kouzelník" << "Mág" << true
                           << QString("8:19 9:19 10:23 11:23 12:26 13:26 14:28 15:28 16:30 17:30 18:33 19:33 "
                                     "20:37 21:37");
        QTest::newRow("D") << "6.úroveň" << "Alchymista" << "Pyrofor" << false
                           << QString("8:184 9:184 10:201 11:201 12:218 13:218 14:230 15:242 16:242 17:259 "
                                     "18:259 19:276 20:276");
        QTest::newRow("E") << "6.úroveň" << "Hraničář" << "Druid" << false << e;
        // An empty profession still finds column E, so that rule matches on level and first alone.
        QTest::newRow("E keyed on the pair alone") << "6.úroveň" << "" << "Druid" << false << e;
        // First-level Hraničář answers 0 for every value from 1 to 22; it is the only row holding
        // 22, which the odd-text check below relies on.
        QTest::newRow("first-level Hraničář") << "1.úroveň" << "Hraničář" << "Druid" << false
                           << QString("1:0 2:0 3:0 4:0 5:0 6:0 7:0 8:0 9:0 10:0 11:0 12:0 13:0 14:0 15:0 16:0 "
                                     "17:0 18:0 19:0 20:0 21:0 22:0");
        // With Chodec first nothing is found here; its column comes from chodecMagicEnergyFor.
        QTest::newRow("Chodec offered first is never") << "6.úroveň" << "Hraničář" << "Chodec" << false << "";
        QTest::newRow("Válečník") << "6.úroveň" << "Válečník" << "Bojovník" << false << "";
        QTest::newRow("Zloděj") << "1.úroveň" << "Zloděj" << "Lupič" << true << "";
        QTest::newRow("other level") << "Úroveň" << "Kouzelník" << "Mág" << true << "";
        // The level must match exactly: a space after the point finds no column.
        QTest::newRow("level with space") << "6. úroveň" << "Alchymista" << "Pyrofor" << false << "";
    }
    // clang-format on

    void magicEnergy()
    {
        QFETCH(QString, level);
        QFETCH(QString, profession);
        QFETCH(QString, first);
        QFETCH(bool, byInteligence);
        QFETCH(QString, cells);

        // Values without a cell are absent, and QMap::value returns an empty string for them,
        // matching the empty got when no energy is found.
        QMap<QString, QString> want;
        for (const QString& cell : cells.split(' ', Qt::SkipEmptyParts))
            want.insert(cell.section(':', 0, 0), cell.section(':', 1, 1));
        const std::string l = level.toStdString(), p = profession.toStdString(), f = first.toStdString();
        // Runs 1 to 22 so that values just outside each column, such as 7 and 22 for C, must give
        // nothing.
        for (int v = 1; v <= 22; ++v) {
            const std::string value = std::to_string(v);
            // The other attribute is set to something with a row in every column.
            const auto energy = byInteligence ? rules::magicEnergyFor(l, p, f, value, "12")
                                              : rules::magicEnergyFor(l, p, f, "12", value);
            const QString got = energy ? QString::fromUtf8(energy->data(), qsizetype(energy->size())) : QString();
            QVERIFY2(got == want.value(QString::number(v)), qPrintable(QString("value %1: %2").arg(v).arg(got)));
        }
        // Keys are canonical decimal texts only.
        for (const char* odd : {"08", "+8", " 8", "8.0", ""}) {
            // Each odd text names a value columns hold, 8, yet must find nothing unless the rule
            // answers every value.
            const auto energy =
                byInteligence ? rules::magicEnergyFor(l, p, f, odd, "12") : rules::magicEnergyFor(l, p, f, "12", odd);
            QCOMPARE(energy.has_value(), want.contains("22")); // only the keyless rule answers
        }
    }

    void chodecColumn()
    {
        const QString want = "6:15 7:15 8:16 9:16 10:16 11:16 12:17 13:17 14:18 15:18 16:19 17:19 18:20 19:20";
        QStringList got;
        // Only values with a row are listed, so the joined text also checks where the column
        // starts and ends, 6 and 19.
        for (int v = 1; v <= 22; ++v)
            if (const auto energy = rules::chodecMagicEnergyFor(std::to_string(v)))
                got << QString("%1:%2").arg(v).arg(QString::fromUtf8(energy->data(), qsizetype(energy->size())));
        QCOMPARE(got.join(' '), want);
    }
};

QTEST_GUILESS_MAIN(TablesTest)
#include "tst_tables.moc"
