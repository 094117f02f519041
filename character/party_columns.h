#pragma once

#include "rules/postava.h"

#include <string>
#include <string_view>

namespace character {

// What every list of a party shows of a member, in its order: the record's
// field, the column's name (its heading where there is room, and what a
// screen reader says), a shorter heading for a narrow list, the field shown
// after a slash, and whether the value is words (set to the left) or a
// number. A list without room for every column keeps those not `inRow` among
// a member's details.
struct PartyColumn {
    std::string_view field;
    std::string_view name;
    std::string_view abbreviation; // empty where the name is short enough
    std::string_view bonus;        // empty where there is none
    bool words;
    bool inRow;
};

// clang-format off
inline constexpr PartyColumn partyColumns[] = {
    {"Jmeno",       "Jméno",                  "",       "",                 true,  true},
    {"Rasa",        "Rasa",                   "",       "",                 true,  true},
    {"Povolani",    "Povolání",               "",       "",                 true,  true},
    {"Subpovolani", "Subpovolání",            "",       "",                 true,  false},
    {"Uroven",      "Úroveň",                 "",       "",                 false, true},
    {"Zivoty",      "Životy, nyní / nejvýše", "Životy", "",                 false, true},
    {"Magenergie",  "Magenergie",             "Mag.",   "",                 false, true},
    {"OC",          "Obranné číslo",          "OČ",     "",                 false, true},
    {"Pohyblivost", "Pohyblivost",            "Pohyb.", "",                 false, false},
    {"Zkusenost",   "Zkušenost",              "",       "",                 false, false},
    {"Penize",      "Peníze",                 "",       "",                 false, false},
    {"Sila",        "Síla a bonus",           "Síl",    "SilaBonus",        false, true},
    {"Obratnost",   "Obratnost a bonus",      "Obr",    "ObratnostBonus",   false, true},
    {"Odolnost",    "Odolnost a bonus",       "Odl",    "OdolnostBonus",    false, true},
    {"Inteligence", "Inteligence a bonus",    "Int",    "InteligenceBonus", false, true},
    {"Charisma",    "Charisma a bonus",       "Chr",    "CharismaBonus",    false, true},
};
// clang-format on

// The record's member that a column's field or bonus names; none for an empty name.
constexpr std::string rules::Postava::*fieldMember(std::string_view field)
{
    for (const rules::PostavaField& known : rules::postavaFields)
        if (known.name == field)
            return known.member;
    return nullptr;
}

// A column naming a field the record does not have fails the build.
static_assert([] {
    for (const PartyColumn& column : partyColumns)
        if (!fieldMember(column.field) || (!column.bonus.empty() && !fieldMember(column.bonus)))
            return false;
    return true;
}());

} // namespace character
