#pragma once

#include "rules/mersenne_source.h"
#include "rules/random_source.h"

namespace app {

// The program's one source of chance: seeded once from the system's entropy,
// so every start continues a different sequence; never reseeded.
class PlatformRandom final : public rules::RandomSource {
public:
    PlatformRandom();
    double draw() override { return engine_.draw(); }

private:
    rules::MersenneSource engine_;
};

} // namespace app
