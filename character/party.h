#pragma once

#include "character/party_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace character {

// The character's Životy when unhurt; 0 when its sheet says no number.
int maximumLife(const SavedCharacter&);

// The sub-profession, or empty where the character has none yet (its sheet's dashes).
std::string subprofession(const SavedCharacter&);

// Životy after what the game master typed: "+3" or "-3" (or "−3") changes
// them by that much, a bare number sets them; always within 0 … `most`.
// Nothing when the text is none of these.
std::optional<int> changedLife(int life, int most, std::string_view typed);

// The same character, whatever changed since: the same name, race and profession.
bool sameCharacter(const SavedCharacter&, const SavedCharacter&);

// The member that is the same character as `character`, or nothing.
PartyMember* findSame(Party&, const SavedCharacter& character);

// `member` becomes `character` as it is now, in place and with its id: its
// wounds and note kept (Životy at most the new maximum) when `keepPlay`, else
// unhurt and without a note.
void updateMember(PartyMember& member, SavedCharacter character, bool keepPlay);

// A new member id: 128 bits from the system's entropy, as 32 hexadecimal digits.
// Never from the rules' random source, so a seeded run stays the same bytes.
std::string newMemberId();

// Gives every member without an id a new one; whether any had none.
bool giveIds(Party&);

// A member for `character`, with a new id, unhurt and without a note.
PartyMember newMember(SavedCharacter character);

} // namespace character
