// rollSpan, the dice and the monster hit points.
#include "rules/mersenne_source.h"
#include "rules/number_text.h"
#include "rules/random_source.h"
#include "rules/rolls.h"
#include "tests/support/scripted_random.h"

#include <QTest>

#include <charconv>
#include <vector>

namespace {

// The scripted source's highest draw; every roll in these tests lands on the top end of its range
// at it, such as base + span - 1 in rollSpan.
constexpr double top = ScriptedRandom::top;

// Chi-square critical values at p = 0.001 for k - 1 degrees of freedom.
double chiSquareLimit(int degrees)
{
    // Wilson-Hilferty approximation; close enough for a fixed-seed check.
    const double z = 3.0902;
    // degrees is span - 1, so it runs from 4 to 99 for the rows below, and 9k is never zero.
    const double k = degrees;
    // The limit is k * (1 - 2/(9k) + z * sqrt(2/(9k)))^3 with z the normal quantile for p = 0.001;
    // for span 5, k = 4 gives t ≈ 1.673 and a limit of about 18.7.
    const double t = 1.0 - 2.0 / (9.0 * k) + z * std::sqrt(2.0 / (9.0 * k));
    return k * t * t * t;
}

} // namespace

// Checks the dice rules against a scripted source whose draws are set per case, and uniformity
// against a seeded Mersenne source; taken() pins how many draws each rule consumes.
class RollsTest : public QObject {
    Q_OBJECT

private slots:
    // Each row is a span of values starting at base; with one value, draw 0.5 gives 7 + floor(0.5
    // * 1) = 7, the same as both ends.
    void rollSpanEnds_data()
    {
        QTest::addColumn<int>("span");
        QTest::addColumn<int>("base");
        QTest::newRow("money") << 30 << 70;
        QTest::newRow("Kroll weight") << 100 << 100;
        QTest::newRow("sixth-level Válečník") << 60 << 10;
        QTest::newRow("attribute") << 5 << 16;
        QTest::newRow("one value") << 1 << 7;
        QTest::newRow("negative base") << 6 << -3;
    }

    void rollSpanEnds()
    {
        QFETCH(int, span);
        QFETCH(int, base);
        // Draws 0, top and 0.5 give the first value, the last, and base + floor(span * 0.5): 70,
        // 99 and 85 for money, and 16, 20 and 18 for the attribute row, since 5 / 2 is 2.
        ScriptedRandom random{0.0, top, 0.5};
        QCOMPARE(rules::rollSpan(random, span, base), base);
        QCOMPARE(rules::rollSpan(random, span, base), base + span - 1);
        QCOMPARE(rules::rollSpan(random, span, base), base + span / 2);
        // Each call takes exactly one draw, whatever the span.
        QCOMPARE(random.taken(), 3u);
    }

    void rollSpanSurvivesABrokenSource()
    {
        // Draws outside [0, 1) and NaN: 1.0 is held to the last value, -0.5 and NaN to the first,
        // and a zero span returns base.
        ScriptedRandom random{1.0, -0.5, std::numeric_limits<double>::quiet_NaN(), 7.0};
        QCOMPARE(rules::rollSpan(random, 30, 70), 99);
        QCOMPARE(rules::rollSpan(random, 30, 70), 70);
        QCOMPARE(rules::rollSpan(random, 30, 70), 70);
        QCOMPARE(rules::rollSpan(random, 0, 5), 5); // still one draw
        QCOMPARE(random.taken(), 4u);
    }

    // Spans from 5 to 100, each run as its own row with its own seed.
    void rollSpanIsUniform_data()
    {
        QTest::addColumn<int>("span");
        for (int span : {5, 6, 10, 15, 20, 30, 36, 60, 100})
            QTest::addRow("span %d", span) << span;
    }

    void rollSpanIsUniform()
    {
        QFETCH(int, span);
        // The seed shifts with the span, so each row is reproducible yet draws a different
        // sequence.
        rules::MersenneSource random(20261212u + static_cast<unsigned>(span));
        // 2000 expected hits per value; the loop takes span * 2000 draws, 200000 for span 100.
        const int perValue = 2000;
        std::vector<int> counts(static_cast<std::size_t>(span), 0);
        for (int i = 0; i < span * perValue; ++i) {
            const int value = rules::rollSpan(random, span, 3);
            // Every result must lie in [3, 3 + span) before it indexes counts, so a stray value
            // fails here instead of writing past the vector.
            QVERIFY(value >= 3 && value < 3 + span);
            ++counts[static_cast<std::size_t>(value - 3)];
        }
        // Pearson's statistic: the sum over values of (count - 2000)^2 / 2000, against the limit
        // for span - 1 degrees of freedom.
        double chi = 0;
        for (int count : counts)
            chi += double(count - perValue) * (count - perValue) / perValue;
        // On failure the message carries the statistic itself.
        QVERIFY2(chi < chiSquareLimit(span - 1), qPrintable(QString::number(chi)));
    }

