#include "app/platform_random.h"

#include <cstdint>
#include <random>

namespace app {

namespace {

std::uint64_t freshSeed()
{
    std::random_device entropy;
    // random_device gives 32 bits a call; the engine takes 64.
    return (std::uint64_t(entropy()) << 32) | entropy();
}

} // namespace

PlatformRandom::PlatformRandom() : engine_(freshSeed())
{}

} // namespace app
