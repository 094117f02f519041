#include "character/character_link.h"

namespace character {

std::string linkRefusal(std::string_view reason)
{
    return "Odkaz nelze otevřít: " + std::string(reason) + ".";
}

ReadResult readLinkedCharacter(std::string_view inflated)
{
    ReadResult read = parseCharacter(inflated, {});
    if (!read.character)
        read.error = linkRefusal(read.reason);
    return read;
}

} // namespace character
