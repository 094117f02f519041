/*
 * Builds a character record from the four run texts, drawing from the RandomSource in a fixed
 * order: money first, then height and weight when the race has a body row, then the attributes.
 * Experience, size, bonuses and magic energy come from the rule tables. The profession's
 * sub-profession pair is returned alongside the record, and chooseSubpovolani later applies the
 * user's pick to it. levelOfUroven and inputsShown map a stored record back to the main window's
 * texts.
 */
#include "rules/generation.h"

#include "rules/attributes.h"
#include "rules/bonuses.h"
#include "rules/experience.h"
#include "rules/lookup.h"

#include <array>

namespace rules {

namespace {

struct BodyRow {
    std::string_view key;
    int heightSpan, heightBase, weightSpan, weightBase;
};

constexpr std::array<BodyRow, 7> bodyTable{{
    {"Elf", 35, 145, 35, 45},
    {"Hobit", 50, 70, 20, 40},
    {"Kudůk", 40, 90, 25, 50},
    {"Kroll", 60, 180, 100, 100},
    {"Člověk", 45, 165, 50, 65},
    {"Barbar", 45, 175, 65, 75},
    {"Trpaslík", 30, 110, 45, 55},
}};

constexpr std::string_view firstLevelSubpovolani = "--------------------------------";
constexpr std::string_view firstLevelUroven = "I";

} // namespace

std::string levelOfUroven(std::string_view uroven)
{
    if (uroven == firstLevelUroven)
        return std::string(firstLevel);
    // A default record's Uroven marks sixth level, so an Uroven never set to first level maps to
    // sixthLevel.
    if (uroven == Postava{}.Uroven)
        return std::string(sixthLevel);
    return std::string(uroven);
}

RunInput inputsShown(const Postava& postava, const RunInput& run)
{
    // The record's own texts stand in only when all three run texts are empty; the name always
    // comes from the record.
    if (run.race.empty() && run.profession.empty() && run.level.empty())
        return {postava.Jmeno, postava.Rasa, postava.Povolani, levelOfUroven(postava.Uroven)};
    return {postava.Jmeno, run.race, run.profession, run.level};
}

Generated rollPostava(const RunInput& input, RandomSource& random)
{
    Generated result;
    Postava& postava = result.postava;

    // Any other level text keeps the default sixth-level Uroven.
    if (input.level == firstLevel)
        postava.Uroven = firstLevelUroven;

    // At first level this is overwritten with "0" further down.
    if (auto zkusenost = sixthLevelExperience(input.profession))
        postava.Zkusenost = std::move(*zkusenost);

    // The money draw comes first, even for an unknown race or profession, so later draws never
    // shift with the input.
    postava.Penize = std::to_string(rollSpan(random, 30, 70));

    result.pair = subpovolaniFor(input.profession);

    if (const auto velikost = velikostFor(input.race))
        postava.Velikost = *velikost;

    if (const BodyRow* body = findRow(std::span<const BodyRow>(bodyTable), input.race)) {
        postava.Vyska = std::to_string(rollSpan(random, body->heightSpan, body->heightBase));
        postava.Vaha = std::to_string(rollSpan(random, body->weightSpan, body->weightBase));
    }

    rollAttributes(input.profession, input.race, postava, random);
    // Bonuses, and the magic energy below, read the attributes just rolled, so both must follow
    // rollAttributes.
    applyBonuses(postava);

    if (input.level == firstLevel) {
        postava.Zkusenost = "0";
        postava.Subpovolani = firstLevelSubpovolani;
    }

    // Without a pair the empty text matches only rules that do not compare the first
    // sub-profession.
    const std::string_view first = result.pair ? std::string_view(result.pair->first) : std::string_view();
    if (const auto energy =
            magicEnergyFor(input.level, input.profession, first, postava.Inteligence, postava.Obratnost))
        postava.Magenergie = *energy;

    postava.Jmeno = input.name;
    postava.Rasa = input.race;
    postava.Povolani = input.profession;
    return result;
}

void chooseSubpovolani(Postava& postava, std::string_view caption, const RunInput& run)
{
    // Magenergie changes only for a sixth-level Hraničář picking Chodec, and becomes empty where
    // its Obratnost has no Chodec cell.
    postava.Subpovolani = caption;
    // The run fixed the Druid column before the choice; a Chodec takes its own.
    if (run.level == sixthLevel && run.profession == "Hraničář" && caption == "Chodec")
        postava.Magenergie = chodecMagicEnergyFor(postava.Obratnost).value_or("");
}

} // namespace rules
