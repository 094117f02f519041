#include "character/sheet_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

namespace character {

namespace {

struct Line {
    std::string_view caption; // indented as on the sheet
    int field = 0;            // 0: a heading without a value
    int bonusField = 0;
    std::string_view unit{};
    bool groupStart = false;
};

// Columns of the sheet read top to bottom, in bands as the sheet stands.
constexpr Line lines[] = {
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

constexpr int valueColumn = [] {
    int widest = 0;
    for (const Line& line : lines)
        widest = std::max(widest, width(line.caption));
    return widest + 2;
}();

constexpr int bonusColumn = valueColumn + 4;

// Every line's fixed parts are prepared at compile time in blocks of one size,
// so that each is written with one copy of that size, whatever it holds.
constexpr std::size_t block = 32;
using Block = std::array<char, block>;

struct Piece {
    Block bytes{};
    std::uint8_t size = 0;
};

// `before` (a blank line) does not count towards the column `padTo`.
constexpr Piece piece(std::string_view before, std::initializer_list<std::string_view> parts, int padTo = 0)
{
    Piece result;
    for (char c : before)
        result.bytes[result.size++] = c;
    int column = 0;
    for (std::string_view part : parts) {
        for (char c : part) {
            result.bytes[result.size++] = c;
            column += !isContinuation(c);
        }
    }
    while (column++ < padTo)
        result.bytes[result.size++] = ' ';
    return result;
}

struct PreparedLine {
    Piece bare;      // a blank line before a group, the caption and the line end
    Piece captioned; // a blank line before a group, the caption padded to the value column
    Piece unit;      // a space and the unit
};

constexpr auto prepared = [] {
    std::array<PreparedLine, std::size(lines)> result{};
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        const std::string_view before = line.groupStart && i > 0 ? "\n" : "";
        result[i].bare = piece(before, {line.caption, "\n"});
        result[i].captioned = piece(before, {line.caption}, valueColumn);
        result[i].unit = line.unit.empty() ? Piece{} : piece({}, {" ", line.unit});
    }
    return result;
}();

constexpr bool fitsBlocks()
{
    for (std::size_t i = 0; i < std::size(lines); ++i)
        if (lines[i].caption.size() + std::size_t(valueColumn) + 2 > block || lines[i].unit.size() + 1 > block)
            return false;
    return bonusColumn - valueColumn <= int(block);
}
static_assert(fitsBlocks());

constexpr Block blanks = [] {
    Block spaces{};
    spaces.fill(' ');
    return spaces;
}();

char* putPiece(char* at, const Piece& piece)
{
    std::memcpy(at, piece.bytes.data(), block);
    return at + piece.size;
}

// A value's own line breaks, tabs, form feeds and C1 controls would break the
// layout; they show as spaces. Counts the characters it writes.
char* putCarefully(char* at, int& column, std::string_view value)
{
    const char* from = value.data();
    const char* const end = from + value.size();
    while (from != end) {
        const auto byte = static_cast<unsigned char>(*from++);
        if (byte < 0x20 || byte == 0x7F) {
            *at++ = ' ';
        } else if (byte == 0xC2 && from != end && static_cast<unsigned char>(*from) >= 0x80
                   && static_cast<unsigned char>(*from) < 0xA0) {
            *at++ = ' ';
            ++from;
        } else {
            *at++ = char(byte);
            column -= isContinuation(char(byte));
        }
        ++column;
    }
    return at;
}

// Values are short and nearly always plain: copied and measured in one pass
// without a branch a byte, and done again carefully only when that finds a control.
char* put(char* at, int& column, std::string_view value)
{
    unsigned suspicious = 0;
    int continuations = 0;
    char* out = at;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        suspicious |= unsigned(byte < 0x20) | unsigned(byte == 0x7F) | unsigned(byte == 0xC2);
        continuations += isContinuation(c);
        *out++ = c;
    }
    if (suspicious)
        return putCarefully(at, column, value);
    column += int(value.size()) - continuations;
    return out;
}

} // namespace

void appendSheetTextUtf8(QByteArray& out, const rules::Postava& postava)
{
    // Room for every field and every prepared piece written whole, blocks being copied whole.
    std::size_t bound = std::size(lines) * 3 * block + block;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        bound += postava.field(n).size();
    const qsizetype start = out.size();
    out.resize(start + qsizetype(bound));
    char* const begin = out.data() + start;
    char* at = begin;

    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        const PreparedLine& fixed = prepared[i];
        const std::string* value = line.field != 0 ? &postava.field(line.field) : nullptr;
        const std::string* bonus = line.bonusField != 0 ? &postava.field(line.bonusField) : nullptr;
        const bool hasValue = value && !value->empty();
        const bool hasBonus = bonus && !bonus->empty();
        if (!hasValue && !hasBonus) {
            at = putPiece(at, fixed.bare);
            continue;
        }
        char* const lineStart = at;
        at = putPiece(at, fixed.captioned);
        int column = valueColumn;
        if (hasValue) {
            at = put(at, column, *value);
            at = putPiece(at, fixed.unit);
        }
        if (hasBonus) {
            // At least one space, then up to the bonus column.
            const int pad = std::max(1, bonusColumn - column);
            std::memcpy(at, blanks.data(), block);
            at += std::min(pad, int(block));
            at = put(at, column, *bonus);
        }
        while (at > lineStart && at[-1] == ' ')
            --at;
        *at++ = '\n';
    }
    out.truncate(start + (at - begin));
}

QByteArray sheetTextUtf8(const rules::Postava& postava)
{
    QByteArray text;
    appendSheetTextUtf8(text, postava);
    return text;
}

QString sheetText(const rules::Postava& postava)
{
    return QString::fromUtf8(sheetTextUtf8(postava));
}

} // namespace character
