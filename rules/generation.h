#pragma once

#include "rules/postava.h"
#include "rules/random_source.h"
#include "rules/vocabulary.h"

#include <optional>
#include <string>
#include <string_view>

namespace rules {

// The four texts of the main window, exactly as it holds them.
struct RunInput {
    std::string name, race, profession, level;
};

struct Generated {
    Postava postava;
    std::optional<SubpovolaniPair> pair;
};

Generated rollPostava(const RunInput& input, RandomSource& random);

// The level text whose run gives a record this Uroven; the Uroven itself
// where no run gives it.
std::string levelOfUroven(std::string_view uroven);

// The main window's texts for an opened character: its name, and the run's
// race, profession and level, or, where the file has none of the three, the
// record's own texts in their place.
RunInput inputsShown(const Postava& postava, const RunInput& run);

// The user's pick in the sub-profession window; `run` is the input of the run that made `postava`.
void chooseSubpovolani(Postava& postava, std::string_view caption, const RunInput& run);

} // namespace rules
