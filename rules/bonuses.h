#pragma once

#include "rules/postava.h"

#include <optional>
#include <string_view>

namespace rules {

// "1" ... "21" to "-5" ... "+5"; nothing for any other text.
std::optional<std::string_view> bonusFor(std::string_view value);

// Fills the five attribute bonuses where bonusFor gives one.
void applyBonuses(Postava& postava);

std::optional<std::string_view> magicEnergyFor(std::string_view level, std::string_view profession,
                                               std::string_view firstSubpovolani, std::string_view inteligence,
                                               std::string_view obratnost);

// The sixth-level column of the "Chodec" sub-profession, keyed on Obratnost.
std::optional<std::string_view> chodecMagicEnergyFor(std::string_view obratnost);

} // namespace rules
