/*
 * Counts the name's code points by stepping with utf8::next from each position, and refuses a name
 * with more than longestName of them, reporting both the limit and the actual count.
 */
#include "character/name.h"

#include "character/utf8.h"

namespace character {

std::string nameProblem(std::string_view name)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < name.size(); ++count)
        utf8::next(name, at);
    if (count > longestName)
        return "Jméno může mít nejvýše " + std::to_string(longestName) + " znaků (toto jich má " + std::to_string(count)
               + ").";
    return {};
}

} // namespace character
