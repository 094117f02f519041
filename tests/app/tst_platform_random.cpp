// The desktop's unseeded source, as every player who gives no seed meets it:
// each draw within 0 <= r < 1, every value of a span reached, and a new
// sequence for every source. The rolls clamp what they get, so only the
// draws themselves show a source that returns 0, or 1 and more.
#include "app/platform_random.h"

#include <QTest>

#include <cmath>
#include <vector>

class PlatformRandomTest : public QObject {
    Q_OBJECT

private slots:
    void drawsCoverTheWholeRange();
    void everySourceStartsElsewhere();
};

void PlatformRandomTest::drawsCoverTheWholeRange()
{
    // A span of 100 missed by 4000 fair draws: at most 100 * 0.99^4000 < 1e-15.
    constexpr int span = 100;
    constexpr int draws = 4000;
    app::PlatformRandom random;
    std::vector<int> seen(span, 0);
    for (int i = 0; i < draws; ++i) {
        const double r = random.draw();
        if (!(r >= 0.0 && r < 1.0))
            QFAIL(qPrintable(QStringLiteral("draw %1 is %2, outside 0 <= r < 1").arg(i).arg(r, 0, 'g', 17)));
        ++seen[static_cast<std::size_t>(std::floor(r * span))];
    }
    for (int value = 0; value < span; ++value)
        QVERIFY2(seen[static_cast<std::size_t>(value)] > 0, qPrintable(QStringLiteral("%1 never drawn").arg(value)));
}

void PlatformRandomTest::everySourceStartsElsewhere()
{
    // Three equal first draws of 53 bits each by chance: 2^-159.
    app::PlatformRandom one;
    app::PlatformRandom two;
    std::vector<double> first;
    std::vector<double> second;
    for (int i = 0; i < 3; ++i) {
        first.push_back(one.draw());
        second.push_back(two.draw());
    }
    QVERIFY(first != second);
}

QTEST_APPLESS_MAIN(PlatformRandomTest)
#include "tst_platform_random.moc"
