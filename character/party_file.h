#pragma once

#include "character/character_file.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace character {

// A party: several characters in one file (docs/sharing.md), each as its
// character file holds it, read by the same strict rules, within the same
// size limit.
inline constexpr std::string_view partyFormatName = "tolem-druzina";

// The longest note on a member and the longest party name, in characters.
inline constexpr std::size_t longestNote = 2000;
inline constexpr std::size_t longestPartyName = 100;

// One character in a game master's party, with what happens to it in play:
// none of this goes into the character's own file.
struct PartyMember {
    std::string id; // stable within the party; empty until the party gives it one
    SavedCharacter character;
    int life = 0; // Životy now, 0 … the character's Životy
    std::string note;
};

struct Party {
    std::string name; // typed by the game master; may be empty
    std::vector<PartyMember> members;
};

// The party file's bytes in the format's first version: the characters
// alone, one a line in their compact form; what `generuj` writes.
std::string partyFile(std::span<const SavedCharacter> characters);

// The party file's bytes in its current version: the characters as above,
// and each member's id, Životy and note.
std::string partyFile(const Party& party);

struct PartyRead {
    Party party;          // empty when refused
    std::string error;    // Czech: names the file and the reason
    bool isParty = false; // a party file, not a character file
};

// A party file of any version, or a character file as a party of one. Members
// read from a file that kept no play state have no id, full Životy and no note.
PartyRead parseParty(std::string_view bytes, std::string_view fileName);

struct CharactersRead {
    std::vector<SavedCharacter> characters; // empty when refused
    std::string error;                      // Czech: names the file and the reason
};

// Every character in a character file (one) or a party file (one or more);
// a character file is refused for the reasons parseCharacter gives.
CharactersRead parseCharacters(std::string_view bytes, std::string_view fileName);

} // namespace character
