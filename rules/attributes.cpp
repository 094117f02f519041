/*
 * Rolls a new character's five attributes from a fixed table keyed by profession and race. cellFor
 * finds the one row for the pair. roll turns each min-max range into a count and a lowest value
 * for rollSpan, then stores the result as a decimal string. A pair the table lacks leaves the
 * character untouched.
 */
#include "rules/attributes.h"

#include "rules/lookup.h"

#include <array>

namespace rules {

namespace {

// Both bounds are inclusive, as the count in roll() shows.
struct Range {
    int min, max;
};

// One row of the table: the two keys, then the ranges in the same order rollAttributes assigns
// them, from Sila through Charisma.
struct Cell {
    std::string_view profession, race;
    Range sila, odolnost, obratnost, inteligence, charisma;
};

// Each cell is the range of values it rolls, min-max.
constexpr std::array<Cell, 35> attributeTable{{
    {"Válečník", "Hobit", {8, 12}, {13, 17}, {11, 15}, {10, 14}, {8, 17}},
    {"Válečník", "Kudůk", {9, 13}, {14, 18}, {10, 14}, {9, 13}, {7, 11}},
    {"Válečník", "Trpaslík", {14, 18}, {16, 20}, {7, 11}, {8, 12}, {7, 11}},
    {"Válečník", "Elf", {13, 17}, {9, 13}, {10, 14}, {12, 16}, {8, 17}},
    {"Válečník", "Člověk", {13, 17}, {13, 17}, {9, 13}, {10, 14}, {2, 16}},
    {"Válečník", "Barbar", {14, 18}, {14, 18}, {8, 12}, {6, 10}, {1, 15}},
    {"Válečník", "Kroll", {16, 20}, {16, 20}, {5, 9}, {2, 6}, {1, 10}},
    {"Hraničář", "Hobit", {6, 10}, {8, 12}, {11, 15}, {10, 14}, {8, 17}},
    {"Hraničář", "Kudůk", {8, 12}, {10, 14}, {10, 14}, {10, 14}, {7, 11}},
    {"Hraničář", "Trpaslík", {12, 16}, {12, 16}, {7, 11}, {9, 13}, {7, 11}},
    {"Hraničář", "Elf", {11, 15}, {6, 10}, {10, 14}, {14, 18}, {8, 17}},
    {"Hraničář", "Člověk", {11, 15}, {9, 13}, {9, 13}, {12, 16}, {2, 16}},
    {"Hraničář", "Barbar", {12, 16}, {11, 15}, {8, 12}, {12, 16}, {1, 15}},
    {"Hraničář", "Kroll", {14, 18}, {13, 17}, {5, 9}, {6, 10}, {1, 10}},
    {"Kouzelník", "Hobit", {3, 7}, {8, 12}, {11, 15}, {12, 16}, {16, 20}},
    {"Kouzelník", "Kudůk", {5, 9}, {10, 14}, {10, 14}, {12, 16}, {13, 17}},
    {"Kouzelník", "Trpaslík", {7, 11}, {12, 16}, {7, 11}, {11, 15}, {11, 15}},
    {"Kouzelník", "Elf", {6, 10}, {6, 10}, {10, 14}, {16, 20}, {15, 19}},
    {"Kouzelník", "Člověk", {6, 15}, {9, 13}, {9, 13}, {14, 18}, {13, 17}},
    {"Kouzelník", "Barbar", {10, 14}, {11, 15}, {8, 12}, {14, 18}, {11, 15}},
    {"Kouzelník", "Kroll", {11, 15}, {13, 17}, {5, 9}, {8, 12}, {8, 12}},
    {"Alchymista", "Hobit", {3, 7}, {12, 16}, {15, 19}, {10, 14}, {8, 17}},
    {"Alchymista", "Kudůk", {5, 9}, {13, 17}, {14, 18}, {9, 13}, {7, 11}},
    {"Alchymista", "Trpaslík", {7, 11}, {15, 19}, {11, 15}, {8, 12}, {7, 11}},
    {"Alchymista", "Elf", {6, 10}, {8, 12}, {14, 18}, {14, 18}, {8, 17}},
    {"Alchymista", "Člověk", {6, 15}, {12, 16}, {13, 17}, {10, 14}, {2, 16}},
    {"Alchymista", "Barbar", {10, 14}, {13, 17}, {12, 16}, {6, 10}, {1, 15}},
    {"Alchymista", "Kroll", {11, 15}, {15, 19}, {9, 13}, {2, 6}, {1, 10}},
    {"Zloděj", "Hobit", {3, 7}, {8, 12}, {16, 20}, {10, 14}, {15, 24}},
    {"Zloděj", "Kudůk", {5, 9}, {10, 14}, {15, 19}, {9, 13}, {12, 16}},
    {"Zloděj", "Trpaslík", {7, 11}, {12, 16}, {12, 16}, {8, 12}, {10, 14}},
    {"Zloděj", "Elf", {6, 10}, {6, 10}, {15, 19}, {14, 18}, {14, 23}},
    {"Zloděj", "Člověk", {6, 15}, {9, 13}, {14, 18}, {10, 14}, {12, 16}},
    {"Zloděj", "Barbar", {10, 14}, {11, 15}, {13, 17}, {6, 10}, {10, 14}},
    {"Zloděj", "Kroll", {11, 15}, {13, 17}, {10, 14}, {2, 6}, {7, 16}},
}};

// Scans all 35 rows in order and returns the first whose strings match byte for byte. Spelling,
// case and diacritics must match exactly. Returns nullptr for any pair not listed.
const Cell* cellFor(std::string_view profession, std::string_view race)
{
    for (const Cell& cell : attributeTable)
        if (cell.race == race && cell.profession == profession)
            return &cell;
    return nullptr;
}

// For {8, 12} it passes a count of 12 - 8 + 1 = 5 values starting at 8, and returns the drawn
// number as text, for example "10".
std::string roll(RandomSource& random, Range range)
{
    return std::to_string(rollSpan(random, range.max - range.min + 1, range.min));
}

} // namespace

// The caller must pass profession and race spelled exactly as in the table. Nothing is reported
// back, so a caller cannot tell from the return whether anything was rolled.
void rollAttributes(std::string_view profession, std::string_view race, Postava& postava, RandomSource& random)
{
    const Cell* cell = cellFor(profession, race);
    // An unknown pair returns at once and leaves all five fields holding whatever they held
    // before.
    if (!cell)
        return;
    // All five draws use the same source in this fixed order. Reordering them would change which
    // value each attribute gets from a given sequence.
    postava.Sila = roll(random, cell->sila);
    postava.Odolnost = roll(random, cell->odolnost);
    postava.Obratnost = roll(random, cell->obratnost);
    postava.Inteligence = roll(random, cell->inteligence);
    postava.Charisma = roll(random, cell->charisma);
}

} // namespace rules
