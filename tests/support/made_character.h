#pragma once

// A character as a run makes it from `input`, with the draws of `seed`.

#include "character/character_file.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"

#include <cstdint>
#include <optional>

inline character::SavedCharacter madeCharacter(const rules::RunInput& input, std::uint64_t seed)
{
    rules::MersenneSource random(seed);
    return {rules::runCharacter(input, std::nullopt, random).postava, input};
}
