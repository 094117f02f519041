#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rules {

// How many characters or throws one request may ask for.
inline constexpr int maxCount = 1'000'000;

// "od 1 do 1 000 000": the count's range as every text about it writes it.
std::string countRange();

// A seed as every front end takes it: decimal digits only, 0 to 2^64 - 1;
// nothing for any other text.
std::optional<std::uint64_t> seedOf(std::string_view text);

// "od 0 do 18446744073709551615": the seeds' range as every text about it writes it.
std::string seedRange();

} // namespace rules
