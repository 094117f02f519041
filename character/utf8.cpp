/*
 * Decodes and encodes UTF-8 one character at a time. next reads a character and moves the position
 * past it. valid walks next over the whole text, append writes a code point back as one to four
 * bytes, and first walks next to find where to cut. A byte that starts no valid sequence reads as
 * U+FFFD and moves exactly one byte, so every walk moves forward and ends.
 */
#include "character/utf8.h"

namespace character::utf8 {

char32_t next(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    // A lead byte needs `extra` bytes after it. For example, with size 5, at 3 and extra 2, only
    // one byte follows the lead (5 - 3 = 2 ≤ 2), so the sequence is cut short.
    if (text.size() - at <= std::size_t(extra)) {
        ++at;
        return replacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char continuation = byte(at + std::size_t(k));
        if ((continuation & 0xC0) != 0x80) {
            ++at;
            return replacement;
        }
        c = (c << 6) | (continuation & 0x3F);
    }
    // `least` catches overlong forms: E0 80 80 decodes to 0, below 0x800. Values above 0x10FFFF
    // (F4 90 …) and surrogates (ED A0 80) are refused too.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++at;
        return replacement;
    }
    at += std::size_t(extra) + 1;
    return c;
}

bool valid(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t from = at;
        // A U+FFFD written in the text as EF BF BD takes three bytes and stays valid. Any other
        // replacement is a bad byte.
        if (next(text, at) == replacement && !(at - from == 3 && text.substr(from, 3) == "\xEF\xBF\xBD"))
            return false;
    }
    return true;
}

void append(std::string& out, char32_t c)
{
    // The byte count follows the range. For example, 0xE9 is below 0x800, so it becomes 0xC0|3 =
    // C3 and 0x80|0x29 = A9.
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

std::string_view first(std::string_view text, std::size_t most)
{
    std::size_t at = 0;
    // Each call moves at least one byte, so a bad byte counts as one character and the loop stays
    // within the text.
    for (std::size_t count = 0; count < most && at < text.size(); ++count)
        next(text, at);
    return text.substr(0, at);
}

} // namespace character::utf8
