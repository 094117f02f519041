#pragma once

// The command line's words: each command and the options it takes, which the
// parser reads and the shell completion offers (filled in when it is built).
// Plain C++, so that the completion's generator needs no Qt.

#include <span>

namespace cli {

struct OptionRow {
    const char* name;
    const char* valueName; // nullptr: a flag
};

// clang-format off
inline constexpr OptionRow generateOptions[] = {
    {"rasa", "R"}, {"povolani", "P"}, {"uroven", "U"}, {"jmeno", "J"}, {"subpovolani", "S"},
    {"pocet", "N"}, {"semeno", "N"}, {"format", "F"}, {"vystup", "SOUBOR"},
};
// clang-format on
inline constexpr OptionRow exportOptions[] = {{"format", "F"}, {"vystup", "SOUBOR"}, {"prehled", nullptr}};
inline constexpr OptionRow partyOptions[] = {{"aktualizuj", nullptr}};
inline constexpr OptionRow throwOptions[] = {{"pocet", "N"}, {"semeno", "N"}};
inline constexpr OptionRow linkOptions[] = {{"adresa", "URL"}};
inline constexpr OptionRow tableOptions[] = {{"port", "N"}, {"adresa", "IP"}, {"druzina", "SOUBOR"}};

struct CommandRow {
    const char* name;
    std::span<const OptionRow> options;
};

// clang-format off
inline constexpr CommandRow commandRows[] = {
    {"generuj", generateOptions},
    {"export",  exportOptions},
    {"odkaz",   linkOptions},
    {"kostka",  throwOptions},
    {"zivoty",  throwOptions},
    {"druzina", partyOptions},
    {"stul",    tableOptions},
};
// clang-format on

} // namespace cli
