#pragma once

#include "rules/generation.h"
#include "rules/postava.h"
#include "rules/random_source.h"

namespace rules {

// Mobility, hit points, capacity, defence and perception from the record and
// the race, profession and level texts of `input`. A conversion that meets an
// empty or non-numeric text skips just the fields it would write.
void completeSheet(Postava& postava, const RunInput& input, RandomSource& random);

} // namespace rules
