/*
 * Reads a character from a link. Problems that linkData finds, or that a comparison with the
 * inflated bytes finds, come first. The bytes then go through parseCharacter, and its refusal is
 * reworded as a link's sentence.
 */
#include "character/character_link.h"

#include "character/link.h"

namespace character {

std::string linkRefusal(std::string_view reason)
{
    return "Odkaz nelze otevřít: " + std::string(reason) + ".";
}

ReadResult readLinkedCharacter(std::string_view link, std::string_view inflated)
{
    const LinkData data = linkData(link);
    // A reason from linkData itself wins. Only a link that decoded cleanly is checked against the
    // inflated bytes.
    std::string problem = data.reason.empty() ? inflatedProblem(data, inflated) : data.reason;
    if (!problem.empty())
        return {std::nullopt, linkRefusal(problem), problem};
    // An empty file name is passed, because the file-style sentence is replaced with a link's
    // below while `reason` is kept.
    ReadResult read = parseCharacter(inflated, {});
    if (!read.character)
        read.error = linkRefusal(read.reason);
    return read;
}

} // namespace character
