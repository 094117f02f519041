#pragma once

#include "character/character_file.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace character {

// A party: several characters in one file (docs/sharing.md), each as its
// character file holds it, read by the same strict rules, within the same
// size limit.
inline constexpr std::string_view partyFormatName = "tolem-druzina";

// The party file's bytes: one character a line, in its compact form.
std::string partyFile(std::span<const SavedCharacter> characters);

struct CharactersRead {
    std::vector<SavedCharacter> characters; // empty when refused
    std::string error;                      // Czech: names the file and the reason
};

// Every character in a character file (one) or a party file (one or more);
// a character file is refused for the reasons parseCharacter gives.
CharactersRead parseCharacters(std::string_view bytes, std::string_view fileName);

} // namespace character
