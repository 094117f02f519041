#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace character {

// A character link: the site's address, then after "#" (which no server
// receives) the fragment "p<version>." and the character file's compact form,
// compressed with raw deflate and written in base64url without padding.
// docs/sharing.md describes the format; this file and link_deflate.* are its
// only home. The framing here is plain C++ for every front end; the page
// inflates with the browser's own streams, the desktop with zlib.
inline constexpr int linkVersion = 1;

// A link is at most this long for every character the rules make with a name
// of up to 60 characters, on an address of up to linkAddressRoom characters.
inline constexpr std::size_t linkLongest = 1000;
inline constexpr std::size_t linkAddressRoom = 100;

// The address with `deflated` in the fragment; any fragment of the address is dropped.
std::string linkWith(std::string_view address, std::string_view deflated);

// The deflated bytes a link carries, or a Czech reason it carries none.
struct LinkData {
    std::string deflated;
    std::string reason; // empty when deflated holds the link's data
};
LinkData linkData(std::string_view link);

// The reason for a link whose compressed data does not inflate to its end.
std::string_view linkDamaged();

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
