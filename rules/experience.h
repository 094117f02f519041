#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace rules {

// The experience table: what a character of each profession needs for each
// level, 1 to 18, and its price.
struct ExperienceStep {
    int experience, price;
};

struct ExperienceRow {
    std::string_view key; // profession
    std::array<ExperienceStep, 18> levels;
};

// Professions in alphabetical order.
// clang-format off
inline constexpr std::array<ExperienceRow, 5> experienceTable{{
    {"Alchymista",
     {{{0, 0}, {575, 2}, {1150, 4}, {2300, 8}, {4650, 13}, {9325, 19},
       {18700, 26}, {37500, 35}, {62500, 44}, {87500, 55}, {112500, 67}, {137500, 79},
       {162500, 94}, {187500, 109}, {212500, 125}, {237500, 142}, {262500, 161}, {287500, 181}}}},
    {"Hraničář",
     {{{0, 0}, {525, 2}, {1050, 4}, {2075, 8}, {4125, 13}, {8225, 19},
       {16350, 26}, {32500, 34}, {57500, 44}, {82500, 54}, {107500, 66}, {132500, 78},
       {157500, 92}, {182500, 107}, {207500, 123}, {232500, 140}, {257500, 159}, {282500, 178}}}},
    {"Kouzelník",
     {{{0, 0}, {610, 2}, {1250, 4}, {2575, 8}, {5250, 13}, {10750, 19},
       {22000, 27}, {45000, 35}, {70000, 45}, {95000, 55}, {120000, 67}, {145000, 80},
       {170000, 94}, {195000, 110}, {220000, 126}, {245000, 144}, {270000, 162}, {295000, 182}}}},
    {"Válečník",
     {{{0, 0}, {450, 2}, {900, 4}, {1825, 8}, {3675, 13}, {7400, 19},
       {15000, 26}, {30000, 34}, {55000, 43}, {80000, 53}, {105000, 64}, {130000, 77},
       {155000, 90}, {180000, 105}, {205000, 120}, {230000, 137}, {255000, 155}, {280000, 173}}}},
    {"Zloděj",
     {{{0, 0}, {325, 2}, {730, 4}, {1575, 8}, {3450, 12}, {7450, 18},
       {16150, 25}, {35000, 32}, {60000, 41}, {85000, 51}, {110000, 61}, {135000, 73},
       {160000, 86}, {185000, 99}, {210000, 114}, {235000, 130}, {260000, 147}, {285000, 164}}}},
}};
// clang-format on

// What a sixth-level character of `profession` starts with, a space before
// the hundreds ("10 750").
std::optional<std::string> sixthLevelExperience(std::string_view profession);

} // namespace rules
