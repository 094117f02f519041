// Arbitrary texts through every rule operation: no crash, and draw counts and
// field values stay within what the rules allow. Fixed seed, fixed count.
#include "rules/bonuses.h"
#include "rules/completion.h"
#include "rules/generation.h"
#include "rules/mersenne_source.h"
#include "rules/rolls.h"
#include "rules/vocabulary.h"

#include <QTest>

#include <algorithm>
#include <random>
#include <set>

using rules::Postava;
using rules::RunInput;

namespace {

// Feeds 20,000 rounds of made-up texts through every rule operation with fixed seeds, so a failure
// can be reproduced. TextMaker mixes listed words, mutated words, numbers, signed numbers,
// decimals, random bytes, rare one-megabyte strings and empty text. CountingRandom wraps a
// MersenneSource and counts draws, and the test resets the count before each operation, so the
// number of draws each rule takes can be checked against what the input allows. The helpers
// isWhole, isWholeIn and isBonusOrEmpty define the text shapes that the rules' outputs must have.
class CountingRandom final : public rules::RandomSource {
public:
    explicit CountingRandom(std::uint64_t seed) : inner_(seed) {}
    double draw() override
    {
        // The counter is only reset by the test, so each operation's draw count is measured from
        // zero.
        ++taken;
        return inner_.draw();
    }
    std::size_t taken = 0;

private:
    rules::MersenneSource inner_;
};

// Produces test texts from its own seeded engine, which is separate from the draw source, so the
// texts do not depend on how many numbers the rules consume.
class TextMaker {
public:
    explicit TextMaker(std::uint64_t seed) : engine_(seed) {}

    std::string text()
    {
        // Eight cases; case 7 and above yields empty text.
        switch (pick(8)) {
        case 0:
            return known();
        case 1:
            return mutate(known());
        case 2:
            // Produces whole numbers from -20 to 39.
            return std::to_string(int(pick(60)) - 20);
        case 3:
            return bytes(pick(12));
        case 4:
            return std::string(pick(2) ? "+" : "-") + std::to_string(pick(30));
        case 5:
            // One time in 200 this is a 1,048,576-character string of a single digit; otherwise up
            // to 299 random bytes.
            return pick(200) == 0 ? std::string(1 << 20, char('0' + pick(10))) : bytes(pick(300));
        case 6:
            // Uses both decimal separators, so neither "12,5" nor "12.5" is taken for a whole
            // number.
            return std::to_string(pick(30)) + (pick(2) ? "," : ".") + std::to_string(pick(100));
        default:
            return {};
        }
    }

    // Uniform over 0 to n-1. n must be at least 1, which is why callers guard against empty sizes.
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine_); }

private:
    std::string known()
    {
        // Built once, on first use. The list holds placeholders, sub-profession and bonus-like
        // words, plus every listed race, profession and level.
        static const std::vector<std::string> words = [] {
            std::vector<std::string> all{"<Jméno>", "<Rasa>", "<Povolání>", "Úroveň", "Druid", "Chodec",
                                         "Mág",     "+1",     "-5",         "0",      "21",    "22"};
            for (auto list : {rules::raceNames(), rules::professionNames(), rules::levelNames()})
                for (auto name : list)
                    all.emplace_back(name);
            return all;
        }();
        return words[pick(words.size())];
    }

    std::string mutate(std::string s)
    {
        // An empty string has no index to pick, so position 0 is used, and only insertion or the
        // trailing space can change it.
        const std::size_t at = s.empty() ? 0 : pick(s.size());
        switch (pick(4)) {
        case 0:
            s.insert(s.begin() + std::ptrdiff_t(at), char(pick(256)));
            break;
        case 1:
            if (!s.empty())
                s.erase(at, 1); // may cut a UTF-8 sequence in half
            break;
        case 2:
            if (!s.empty())
                s[at] = char(pick(256));
            break;
        default:
            s += ' ';
        }
        return s;
    }

    // Every byte value can occur, including NUL and partial UTF-8.
    std::string bytes(std::size_t n)
    {
        std::string s(n, '\0');
        for (char& c : s)
            c = char(pick(256));
        return s;
    }

    std::mt19937_64 engine_;
};

// The eleven bonus texts: signed for nonzero values, with a bare "0".
const std::set<std::string> bonusTexts{"-5", "-4", "-3", "-2", "-1", "0", "+1", "+2", "+3", "+4", "+5"};

// Plain decimal text: "0", or an optional "-" and digits without a leading zero.
bool isWhole(std::string_view s)
{
    // Bare "0" is accepted first, because the leading-zero check below would reject it. As a
    // result "-0" and "007" both fail.
    if (s == "0")
        return true;
    if (s.starts_with('-'))
        s.remove_prefix(1);
    return !s.empty() && s.front() != '0' && s.find_first_not_of("0123456789") == std::string_view::npos;
}
bool isWholeIn(const std::string& s, int low, int high)
{
    // The length limit allows at most four characters, such as "-999" or "9999", so std::stoi
    // cannot overflow on the 1 MiB digit strings.
    return isWhole(s) && s.size() < 5 && std::stoi(s) >= low && std::stoi(s) <= high;
}
bool isBonusOrEmpty(const std::string& s)
{
    return s.empty() || bonusTexts.count(s);
}

// An exact match, the same test the rules' lists apply.
bool named(std::string_view text, std::span<const std::string_view> list)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

} // namespace

