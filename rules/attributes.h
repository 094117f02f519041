#pragma once

#include "rules/postava.h"
#include "rules/random_source.h"

#include <string_view>

namespace rules {

// Sila, Odolnost, Obratnost, Inteligence, Charisma: five draws in that order
// when both texts name a table entry; otherwise nothing is written or drawn.
void rollAttributes(std::string_view profession, std::string_view race, Postava& postava, RandomSource& random);

} // namespace rules
