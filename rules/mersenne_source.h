#pragma once

#include "rules/random_source.h"

#include <cstdint>
#include <random>

namespace rules {

// A RandomSource over a 64-bit Mersenne Twister; 53 random bits per draw.
class MersenneSource final : public RandomSource {
public:
    explicit MersenneSource(std::uint64_t seed) : engine_(seed) {}
    double draw() override { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 engine_;
};

} // namespace rules
