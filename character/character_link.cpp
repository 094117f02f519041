#include "character/character_link.h"

namespace character {

std::string linkRefusal(std::string_view reason)
{
    return "Odkaz nelze otevřít: " + std::string(reason) + ".";
}

ReadResult readLinkedCharacter(std::string_view inflated)
{
    ReadResult read = parseCharacter(inflated, {});
    if (!read.character) {
        // The reason, from the sentence that names no file.
        const std::string frame = refusal({}, {});
        const std::size_t head = frame.size() - 1;
        read.error = linkRefusal(std::string_view(read.error).substr(head, read.error.size() - frame.size()));
    }
    return read;
}

} // namespace character
