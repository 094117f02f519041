#include "character/sheet_text.h"

#include <algorithm>
#include <array>
#include <cstring>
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

// No line needs more than this besides its field texts, which never grow on the way.
constexpr std::size_t fixedBytes = [] {
    std::size_t bytes = 0;
    for (const Line& line : lines)
        bytes += 1 + line.caption.size() + std::size_t(bonusColumn) + 2 + line.unit.size() + 1;
    return bytes;
}();

// Captions never change: their widths are worked out once, at compile time.
constexpr auto captionWidths = [] {
    std::array<int, std::size(lines)> widths{};
    for (std::size_t i = 0; i < std::size(lines); ++i)
        widths[i] = width(lines[i].caption);
    return widths;
}();

// At least one space, then up to the column.
char* spaces(char* at, int& column, int until)
{
    const int count = std::max(1, until - column);
    std::memset(at, ' ', std::size_t(count));
    column += count;
    return at + count;
}

constexpr bool needsCare(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7F || byte == 0xC2;
}

// A value's own line breaks, tabs and form feeds would break the layout; they show as spaces.
char* put(char* at, int& column, std::string_view value)
{
    // The usual value is plain: copied whole, its characters counted on the way.
    if (std::none_of(value.begin(), value.end(), [](char c) { return needsCare(static_cast<unsigned char>(c)); })) {
        column += width(value);
        return std::copy(value.begin(), value.end(), at);
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        if (byte < 0x20 || byte == 0x7F) {
            *at++ = ' ';
        } else if (byte == 0xC2 && i + 1 < value.size() && static_cast<unsigned char>(value[i + 1]) >= 0x80
                   && static_cast<unsigned char>(value[i + 1]) < 0xA0) {
            *at++ = ' ';
            ++i;
        } else {
            *at++ = char(byte);
            if (isContinuation(char(byte)))
                continue;
        }
        ++column;
    }
    return at;
}

} // namespace

QByteArray sheetTextUtf8(const rules::Postava& postava)
{
    std::size_t bound = fixedBytes;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        bound += postava.field(n).size();
    QByteArray out(qsizetype(bound), Qt::Uninitialized);
    char* const begin = out.data();
    char* at = begin;

    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const Line& line = lines[i];
        if (line.groupStart && at != begin)
            *at++ = '\n';
        char* const lineStart = at;
        at = std::copy(line.caption.begin(), line.caption.end(), at);
        int column = captionWidths[i];
        if (line.field != 0) {
            const std::string& value = postava.field(line.field);
            const std::string* bonus = line.bonusField != 0 ? &postava.field(line.bonusField) : nullptr;
            const bool hasBonus = bonus && !bonus->empty();
            if (!value.empty() || hasBonus) {
                at = spaces(at, column, valueColumn);
                at = put(at, column, value);
            }
            if (!value.empty() && !line.unit.empty()) {
                *at++ = ' ';
                at = std::copy(line.unit.begin(), line.unit.end(), at);
            }
            if (hasBonus) {
                at = spaces(at, column, bonusColumn);
                at = put(at, column, *bonus);
            }
        }
        while (at > lineStart && at[-1] == ' ')
            --at;
        *at++ = '\n';
    }
    out.truncate(at - begin);
    return out;
}

QString sheetText(const rules::Postava& postava)
{
    return QString::fromUtf8(sheetTextUtf8(postava));
}

} // namespace character
