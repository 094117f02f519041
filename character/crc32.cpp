/*
 * Computes CRC-32 one byte at a time through a 256-entry table built at compile time. In the
 * Emscripten build, the public `crc32` simply calls this table version.
 */
#include "character/crc32.h"

#include <array>

namespace character {

namespace {

constexpr std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> entries{};
    // Entry n is byte value n put through eight steps: shift right, and fold in the constant
    // whenever the bit shifted out was set.
    for (std::uint32_t n = 0; n < entries.size(); ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        entries[n] = c;
    }
    return entries;
}();

} // namespace

std::uint32_t crc32ByTable(std::uint32_t crc, std::string_view bytes)
{
    // Inverting before and after lets a caller pass an earlier result to continue over the next
    // piece. Starting from 0 gives the standard initial register.
    crc = ~crc;
    for (const char byte : bytes)
        crc = table[(crc ^ static_cast<unsigned char>(byte)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

#ifdef __EMSCRIPTEN__
std::uint32_t crc32(std::uint32_t crc, std::string_view bytes)
{
    return crc32ByTable(crc, bytes);
}
#endif

} // namespace character
