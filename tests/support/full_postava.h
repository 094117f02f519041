#pragma once

#include "rules/postava.h"
#include "tests/support/postava_compare.h"

// A realistic sixth-level character with every field written, diacritics
// wherever they fit.
inline rules::Postava fullPostava()
{
    // clang-format off
    return postavaWith({{1, "Šťovíček Úlehla"}, {2, "Kouzelník"}, {3, "Čaroděj"}, {4, "22"}, {5, "36"},
        {6, "8"}, {7, "-2"}, {8, "11"}, {9, "0"}, {10, "16"}, {11, "+2"}, {12, "Kudůk"}, {13, "IIIIII"},
        {14, "18"}, {15, "+3"}, {16, "12"}, {17, "0"}, {18, "14"}, {19, "+2"}, {20, "A"}, {21, "112"},
        {22, "49"}, {23, "10 750"}, {24, "91"}, {25, "240"}, {26, "3"}, {27, "14"}, {28, "+2"}, {29, "11"},
        {30, "0"}, {31, "8"}, {32, "-2"}, {33, "+3"}, {34, "42"}, {35, "+1"}, {36, "31"}});
    // clang-format on
}
