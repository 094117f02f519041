#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace character {

// A character link: the site's address, then after "#" (which no server
// receives) the fragment "p<version>." and the character file's compact form,
// compressed with raw deflate and written in base64url without padding.
// docs/sharing.md describes the format; this file and link_deflate.* are its
// only home. The framing here is plain C++ for every front end; the page
// inflates with the browser's own streams, the desktop with zlib.
// Version 2 ends the data with a checksum; version 1 links still open.
inline constexpr int linkVersion = 2;

// The longest link a QR code holds: version 40, error correction M, bytes.
inline constexpr std::size_t qrLongestLink = 2331;
// What a front end shows instead of a QR code for a longer link.
inline constexpr std::string_view qrTooLong =
    "Postava je na kód QR příliš dlouhá (nejspíš má dlouhé jméno). Odkaz níže funguje, zkopírujte ho.";

// A link is at most this long for every character the rules make with a name
// of up to 60 characters, on an address of up to linkAddressRoom characters.
inline constexpr std::size_t linkLongest = 1000;
inline constexpr std::size_t linkAddressRoom = 100;
// Room for the largest character file the reader takes, compressed, and more:
// a longer text is refused before anything is decoded.
inline constexpr std::size_t longestLinkText = 2 * 1024 * 1024;

// The address with `deflated` (`content` compressed) and their checksum in
// the fragment; any fragment of the address is dropped.
std::string linkWith(std::string_view address, std::string_view content, std::string_view deflated);

// The deflated bytes a link carries, or a Czech reason it carries none. The
// link is read as people paste it (linkAsPasted).
struct LinkData {
    std::string deflated;
    int version = 0;
    std::uint32_t checksum = 0; // of the content and `deflated`, from version 2 on
    std::string reason;         // empty when deflated holds the link's data
};
LinkData linkData(std::string_view link);

// Why `inflated`, what the link's data inflated to (stopped one byte past
// the largest character file), is not the content the link was made from;
// empty when it is.
std::string inflatedProblem(const LinkData& data, std::string_view inflated);

// The reason for a link whose compressed data does not inflate to its end.
std::string_view linkDamaged();
// The reason for a link whose data inflates to more than a character file may hold.
std::string_view linkUnpackedTooBig();

// A link as people paste it, made whole again: blanks and line breaks inside
// it dropped, the quotes, brackets and sentence punctuation around it
// dropped, and the fragment's "#P" read as "#p".
std::string linkAsPasted(std::string_view text);

// Whether a text the user gave (a command-line word, something dropped or
// pasted) is meant as a link rather than a file: it starts with http:// or
// https://, in any case, blanks around it aside.
bool looksLikeLink(std::string_view text);

// Whether `text` looks like a link and its fragment like a character's, of
// any version: what a drop or a paste takes as a character to open (and
// refuses with a reason when it is damaged), leaving any other address alone.
bool looksLikeCharacterLink(std::string_view text);

// Why `address` cannot begin a link, after "Adresu … nelze použít: " (empty when it can): an http or https
// address with a host, without blanks, quotes or a fragment.
std::string addressProblem(std::string_view address);

} // namespace character
