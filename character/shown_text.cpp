#include "character/shown_text.h"

#include "character/utf8.h"

#include <cstdio>

namespace character {

namespace {

bool isControl(char32_t c)
{
    // C0 controls, DEL and the C1 range 0x80–0x9F.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Marks that turn the direction of the text around them.
bool turnsDirection(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

void appendShown(std::string& shown, char32_t c)
{
    char escape[8];
    if (c == '\n')
        shown += "\\n";
    else if (c == '\t')
        shown += "\\t";
    else if (c == '\r')
        shown += "\\r";
    else if (c < 0x80 && isControl(c))
        shown.append(escape, std::size_t(std::snprintf(escape, sizeof escape, "\\x%02X", unsigned(c))));
    else if (isControl(c) || turnsDirection(c))
        shown.append(escape, std::size_t(std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c))));
    else
        utf8::append(shown, c);
}

} // namespace

std::string shownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();)
        appendShown(shown, utf8::next(text, at));
    return shown;
}

std::string shownPage(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = utf8::next(text, at);
        if (c == '\n' || c == '\f')
            shown += char(c);
        else
            appendShown(shown, c);
    }
    return shown;
}

// The cut counts characters of the escaped text, so an escape can be split: with most 3, "ab\n"
// escapes to four characters and becomes "ab\" plus "…".
std::string shownPiece(std::string_view text, std::size_t most)
{
    // Escapes only lengthen a text: the first most + 1 characters decide the cut.
    const std::string shown = shownText(utf8::first(text, most + 1));
    const std::string_view kept = utf8::first(shown, most);
    // Nothing was cut: the whole escaped text fits in `most` characters.
    if (kept.size() == shown.size())
        return shown;
    return std::string(kept) + "…";
}

std::string shownEnd(std::string_view text, std::size_t most)
{
    // Moves `at` back to the lead byte of the previous character.
    const auto back = [](std::string_view in, std::size_t& at) {
        --at;
        while (at > 0 && (static_cast<unsigned char>(in[at]) & 0xC0) == 0x80)
            --at;
    };
    // Escapes only lengthen a text: its last most + 1 characters decide the cut.
    std::size_t from = text.size();
    for (std::size_t count = 0; count <= most && from > 0; ++count)
        back(text, from);
    const std::string shown = shownText(text.substr(from));
    std::size_t keep = shown.size();
    for (std::size_t count = 0; count < most && keep > 0; ++count)
        back(shown, keep);
    // keep reaches 0 only when the escaped tail has at most `most` characters; otherwise it shows
    // an ellipsis and the last `most` characters.
    return keep == 0 ? shown : "…" + shown.substr(keep);
}

} // namespace character
