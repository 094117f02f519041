#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rules {

struct SubpovolaniPair {
    std::string first, second;
    bool operator==(const SubpovolaniPair&) const = default;
};

std::span<const std::string_view> raceNames();       // list order
std::span<const std::string_view> professionNames(); // list order
std::span<const std::string_view> levelNames();      // "1.úroveň", "6.úroveň"

// The name a run has until the user types one: the name box's first text.
inline constexpr std::string_view noName = "<Jméno>";

inline constexpr std::string_view firstLevel = "1.úroveň";
inline constexpr std::string_view sixthLevel = "6.úroveň";
// The level sixthLevel names, where a character chooses its sub-profession.
inline constexpr int subprofessionLevel = 6;

std::optional<std::string_view> velikostFor(std::string_view race);
std::optional<SubpovolaniPair> subpovolaniFor(std::string_view profession);

} // namespace rules
