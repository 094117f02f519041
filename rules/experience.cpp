/*
 * Gives a profession's sixth-level experience from experienceTable, with a space before the last
 * three digits.
 */
#include "rules/experience.h"

#include "rules/lookup.h"

namespace rules {

namespace {

std::string withSpaceBeforeHundreds(int number)
{
    std::string text = std::to_string(number);
    if (text.size() > 3)
        text.insert(text.size() - 3, 1, ' ');
    return text;
}

} // namespace

std::optional<std::string> sixthLevelExperience(std::string_view profession)
{
    // levels counts from zero, so index 5 is level six: Kouzelník gives 10750, written "10 750".
    if (const ExperienceRow* row = findRow(std::span<const ExperienceRow>(experienceTable), profession))
        return withSpaceBeforeHundreds(row->levels[6 - 1].experience);
    return std::nullopt;
}

} // namespace rules
