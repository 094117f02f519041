#pragma once

// The sheet as plain text, written into any room that can put bytes and take
// back trailing spaces: plain C++, so the web edition compiles the same lines.

#include "rules/postava.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace character::text {

struct Line {
    std::string_view caption; // indented as on the sheet
    int field = 0;            // 0: a heading without a value
    int bonusField = 0;
    std::string_view unit{};
    bool groupStart = false;
};

// Columns of the sheet read top to bottom, in bands as the sheet stands.
inline constexpr Line lines[] = {
    {"Jméno", 1, 0, {}, true},
    {"Povolání", 2},
    {"Subpovolání", 3},
    {"Rasa", 12},
    {"Úroveň", 13},
    {"Životy", 4, 0, {}, true},
    {"Magenergie", 5},
    {"Zkušenost", 23},
    {"Peníze", 24},
    {"Síla", 6, 7, {}, true},
    {"Odolnost", 8, 9},
    {"Obratnost", 10, 11},
    {"Inteligence", 14, 15},
    {"Charisma", 16, 17},
    {"Pohyblivost", 18, 19},
    {"  mírné", 27, 28},
    {"  střední", 29, 30},
    {"  velké", 31, 32},
    {"Postřeh", 0, 0, {}, true},
    {"  Objekty"},
    {"    náhodný", 33, 0, "k%"},
    {"    hledání", 34, 0, "%"},
    {"  Mechan."},
    {"    náhodný", 35, 0, "k%"},
    {"    hledání", 36, 0, "%"},
    {"Velikost", 20, 0, {}, true},
    {"Výška", 21, 0, "coulů(cm)"},
    {"Váha", 22, 0, "kg"},
    {"Nosnost", 25, 0, "mn"},
    {"OČ", 26, 0, {}, true},
};

constexpr bool showsEveryFieldOnce()
{
    std::array<int, rules::Postava::fieldCount + 1> seen{};
    for (const Line& line : lines) {
        ++seen[std::size_t(line.field)];
        ++seen[std::size_t(line.bonusField)];
    }
    return std::all_of(seen.begin() + 1, seen.end(), [](int count) { return count == 1; });
}
static_assert(showsEveryFieldOnce());

constexpr bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Characters, not bytes: UTF-8 continuation bytes do not count.
constexpr int width(std::string_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(), [](char c) { return !isContinuation(c); }));
}

inline constexpr int valueColumn = [] {
    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, width(line.caption));
    return widest + 2;
}();

inline constexpr int bonusColumn = valueColumn + 4;

// The most bytes a line adds besides its values: a blank line before, the
// caption, the padding to the value column and to the bonus, the unit, the line end.
inline constexpr std::size_t mostFixedBytes = [] {
    std::size_t bytes = 0;
    for (const Line& line : lines)
        bytes += 1 + line.caption.size() + std::size_t(bonusColumn) + 1 + line.unit.size() + 1;
    return bytes;
}();

// Writes a value and counts the characters it adds to `column`. A value's own
// line breaks, tabs, form feeds and C1 controls would break the layout; they
// show as spaces, never longer than what they replace.
template <typename Room>
void putValue(Room& room, int& column, std::string_view value)
{
    const bool plain = std::none_of(value.begin(), value.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || byte == 0xC2;
    });
    if (plain) {
        room.put(value);
        column += width(value);
        return;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        const bool c1 = byte == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) >= 0x80
                        && static_cast<unsigned char>(value[i + 1]) < 0xA0;
        if (byte < 0x20 || byte == 0x7F || c1) {
            room.put(' ');
            i += c1;
        } else {
            room.put(char(byte));
            column -= isContinuation(char(byte));
        }
        ++column;
    }
}

// The most bytes the text of `postava` takes.
inline std::size_t mostBytes(const rules::Postava& postava)
{
    std::size_t most = mostFixedBytes;
    for (const rules::PostavaField& field : rules::postavaFields)
        most += (postava.*field.member).size();
    return most;
}

template <typename Room>
void writeSheetText(Room& room, const rules::Postava& postava)
{
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        if (line.groupStart && i > 0)
            room.put('\n');
        const char* const lineStart = room.here();
        room.put(line.caption);
        const std::string_view value = line.field != 0 ? std::string_view(postava.field(line.field)) : "";
        const std::string_view bonus = line.bonusField != 0 ? std::string_view(postava.field(line.bonusField)) : "";
        if (!value.empty() || !bonus.empty()) {
            room.put(' ', valueColumn - width(line.caption));
            int column = valueColumn;
            if (!value.empty()) {
                putValue(room, column, value);
                if (!line.unit.empty()) {
                    room.put(' ');
                    room.put(line.unit);
                }
            }
            if (!bonus.empty()) {
                // At least one space, then up to the bonus column.
                room.put(' ', std::max(1, bonusColumn - column));
                putValue(room, column, bonus);
            }
            room.trimSpaces(lineStart);
        }
        room.put('\n');
    }
}

} // namespace character::text
