#pragma once

#include "rules/random_source.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace web {

// The page's source when no seed is given: the browser's
// crypto.getRandomValues, 53 random bits per draw like the seeded source.
class CryptoSource final : public rules::RandomSource {
public:
    double draw() override;

private:
    std::array<std::uint32_t, 64> words_{};
    std::size_t next_ = words_.size();
};

} // namespace web
