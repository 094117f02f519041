#include "character/file_name.h"

#include "character/utf8.h"
#include "rules/vocabulary.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace character {

namespace {

constexpr std::string_view neutralName = "postava";

// What FAT and NTFS refuse in a name, besides control characters.
bool refused(char32_t c)
{
    return c < 0x80 && std::string_view("<>:\"/\\|?*").find(char(c)) != std::string_view::npos;
}

// Control characters and the line and paragraph separators.
bool breaksText(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Unicode's white space: what a regular expression's \s takes.
bool isSpace(char32_t c)
{
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A)
           || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::u32string decoded(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        out += utf8::next(text, at);
    return out;
}

// A refused run between two words joins them with a dash ("AC/DC"); anywhere
// else, and for a line break or a tab, it is a space.
std::u32string replaceRefused(const std::u32string& name)
{
    std::u32string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size();) {
        if (!refused(name[i]) && !breaksText(name[i])) {
            out += name[i++];
            continue;
        }
        bool onlyRefused = true;
        const std::size_t start = i;
        for (; i < name.size() && (refused(name[i]) || breaksText(name[i])); ++i)
            onlyRefused = onlyRefused && refused(name[i]);
        const bool betweenWords = start > 0 && i < name.size() && !isSpace(name[start - 1]) && !isSpace(name[i]);
        if (onlyRefused && betweenWords)
            out += U'-';
        else if (!out.empty() && !isSpace(out.back()) && i < name.size() && !isSpace(name[i]))
            out += U' ';
    }
    return out;
}

// A leading dot hides a file and a leading dash reads as an option; Windows
// drops a trailing dot or space.
std::u32string trimEnds(std::u32string name)
{
    std::size_t from = 0;
    while (from < name.size() && (isSpace(name[from]) || name[from] == U'.' || name[from] == U'-'))
        ++from;
    std::size_t to = name.size();
    while (to > from && (isSpace(name[to - 1]) || name[to - 1] == U'.'))
        --to;
    return name.substr(from, to - from);
}

// Windows keeps these names for devices, whatever follows the first dot.
bool deviceName(const std::u32string& name)
{
    std::string stem;
    std::size_t i = 0;
    for (; i < name.size() && name[i] < 0x80 && std::isalnum(int(name[i])); ++i)
        stem += char(std::toupper(int(name[i])));
    const bool numbered = stem.size() == 4 && stem[3] >= '1' && stem[3] <= '9'
                          && (stem.compare(0, 3, "COM") == 0 || stem.compare(0, 3, "LPT") == 0);
    if (!numbered && stem != "CON" && stem != "PRN" && stem != "AUX" && stem != "NUL")
        return false;
    while (i < name.size() && isSpace(name[i]))
        ++i;
    return i == name.size() || name[i] == U'.';
}

std::string encoded(const std::u32string& name)
{
    std::string out;
    for (const char32_t c : name)
        utf8::append(out, c);
    return out;
}

// File names hold at most 255 bytes; cut at a whole character.
std::u32string cutToBytes(std::u32string name, std::size_t room)
{
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char32_t c = name[i];
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (bytes > room) {
            name.resize(i);
            return trimEnds(name);
        }
    }
    return name;
}

} // namespace

std::string suggestedFileName(std::string_view characterName, std::string_view ext)
{
    std::u32string name =
        characterName == rules::noName ? std::u32string() : trimEnds(replaceRefused(decoded(characterName)));
    if (deviceName(name))
        name += U' ' + decoded(neutralName);
    if (name.empty())
        name = decoded(neutralName);
    return encoded(cutToBytes(name, 255 - 1 - ext.size())) + "." + std::string(ext);
}

} // namespace character
