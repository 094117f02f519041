#pragma once

#include <cstdint>
#include <string_view>

namespace character {

// CRC-32 as zlib computes it (ISO-HDLC, as in PNG and gzip): `crc` is the
// value so far, 0 to begin. zlib's on the desktop and the command line; the
// page's module, which has no zlib, computes it by table.
std::uint32_t crc32(std::uint32_t crc, std::string_view bytes);

// The same by table, in plain C++.
std::uint32_t crc32ByTable(std::uint32_t crc, std::string_view bytes);

} // namespace character
