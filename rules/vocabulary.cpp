/*
 * Keeps the race and profession tables, gives their key columns as name lists in table order, and
 * finds a race's velikost or a profession's two sub-profession names by key through the lookup
 * helpers.
 */
#include "rules/vocabulary.h"

#include "rules/lookup.h"

#include <algorithm>
#include <array>

namespace rules {

namespace {

struct RaceRow {
    std::string_view key, velikost;
};

// Table order is the order raceNames lists.
constexpr std::array<RaceRow, 7> races{{
    {"Elf", "B"},
    {"Hobit", "A"},
    {"Kudůk", "A"},
    {"Kroll", "C"},
    {"Člověk", "B"},
    {"Barbar", "B"},
    {"Trpaslík", "A"},
}};

struct ProfessionRow {
    std::string_view key, first, second;
};

constexpr std::array<ProfessionRow, 5> professions{{
    {"Válečník", "Bojovník", "Šermíř"},
    {"Hraničář", "Druid", "Chodec"},
    {"Kouzelník", "Mág", "Čaroděj"},
    {"Alchymista", "Pyrofor", "Theurhg"},
    {"Zloděj", "Lupič", "Sicco"},
}};

// Copies each row's key in row order, at compile time.
template <typename Row, std::size_t N>
constexpr std::array<std::string_view, N> keysOf(const std::array<Row, N>& table)
{
    std::array<std::string_view, N> keys{};
    std::transform(table.begin(), table.end(), keys.begin(), [](const Row& row) { return row.key; });
    return keys;
}

// Static arrays, so the spans the name functions return never dangle.
constexpr auto raceList = keysOf(races);
constexpr auto professionList = keysOf(professions);
constexpr std::array<std::string_view, 2> levelList{firstLevel, sixthLevel};

} // namespace

std::span<const std::string_view> raceNames()
{
    return raceList;
}
std::span<const std::string_view> professionNames()
{
    return professionList;
}
std::span<const std::string_view> levelNames()
{
    return levelList;
}

std::optional<std::string_view> velikostFor(std::string_view race)
{
    return lookup(std::span<const RaceRow>(races), race, &RaceRow::velikost);
}

std::optional<SubpovolaniPair> subpovolaniFor(std::string_view profession)
{
    // findRow gives the matching row or null; the names are copied into owning strings.
    if (const auto* row = findRow(std::span<const ProfessionRow>(professions), profession))
        return SubpovolaniPair{std::string(row->first), std::string(row->second)};
    return std::nullopt;
}

} // namespace rules
