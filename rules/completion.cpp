#include "rules/completion.h"

#include "rules/bonuses.h"
#include "rules/lookup.h"
#include "rules/number_text.h"
#include "rules/vocabulary.h"

#include <array>
#include <optional>

namespace rules {

namespace {

struct MobilityRow {
    std::string_view key;
    int base;
};

constexpr std::array<MobilityRow, 7> mobilityBase{{
    {"Kudůk", 9},
    {"Elf", 12},
    {"Hobit", 10},
    {"Člověk", 11},
    {"Barbar", 12},
    {"Kroll", 11},
    {"Trpaslík", 11},
}};

// First level: Int(firstBase + b). Sixth level: rollSpan(span, base) + b.
struct HitPointRow {
    std::string_view key;
    int firstBase, sixthSpan, sixthBase;
};

constexpr std::array<HitPointRow, 5> hitPointTable{{
    {"Válečník", 10, 60, 10},
    {"Hraničář", 8, 36, 10},
    {"Alchymista", 7, 36, 8},
    {"Kouzelník", 6, 36, 6},
    {"Zloděj", 6, 36, 6},
}};

struct NosnostRow {
    std::string_view key, nosnost;
};

constexpr std::array<NosnostRow, 11> nosnostTable{{
    {"-5", "210"},
    {"-4", "240"},
    {"-3", "270"},
    {"-2", "300"},
    {"-1", "330"},
    {"0", "360"},
    {"+1", "390"},
    {"+2", "420"},
    {"+3", "450"},
    {"+4", "480"},
    {"+5", "510"},
}};

enum class Search { Same, PlusFive, Half };

struct PerceptionRow {
    std::string_view key;
    Search objekty, mechan;
};

// The chance-notice columns copy CharismaBonus for every listed race.
constexpr std::array<PerceptionRow, 7> perceptionTable{{
    {"Trpaslík", Search::PlusFive, Search::Half},
    {"Člověk", Search::Same, Search::Half},
    {"Elf", Search::Same, Search::PlusFive},
    {"Hobit", Search::Same, Search::PlusFive},
    {"Kudůk", Search::Same, Search::PlusFive},
    {"Kroll", Search::PlusFive, Search::Half},
    {"Barbar", Search::PlusFive, Search::Half},
}};

double searchValue(Search search, double i)
{
    switch (search) {
    case Search::Same:
        return intOf(i);
    case Search::PlusFive:
        return intOf(i + 5);
    case Search::Half:
        return intOf(i / 2);
    }
    return i;
}

void setBonusOf(std::string& target, const std::string& value)
{
    if (const auto bonus = bonusFor(value))
        target = *bonus;
}

} // namespace

void completeSheet(Postava& postava, const RunInput& input, RandomSource& random)
{
    // Pohyblivost: the race's base, the Obratnost bonus and twice the Síla bonus.
    if (const MobilityRow* row = findRow(std::span<const MobilityRow>(mobilityBase), input.race)) {
        const auto obratnost = parseNumber(postava.ObratnostBonus);
        const auto sila = parseNumber(postava.SilaBonus);
        if (obratnost && sila)
            postava.Pohyblivost = wholeText(intOf((row->base + *obratnost) + 2 * *sila));
    }

    // Its bonus.
    setBonusOf(postava.PohyblivostBonus, postava.Pohyblivost);

    // Životy by profession and level, plus the Odolnost bonus; the draw comes
    // before OdolnostBonus is read.
    if (const HitPointRow* row = findRow(std::span<const HitPointRow>(hitPointTable), input.profession)) {
        if (input.level == sixthLevel) {
            const int rolled = rollSpan(random, row->sixthSpan, row->sixthBase);
            if (const auto b = parseNumber(postava.OdolnostBonus))
                postava.Zivoty = wholeText(intOf(rolled + *b));
        } else if (input.level == firstLevel) {
            if (const auto b = parseNumber(postava.OdolnostBonus))
                postava.Zivoty = wholeText(intOf(row->firstBase + *b));
        }
    }

    // Nosnost from the Síla bonus.
    if (const auto nosnost = lookup(std::span<const NosnostRow>(nosnostTable), postava.SilaBonus, &NosnostRow::nosnost))
        postava.Nosnost = *nosnost;

    // OČ: one more than the Obratnost bonus.
    if (const auto obratnost = parseNumber(postava.ObratnostBonus))
        postava.OC = wholeText(intOf(1 + *obratnost));

    // Pohyblivost under a light, medium and heavy load; divided first, then multiplied.
    if (const auto p = parseNumber(postava.Pohyblivost)) {
        postava.PohyblivostMirne = wholeText(intOf(*p / 4 * 3));
        postava.PohyblivostStredni = wholeText(intOf(*p / 2));
        postava.PohyblivostVelke = wholeText(intOf(*p / 4));
    }

    // Postřeh: chance notice is the Charisma bonus; searching follows Inteligence by race.
    if (const PerceptionRow* row = findRow(std::span<const PerceptionRow>(perceptionTable), input.race)) {
        const auto i = parseNumber(postava.Inteligence);
        postava.PostrehObjektyNahodny = postava.CharismaBonus;
        if (i)
            postava.PostrehObjektyHledani = wholeText(searchValue(row->objekty, *i));
        postava.PostrehMechanNahodny = postava.CharismaBonus;
        if (i)
            postava.PostrehMechanHledani = wholeText(searchValue(row->mechan, *i));
    }

    // The bonuses of the three loaded Pohyblivost values.
    setBonusOf(postava.PohyblivostMirneBonus, postava.PohyblivostMirne);
    setBonusOf(postava.PohyblivostStredniBonus, postava.PohyblivostStredni);
    setBonusOf(postava.PohyblivostVelkeBonus, postava.PohyblivostVelke);
}

} // namespace rules
