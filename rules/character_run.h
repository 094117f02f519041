#pragma once

#include "rules/generation.h"
#include "rules/postava.h"
#include "rules/random_source.h"

#include <optional>
#include <string_view>

namespace rules {

// A whole character in one call, with the draws in the order the windows take
// them: the generation run; at sixth level the sub-profession, `subprofession`
// when given, else one of the profession's two at random (one draw); then the
// sheet completion from the same input. The caller checks that a given
// sub-profession is on offer. The record comes with the pair that was on offer.
Generated runCharacter(const RunInput& input, std::optional<std::string_view> subprofession, RandomSource& random);

} // namespace rules