class RandomInputTest : public QObject {
    Q_OBJECT

private slots:
    void everyOperationStaysWithinTheRules()
    {
        TextMaker make(1234567);
        CountingRandom random(7654321);
        // Both seeds and the round count are fixed, so every run sees the same inputs.
        const int rounds = 20000;
        for (int round = 0; round < rounds; ++round) {
            const RunInput input{make.text(), make.text(), make.text(), make.text()};
            oneRound(input, make, random);
            // Stops after the first failing round and prints its raw input bytes, since later
            // rounds would add only noise.
            if (QTest::currentTestFailed()) {
                qWarning() << "in round" << round << "of input" << QByteArray::fromStdString(input.name)
                           << QByteArray::fromStdString(input.race) << QByteArray::fromStdString(input.profession)
                           << QByteArray::fromStdString(input.level);
                return;
            }
        }
    }

private:
    // Every operation once on `input` and on texts `make` makes up.
    static void oneRound(const RunInput& input, TextMaker& make, CountingRandom& random)
    {
        const bool race = named(input.race, rules::raceNames());
        const bool profession = named(input.profession, rules::professionNames());

        random.taken = 0;
        auto run = rules::rollPostava(input, random);
        // Money is always drawn. A listed race adds height and weight, and a listed race with a
        // listed profession adds the five abilities: 1, 3 or 8 draws.
        QCOMPARE(random.taken, std::size_t(1 + (race ? 2 : 0) + (race && profession ? 5 : 0)));
        const Postava& p = run.postava;
        QVERIFY(p.Jmeno == input.name && p.Rasa == input.race && p.Povolani == input.profession);
        // Any level other than the first-level text, whether the sixth level or garbage, gives
        // "IIIIII".
        QVERIFY(p.Uroven == (input.level == rules::firstLevel ? "I" : "IIIIII"));
        QVERIFY(isWholeIn(p.Penize, 70, 99));
        QVERIFY(race ? (p.Velikost.size() == 1 && isWholeIn(p.Vyska, 70, 239) && isWholeIn(p.Vaha, 40, 199))
                     : (p.Velikost.empty() && p.Vyska.empty() && p.Vaha.empty()));
        // Abilities from 1 to 24 appear only when both race and profession are listed; otherwise
        // they stay empty.
        for (const std::string* a : {&p.Sila, &p.Odolnost, &p.Obratnost, &p.Inteligence, &p.Charisma})
            QVERIFY(race && profession ? isWholeIn(*a, 1, 24) : a->empty());
        for (const std::string* b :
             {&p.SilaBonus, &p.OdolnostBonus, &p.ObratnostBonus, &p.InteligenceBonus, &p.CharismaBonus})
            QVERIFY(isBonusOrEmpty(*b));
        // Magic energy, when present, must be a whole number from 0 to 276.
        QVERIFY(p.Magenergie.empty() || isWholeIn(p.Magenergie, 0, 276));
        QVERIFY(run.pair.has_value() == profession);

        // The caption is arbitrary, so the pick must cope with any text.
        rules::chooseSubpovolani(run.postava, make.text(), input);

        // Completion with boxes changed in between, half of the time.
        const RunInput later = make.pick(2) ? input : RunInput{"", make.text(), make.text(), make.text()};
        random.taken = 0;
        rules::completeSheet(run.postava, later, random);
        // One draw for the sixth level with a listed profession, none otherwise, whatever the
        // race.
        QCOMPARE(random.taken,
                 std::size_t(later.level == rules::sixthLevel && named(later.profession, rules::professionNames())));
        // The value fields must hold whole numbers from -20 to 100, and their bonus fields must
        // hold bonus texts.
        for (int n : {4, 18, 26, 27, 29, 31, 34, 36})
            QVERIFY(p.field(n).empty() || isWholeIn(p.field(n), -20, 100));
        for (int n : {19, 28, 30, 32, 33, 35})
            QVERIFY(isBonusOrEmpty(p.field(n)));
        // 360 ± 150, the load range for bonuses -5 through +5.
        QVERIFY(p.Nosnost.empty() || isWholeIn(p.Nosnost, 210, 510));

        // Completion of a record made of arbitrary texts: a bonus follows its
        // value where the value has one, and is left as it was where not.
        Postava junk;
        // Every field, including field 13, gets made-up text.
        for (int n = 1; n <= Postava::fieldCount; ++n)
            junk.field(n) = make.text();
        const Postava before = junk;
        random.taken = 0;
        rules::completeSheet(junk, input, random);
        // At most one draw, since only the hit points can take one.
        QVERIFY(random.taken <= 1);
        for (const auto& [value, bonus] : {std::pair{18, 19}, {27, 28}, {29, 30}, {31, 32}}) {
            // Where the value field has a bonus, the bonus field must hold exactly that text;
            // otherwise it keeps its old content.
            const auto expected = rules::bonusFor(junk.field(value));
            QCOMPARE(QString::fromStdString(junk.field(bonus)),
                     QString::fromStdString(expected ? std::string(*expected) : before.field(bonus)));
        }

        const std::string value = make.text();
        const auto bonus = rules::bonusFor(value);
        // bonusFor must be defined for exactly the whole numbers 1 through 21.
        QCOMPARE(bonus.has_value(), isWholeIn(value, 1, 21));
        QVERIFY(!bonus || bonusTexts.count(std::string(*bonus)));

        const auto energy = rules::magicEnergyFor(make.text(), make.text(), make.text(), value, make.text());
        QVERIFY(!energy || isWholeIn(std::string(*energy), 0, 276));

        random.taken = 0;
        // Two times in three the text is the value above, so numeric input is common, yet exactly
        // one number is drawn either way.
        const auto hitPoints = rules::monsterHitPoints(make.pick(3) ? value : make.text(), random);
        QCOMPARE(random.taken, 1u);
        QVERIFY(!hitPoints || isWhole(*hitPoints));
    }
};

QTEST_GUILESS_MAIN(RandomInputTest)
#include "tst_random_input.moc"
