/*
 * Gives draws in [0, 1) from a word buffer that crypto.getRandomValues refills when it is spent,
 * two words per draw.
 */
#include "web/crypto_source.h"

#include <emscripten.h>

namespace {

EM_JS(void, fillFromCrypto, (std::uint32_t * words, int count),
      { crypto.getRandomValues(HEAPU32.subarray(words >> 2, (words >> 2) + count)); });

} // namespace

namespace web {

double CryptoSource::draw()
{
    if (next_ == words_.size()) {
        fillFromCrypto(words_.data(), static_cast<int>(words_.size()));
        next_ = 0;
    }
    // 27 bits from one word and 26 from the next make 53 bits, scaled by 2^-53.
    const std::uint64_t high = words_[next_++] >> 5;
    const std::uint64_t low = words_[next_++] >> 6;
    return static_cast<double>((high << 26) | low) * 0x1.0p-53;
}

} // namespace web
