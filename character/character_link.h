#pragma once

#include "character/character_file.h"

#include <string>
#include <string_view>

namespace character {

// The sentence that refuses a link for `reason` ("Odkaz nelze otevřít: …").
std::string linkRefusal(std::string_view reason);

// The character in the bytes `link` inflated to, checked against the link
// (inflatedProblem) and read by the character file's own rules; refused, with
// the same reasons in a link's sentence.
ReadResult readLinkedCharacter(std::string_view link, std::string_view inflated);

} // namespace character
