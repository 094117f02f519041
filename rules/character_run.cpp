/*
 * Chains generation, the sixth-level sub-profession choice and sheet completion on one
 * RandomSource, so the call order fixes which draws each step takes.
 */
#include "rules/character_run.h"

#include "rules/completion.h"
#include "rules/vocabulary.h"

namespace rules {

Generated runCharacter(const RunInput& input, std::optional<std::string_view> subprofession, RandomSource& random)
{
    Generated generated = rollPostava(input, random);
    if (input.level == sixthLevel) {
        // When a sub-profession is given, no draw is spent on the choice.
        if (subprofession)
            chooseSubpovolani(generated.postava, *subprofession, input);
        else if (generated.pair)
            chooseSubpovolani(generated.postava,
                              rollSpan(random, 2, 0) == 0 ? generated.pair->first : generated.pair->second, input);
    }
    completeSheet(generated.postava, input, random);
    return generated;
}

} // namespace rules
