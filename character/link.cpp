/*
 * Builds and reads the text of a character link and leaves compression to its caller. linkWith
 * frames deflated bytes as "#p<version>." plus base64url, and from version 2 appends a big-endian
 * CRC-32 taken over the content and then the deflated bytes. On reading, linkAsPasted first
 * repairs the pasted text, and linkData then checks the framing and splits off the deflated bytes
 * and checksum. After the caller inflates those bytes, inflatedProblem checks the size and
 * checksum. looksLikeLink, looksLikeCharacterLink and addressProblem only classify or vet text and
 * never decode it.
 */
#include "character/link.h"

#include "character/character_file.h"
#include "character/crc32.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace character {

namespace {

// Each character's index is the sextet it stands for: 'A' is 0, '-' is 62 and '_' is 63.
constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char kindMark = 'p'; // one character; a party would take another letter
constexpr char versionEnd = '.';
// The first version whose data ends with a checksum.
constexpr int checkedVersion = 2;
constexpr std::size_t checksumBytes = 4;

// Built at compile time as the inverse of alphabet, so 'a' maps to 26 and any byte outside the
// alphabet maps to -1.
constexpr std::array<std::int8_t, 256> sextets = [] {
    std::array<std::int8_t, 256> table{};
    table.fill(-1);
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    return table;
}();

// Shifts each byte into `bits` and writes a character whenever six bits are waiting. Only the low
// `held` bits are ever read, so bits lost off the top of the 32-bit word do no harm. Three bytes
// give exactly four characters. A single byte 0xFF gives '_' (its top six bits) and then 'w',
// which is its last two bits padded with four zeros.
void appendBase64Url(std::string& out, std::string_view bytes)
{
    std::uint32_t bits = 0;
    int held = 0;
    for (const char byte : bytes) {
        bits = (bits << 8) | static_cast<unsigned char>(byte);
        held += 8;
        while (held >= 6) {
            held -= 6;
            out += alphabet[(bits >> held) & 0x3F];
        }
    }
    if (held > 0)
        out += alphabet[(bits << (6 - held)) & 0x3F];
}

// Strict: only the alphabet, no padding, and the unused bits of the last
// sextet zero, so that one content has one spelling.
bool fromBase64Url(std::string_view text, std::string& out)
{
    // A lone final sextet carries only 6 bits, too few for a byte. Valid lengths therefore leave a
    // remainder of 0, 2 (one more byte) or 3 (two more bytes) when divided by 4.
    if (text.size() % 4 == 1)
        return false;
    std::uint32_t bits = 0;
    int held = 0;
    for (const char c : text) {
        const int sextet = sextets[static_cast<unsigned char>(c)];
        if (sextet < 0)
            return false;
        bits = (bits << 6) | static_cast<std::uint32_t>(sextet);
        held += 6;
        if (held >= 8) {
            held -= 8;
            out += static_cast<char>((bits >> held) & 0xFF);
        }
    }
    // Requires the 0, 2 or 4 bits left over to be zero; with none left the mask is 0. "_w" decodes
    // to 0xFF with four zero bits left and is taken, while "_x" leaves 0001 and is refused.
    return (bits & ((1u << held) - 1)) == 0;
}

// Only the text is lowered, and only its ASCII letters, so `prefix` must be written in lowercase.
bool startsWithFolded(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// What a sentence or a message wraps a link in; none of it is in base64url.
constexpr std::string_view openings[] = {"(", "<", "[", "\"", "'", "„", "“", "‚", "«", "»"};
// The list includes "." even though it also ends the version; linkAsPasted keeps that dot with its
// `keep` bound.
constexpr std::string_view closings[] = {".",  ",", ";", ":", "!", "?", ")", "]", ">",
                                         "\"", "'", "“", "”", "‘", "’", "«", "»"};

// Covers the content and the deflated bytes alike: a change to either, even
// to bits the inflater never reads, is found.
std::uint32_t checksumOf(std::string_view content, std::string_view deflated)
{
    // Chains the CRC, continuing the content's checksum over the deflated bytes, so one value
    // covers both.
    return crc32(crc32(0, content), deflated);
}

// The reason for text that has no character fragment at all, as opposed to one that is damaged.
constexpr std::string_view foreign = "není to odkaz na postavu";

} // namespace

std::string linkWith(std::string_view address, std::string_view content, std::string_view deflated)
{
    std::string link(address.substr(0, address.find('#')));
    link += '#';
    link += kindMark;
    link += std::to_string(linkVersion);
    link += versionEnd;
    // After the deflated bytes, where a version 1 reader finds more than the
    // stream holds and refuses the link as damaged.
    const std::uint32_t checksum = checksumOf(content, deflated);
    std::string data(deflated);
    // Most significant byte first; linkData reads the last four bytes back in the same order.
    for (int shift = 24; shift >= 0; shift -= 8)
        data += static_cast<char>((checksum >> shift) & 0xFF);
    appendBase64Url(link, data);
    return link;
}

std::string linkAsPasted(std::string_view text)
{
    // Anything far beyond the limit is cut to one byte over it, so linkData refuses it as too long
    // without scanning all of it. The extra 1024 bytes leave room for blanks and wrappers around a
    // link of the longest size allowed.
    if (text.size() > longestLinkText + 1024)
        return std::string(text.substr(0, longestLinkText + 1));
    // Blanks are dropped everywhere, inside the data too, so a link broken across lines reads
    // whole again.
    std::string link;
    link.reserve(text.size());
    for (const char c : text)
        if (!isBlank(c))
            link += c;
    std::size_t from = 0;
    // Repeats until no opening matches, so stacked wrappers such as ("… are all stripped. The
    // UTF-8 quote marks are compared as byte sequences.
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view opening : openings)
            if (std::string_view(link).substr(from).starts_with(opening)) {
                from += opening.size();
                more = true;
            }
    }
    // Never past the "." that ends the version: the data comes after it.
    const std::size_t hash = link.find('#', from);
    // With no '#' or no '.' after it, keep stays at `from`, and trailing punctuation may be
    // trimmed right back to the start.
    const std::size_t versionDot = hash == std::string::npos ? std::string::npos : link.find(versionEnd, hash);
    const std::size_t keep = versionDot == std::string::npos ? from : versionDot + 1;
    std::size_t to = link.size();
    for (bool more = true; more;) {
        more = false;
        for (const std::string_view closing : closings)
            if (to >= keep + closing.size() && std::string_view(link).substr(0, to).ends_with(closing)) {
                to -= closing.size();
                more = true;
            }
    }
    link = link.substr(from, to - from);
    // hash - from + 1 is the position just after '#' in the trimmed link. Only that one character
    // is lowered, because the base64url data is case-sensitive.
    if (hash != std::string::npos && hash - from + 1 < link.size() && link[hash - from + 1] == 'P')
        link[hash - from + 1] = kindMark;
    return link;
}

