#pragma once

#include <QString>

#include <optional>
#include <span>
#include <string_view>

namespace cli {

// The entry of `choices` that `typed` names in any case, with or without
// diacritics and surrounding spaces; nothing when it names none.
std::optional<std::string_view> matchName(const QString& typed, std::span<const std::string_view> choices);

// "Elf, Hobit, …" for messages that list what is allowed.
QString listed(std::span<const std::string_view> choices);

} // namespace cli
