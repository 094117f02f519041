#pragma once

#include "character/character_file.h"

#include <string>
#include <string_view>

namespace character {

// The link to `saved` on the site at `address` (link.h: the format).
std::string characterLink(std::string_view address, const SavedCharacter& saved);

// The character a link carries, read by the character file's own rules, or
// the Czech sentence that refuses it ("Odkaz nelze otevřít: …").
ReadResult readCharacterLink(std::string_view link);

} // namespace character