// The checks run in order: length, then '#', then "p" with at least one digit and a '.', then
// digits only, then version range, then base64url decoding and minimum size. Each failure returns
// an empty LinkData carrying only a reason.
LinkData linkData(std::string_view pasted)
{
    const std::string tidied = linkAsPasted(pasted);
    const std::string_view link = tidied;
    if (link.size() > longestLinkText)
        return {{}, 0, 0, "je příliš dlouhý"};
    const std::size_t hash = link.find('#');
    if (hash == std::string_view::npos)
        return {{}, 0, 0, std::string(foreign)};
    std::string_view fragment = link.substr(hash + 1);
    const std::size_t end = fragment.find(versionEnd);
    if (fragment.empty() || fragment.front() != kindMark || end == std::string_view::npos || end < 2)
        return {{}, 0, 0, std::string(foreign)};
    const std::string_view versionText = fragment.substr(1, end - 1);
    if (versionText.find_first_not_of("0123456789") != std::string_view::npos)
        return {{}, 0, 0, std::string(foreign)};
    int version = 0;
    // from_chars fails only when the digits overflow int, because the text is already all digits.
    // Such a version counts as newer than any known, not as invalid.
    const bool huge =
        std::from_chars(versionText.data(), versionText.data() + versionText.size(), version).ec != std::errc();
    // "0" and "00" parse to 0 and land here.
    if (!huge && version < 1)
        return {{}, 0, 0, "neplatná verze odkazu"};
    if (huge || version > linkVersion)
        return {{},
                0,
                0,
                "je z novější verze programu (verze odkazu "
                    + (versionText.size() > 9 ? std::string(versionText.substr(0, 9)) + "…" : std::string(versionText))
                    + ", tento program zná nejvýše " + std::to_string(linkVersion) + ")"};
    LinkData data;
    data.version = version;
    // Version 2 needs the four checksum bytes plus at least one deflated byte; version 1 needs
    // just one byte.
    const std::size_t least = version >= checkedVersion ? checksumBytes + 1 : 1;
    if (!fromBase64Url(fragment.substr(end + 1), data.deflated) || data.deflated.size() < least)
        return {{}, 0, 0, std::string(linkDamaged())};
    if (version >= checkedVersion) {
        // Folds the last four bytes big-endian into the checksum, then cuts them off so that
        // `deflated` holds only the stream.
        for (std::size_t i = data.deflated.size() - checksumBytes; i < data.deflated.size(); ++i)
            data.checksum = (data.checksum << 8) | static_cast<unsigned char>(data.deflated[i]);
        data.deflated.resize(data.deflated.size() - checksumBytes);
    }
    return data;
}