    // rollDie takes sides before the source, the reverse of rollSpan, and yields floor(draw *
    // sides) + 1: 0.5 on six sides gives 3 + 1 = 4, and 0.95 on ten gives 9 + 1 = 10.
    void rollDie_data()
    {
        QTest::addColumn<int>("sides");
        QTest::addColumn<double>("draw");
        QTest::addColumn<int>("result");
        QTest::newRow("6 at 0") << 6 << 0.0 << 1;
        QTest::newRow("6 at top") << 6 << top << 6;
        QTest::newRow("6 at 0.5") << 6 << 0.5 << 4;
        QTest::newRow("10 at 0") << 10 << 0.0 << 1;
        QTest::newRow("10 at top") << 10 << top << 10;
        QTest::newRow("10 at 0.95") << 10 << 0.95 << 10;
    }

    void rollDie()
    {
        QFETCH(int, sides);
        QFETCH(double, draw);
        QFETCH(int, result);
        ScriptedRandom random{draw};
        QCOMPARE(rules::rollDie(sides, random), result);
        QCOMPARE(random.taken(), 1u);
    }

    // Hit points are floor(v + draw * 9 * v) for vitality v, from v at draw 0 to just under 10v at
    // top: 3 at top gives 29, 2,5 gives floor(24.99...) = 24, and " 3" at 0.1 gives floor(5.7) =
    // 5. Comma or point, a plus sign, leading zeros and surrounding whitespace are accepted.
    void monsterHitPoints_data()
    {
        QTest::addColumn<QString>("vitality");
        QTest::addColumn<double>("draw");
        QTest::addColumn<QString>("result"); // "none" for no result

        QTest::newRow("3 at 0") << "3" << 0.0 << "3";
        QTest::newRow("3 at top") << "3" << top << "29";
        QTest::newRow("1 at top") << "1" << top << "9";
        // A zero vitality still gives a result, 0, at any draw.
        QTest::newRow("0") << "0" << 0.7 << "0";
        QTest::newRow("Czech 2,5 at 0") << "2,5" << 0.0 << "2";
        QTest::newRow("Czech 2,5 at top") << "2,5" << top << "24";
        QTest::newRow("2.5 at top") << "2.5" << top << "24";
        QTest::newRow("plus sign") << "+4" << 0.0 << "4";
        QTest::newRow("negative") << "-3" << 0.0 << "none";
        QTest::newRow("negative fraction") << "-0,5" << 0.0 << "none";
        // Negative zero counts as zero, not as a negative vitality.
        QTest::newRow("negative zero is 0") << "-0" << 0.5 << "0";
        QTest::newRow("leading zeros") << "007" << 0.0 << "7";
        QTest::newRow("placeholder") << "<Životaschopnost>" << 0.1 << "none";
        QTest::newRow("empty") << "" << 0.1 << "none";
        QTest::newRow("letters") << "tři" << 0.1 << "none";
        QTest::newRow("leading space") << " 3" << 0.1 << "5";
        QTest::newRow("trailing space") << "3 " << 0.1 << "5";
        QTest::newRow("spaces a phone adds") << "  7 " << 0.0 << "7";
        QTest::newRow("tab and line end") << "\t2,5\n" << top << "24";
        QTest::newRow("space inside") << "2, 5" << 0.1 << "none";
        QTest::newRow("spaces alone") << "   " << 0.1 << "none";
        QTest::newRow("exponent") << "1e3" << 0.1 << "none";
        QTest::newRow("hex") << "0x10" << 0.1 << "none";
        QTest::newRow("inf") << "inf" << 0.1 << "none";
        QTest::newRow("nan") << "nan" << 0.1 << "none";
        QTest::newRow("bare separator") << "3." << 0.1 << "none";
        QTest::newRow("no integer part") << ",5" << 0.1 << "none";
        QTest::newRow("two separators") << "1,2,3" << 0.1 << "none";
        QTest::newRow("two signs") << "--3" << 0.1 << "none";
        QTest::newRow("sign alone") << "-" << 0.1 << "none";
        // Four hundred nines overflow a double, and the text is refused.
        QTest::newRow("too large for a double") << QString(400, '9') << 0.1 << "none";
        // Below 10 * v <= 2^53 every result is a whole number a double holds; by hand,
        // r * 9 rounds to 9 - 2^-49, times v is 8106479329266889.4, rounded ...889, plus v.
        QTest::newRow("largest at top") << "900719925474099" << top << "9007199254740988";
        // 900719925474099 is the largest accepted whole vitality: ten times it stays below 2^53 =
        // 9007199254740992, while ten times the next integer goes past it.
        QTest::newRow("largest at 0") << "900719925474099" << 0.0 << "900719925474099";
        QTest::newRow("largest with a fraction") << "900719925474099,2" << top << "none";
        QTest::newRow("one above the largest") << "900719925474100" << 0.0 << "none";
        QTest::newRow("far above") << "99999999999999999999" << 0.0 << "none";
    }

