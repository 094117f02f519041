/*
 * Maps attribute texts to bonus texts and picks a magic-energy cell for a level and profession,
 * all from constant tables. bonusFor and magicCell find rows by exact key text through findRow,
 * and applyBonuses runs bonusFor over the five attribute and bonus pairs of a Postava.
 * magicEnergyFor walks magicRules in order and returns from the first rule whose level, profession
 * and first sub-profession match, reading that rule's column at the Inteligence or Obratnost
 * value. Every result views static text, so it outlives the call.
 */
#include "rules/bonuses.h"

#include "rules/lookup.h"
#include "rules/vocabulary.h"

#include <array>

namespace rules {

namespace {

// The key is the attribute exactly as the record holds it, so "07" or " 7" finds no row and gets
// no bonus.
struct BonusRow {
    std::string_view key, bonus;
};

// clang-format off
constexpr std::array<BonusRow, 21> bonusTable{{
    {"1", "-5"},
    {"2", "-4"},
    {"3", "-4"},
    {"4", "-3"},
    {"5", "-3"},
    {"6", "-2"},
    {"7", "-2"},
    {"8", "-1"},
    {"9", "-1"},
    {"10", "0"},
    {"11", "0"},
    {"12", "0"},
    {"13", "+1"},
    {"14", "+1"},
    {"15", "+2"},
    {"16", "+2"},
    {"17", "+3"},
    {"18", "+3"},
    {"19", "+4"},
    {"20", "+4"},
    {"21", "+5"},
}};
// clang-format on

// Columns A-E, plus the Chodec column; an empty cell is a dash (no row).
struct MagicRow {
    std::string_view key, a, b, c, d, e, chodec;
};

// Only values 6 to 21 have rows, so an attribute of 5 gives no magic energy in any column.
constexpr std::array<MagicRow, 16> magicTable{{
    // value  A    B    C     D      E     Chodec
    {"6", "", "", "", "", "18", "15"},
    {"7", "", "", "", "", "18", "15"},
    {"8", "7", "7", "19", "184", "19", "16"},
    {"9", "7", "7", "19", "184", "19", "16"},
    {"10", "7", "7", "23", "201", "19", "16"},
    {"11", "7", "7", "23", "201", "19", "16"},
    {"12", "8", "8", "26", "218", "20", "17"},
    {"13", "8", "8", "26", "218", "20", "17"},
    {"14", "8", "8", "28", "230", "22", "18"},
    {"15", "8", "8", "28", "242", "22", "18"},
    {"16", "8", "8", "30", "242", "23", "19"},
    {"17", "8", "8", "30", "259", "23", "19"},
    {"18", "9", "9", "33", "259", "24", "20"},
    {"19", "9", "9", "33", "276", "24", "20"},
    {"20", "9", "9", "37", "276", "", ""},
    {"21", "9", "9", "37", "", "", ""},
}};

using MagicColumn = std::string_view MagicRow::*;

// Gives nothing both when the value has no row and when its cell is empty: column E gives "24" for
// "19" but nothing for "20".
std::optional<std::string_view> magicCell(MagicColumn column, std::string_view value)
{
    const MagicRow* row = findRow(std::span<const MagicRow>(magicTable), value);
    if (!row || (row->*column).empty())
        return std::nullopt;
    return row->*column;
}

// Which attribute the rule's column is read at; None yields a fixed "0" and reads no column.
enum class Key { Inteligence, Obratnost, None };

struct MagicRule {
    std::string_view level, profession, firstSubpovolani; // empty: not compared
    Key key;
    // Null only in the Key::None rule, where the switch returns before any cell is read.
    MagicColumn column;
};

// At most one rule holds for any level and profession.
constexpr std::array<MagicRule, 6> magicRules{{
    {firstLevel, "Hraničář", "", Key::None, nullptr},
    {firstLevel, "Kouzelník", "", Key::Inteligence, &MagicRow::a},
    {firstLevel, "Alchymista", "", Key::Obratnost, &MagicRow::b},
    {sixthLevel, "Kouzelník", "", Key::Inteligence, &MagicRow::c},
    {sixthLevel, "Alchymista", "", Key::Obratnost, &MagicRow::d},
    {sixthLevel, "", "Druid", Key::Obratnost, &MagicRow::e},
}};

} // namespace

std::optional<std::string_view> bonusFor(std::string_view value)
{
    if (const BonusRow* row = findRow(std::span<const BonusRow>(bonusTable), value))
        return row->bonus;
    return std::nullopt;
}

void applyBonuses(Postava& postava)
{
    // Each attribute is paired with its own bonus field in the same record, so the loop below
    // writes nothing else.
    const std::array<std::pair<const std::string*, std::string*>, 5> pairs{{
        {&postava.Sila, &postava.SilaBonus},
        {&postava.Odolnost, &postava.OdolnostBonus},
        {&postava.Obratnost, &postava.ObratnostBonus},
        {&postava.Inteligence, &postava.InteligenceBonus},
        {&postava.Charisma, &postava.CharismaBonus},
    }};
    // An attribute with no table row leaves its bonus field as it was, rather than clearing it.
    for (const auto& [value, bonus] : pairs)
        if (const auto found = bonusFor(*value))
            *bonus = *found;
}

std::optional<std::string_view> magicEnergyFor(std::string_view level, std::string_view profession,
                                               std::string_view firstSubpovolani, std::string_view inteligence,
                                               std::string_view obratnost)
{
    // The first matching rule returns. For example, a sixth-level Alchymista with Obratnost "15"
    // matches the fifth rule and gets column D, "242".
    for (const MagicRule& rule : magicRules) {
        if (rule.level != level)
            continue;
        // An empty rule profession matches any profession: the sixth-level Druid rule is chosen by
        // the first sub-profession alone.
        if (!rule.profession.empty() && rule.profession != profession)
            continue;
        if (!rule.firstSubpovolani.empty() && rule.firstSubpovolani != firstSubpovolani)
            continue;
        switch (rule.key) {
        case Key::None:
            // A first-level Hraničář gets "0" whatever its attributes are.
            return "0";
        case Key::Inteligence:
            return magicCell(rule.column, inteligence);
        case Key::Obratnost:
            return magicCell(rule.column, obratnost);
        }
    }
    // No rule for this level and profession; the caller then leaves Magenergie untouched.
    return std::nullopt;
}

std::optional<std::string_view> chodecMagicEnergyFor(std::string_view obratnost)
{
    return magicCell(&MagicRow::chodec, obratnost);
}

} // namespace rules