std::string inflatedProblem(const LinkData& data, std::string_view inflated)
{
    // The caller stops inflating one byte past largestFile, so a size over largestFile means that
    // stop was reached.
    if (inflated.size() > largestFile)
        return std::string(linkUnpackedTooBig());
    // Version 1 links carry no checksum, so only their size is checked.
    if (data.version >= checkedVersion && checksumOf(inflated, data.deflated) != data.checksum)
        return "je poškozený (nesouhlasí jeho kontrolní součet)";
    return {};
}

std::string_view linkUnpackedTooBig()
{
    return "obsah odkazu je po rozbalení větší než 1 MiB";
}

std::string_view linkDamaged()
{
    return "je poškozený nebo neúplný";
}

bool looksLikeLink(std::string_view pasted)
{
    const std::string tidied = linkAsPasted(pasted);
    const std::string_view text = tidied;
    return startsWithFolded(text, "https://") || startsWithFolded(text, "http://");
}

bool looksLikeCharacterLink(std::string_view pasted)
{
    const std::string tidied = linkAsPasted(pasted);
    const std::string_view text = tidied;
    const std::size_t hash = text.find('#');
    // Needs only "#p" or "#P" followed by a digit. A link with a bad version or bad data still
    // counts here, so that linkData can refuse it with its reason.
    return looksLikeLink(text) && hash != std::string_view::npos && hash + 2 < text.size() && text[hash + 1] == kindMark
           && text[hash + 2] >= '0' && text[hash + 2] <= '9';
}

// Checks run in order: empty, too long, scheme, forbidden characters, '#', then host. Only the
// first problem found is reported.
std::string addressProblem(std::string_view address)
{
    if (address.empty())
        return "je prázdná";
    if (address.size() > linkAddressRoom)
        return "je delší než " + std::to_string(linkAddressRoom) + " znaků";
    const std::size_t scheme = startsWithFolded(address, "https://") ? 8 : startsWithFolded(address, "http://") ? 7 : 0;
    if (scheme == 0)
        return "nezačíná https:// ani http://";
    // Rejects ASCII control characters, space, DEL and the listed quote and bracket characters.
    // Bytes from 0x80 upward, as in UTF-8 hosts or paths, pass.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\'
            || c == '`')
            return "obsahuje mezeru, uvozovky nebo jiný znak, který do adresy nepatří";
    if (address.find('#') != std::string_view::npos)
        return "obsahuje znak #";
    if (address.size() == scheme || address[scheme] == '/' || address[scheme] == '?')
        return "chybí v ní jméno serveru";
    return {};
}

} // namespace character