    void monsterHitPoints()
    {
        QFETCH(QString, vitality);
        QFETCH(double, draw);
        QFETCH(QString, result);
        ScriptedRandom random{draw};
        // The vitality goes in as UTF-8 bytes, so the Czech placeholder and tři reach the parser
        // as multibyte text.
        const auto hitPoints = rules::monsterHitPoints(vitality.toStdString(), random);
        QCOMPARE(random.taken(), 1u); // the draw comes first, whatever the text
        // An empty result compares as "none", a present one as its text.
        QCOMPARE(hitPoints ? QString::fromStdString(*hitPoints) : QString("none"), result);
    }

    // Fractions and long numbers are read correctly rounded, whatever the
    // locale, the way a standard library reads "1.5e0" with its classic one.
    void parseNumber_data()
    {
        // same is the value written with a point, which std::from_chars reads below; the parsed
        // double must equal it bit for bit.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("same"); // C text of the same double; "none" for no number

        QTest::newRow("tenth") << "0,1"
                               << "0.1";
        QTest::newRow("tenth with a point") << "0.1"
                                            << "0.1";
        QTest::newRow("rounds to nearest") << "0.30000000000000004"
                                           << "0.30000000000000004";
        // 9007199254740993 is 2^53 + 1, halfway between two doubles, so it rounds to the even
        // 2^53; any further digit, as in the next row, tips it up to 2^53 + 2.
        QTest::newRow("halfway rounds to even") << "9007199254740993"
                                                << "9007199254740992";
        QTest::newRow("above halfway") << "9007199254740993,0000000001"
                                       << "9007199254740994";
        QTest::newRow("negative fraction") << "-2,75"
                                           << "-2.75";
        QTest::newRow("long whole number") << "123456789012345678901234567890"
                                           << "1.2345678901234568e29";
        QTest::newRow("largest double")
            << "1797693134862315708145274237317043567980705675258449965989174768031572607800"
               "2853876058955863276687817154045895351438246423432132688946418276846754670353"
               "7516986049910576551282076245490090389328944075868508455133942304583236903222"
               "9481658085593321233482747978262041447231687381771809192998812504040261841248"
               "58368"
            << "1.7976931348623157e308";
        // Ten digits past the separator beyond 300 zeros still read exactly as the denormal
        // 1e-311.
        QTest::newRow("denormal") << "0," + QString(310, '0') + "1"
                                  << "1e-311";
        // 1e-331 lies below the smallest denormal, about 4.9e-324, and reads as 0 instead of being
        // refused; only overflow, in the next row, is refused.
        QTest::newRow("below every denormal") << "0," + QString(330, '0') + "1"
                                              << "0";
        // 309 nines exceed the largest double, about 1.8e308.
        QTest::newRow("beyond the largest") << QString(309, '9') << "none";
        QTest::newRow("exponent") << "1,5e3"
                                  << "none";
        QTest::newRow("space inside") << "1, 5"
                                      << "none";
    }

    void parseNumber()
    {
        QFETCH(QString, text);
        QFETCH(QString, same);
        const auto parsed = rules::parseNumber(text.toStdString());
        if (same == QLatin1String("none")) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        const QByteArray expected = same.toLatin1();
        // from_chars reads the expected text in the classic format whatever the locale; value
        // starts at -1, which no row expects.
        double value = -1;
        std::from_chars(expected.constBegin(), expected.constEnd(), value);
        // Exactly: QCOMPARE would forgive the last bits.
        QVERIFY2(*parsed == value, qPrintable(QString::number(*parsed, 'g', 17)));
    }

    // Each refusal names what is wrong with the vitality.
    void vitalityRefusal_data()
    {
        // Each reason is only the start of the refusal, matched with startsWith, so the too-large
        // one may go on past its limit; the text is quoted as given, spaces included.
        QTest::addColumn<QString>("vitality");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no number") << "tři"
                                   << "Životaschopnost „tři“ není číslo (například 3, 2,5 nebo 2.5).";
        QTest::newRow("negative") << " -1 "
                                  << "Životaschopnost „ -1 “ je záporná";
        QTest::newRow("too large")
            << "900719925474100"
            << "Životaschopnost „900719925474100“ je příliš velká: nejvýše 900 719 925 474 099, ";
    }

    void vitalityRefusal()
    {
        QFETCH(QString, vitality);
        QFETCH(QString, reason);
        const std::string text = vitality.toStdString();
        // The refusal is asked for only after readVitality has refused the same text.
        QVERIFY(!rules::readVitality(text));
        const QString refusal = QString::fromStdString(rules::vitalityRefusal(text, text));
        QVERIFY2(refusal.startsWith(reason), qPrintable(refusal));
    }
};

QTEST_GUILESS_MAIN(RollsTest)
#include "tst_rolls.moc"
