#pragma once

#include "character/character_file.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace character {

// The desktop's and the command line's half of character links (link.h):
// compressing and inflating with zlib.

// The link to `saved` on the site at `address` (its compact form keeps the link short).
std::string characterLink(std::string_view address, const SavedCharacter& saved);

// The character a link carries, or the sentence that refuses it ("Odkaz nelze otevřít: …").
ReadResult readCharacterLink(std::string_view link);

// The link whose content is `bytes`, whatever they hold.
std::string deflatedLink(std::string_view address, std::string_view bytes);

// The bytes a link carries, inflated to at most `cap` bytes (so that a small
// link cannot make a huge text), or a Czech reason it carries none: then
// `bytes` is empty, or holds what was inflated when the cap stopped it.
struct LinkContent {
    std::string bytes;
    std::string reason; // empty when bytes holds the link's content
};
LinkContent linkContent(std::string_view link, std::size_t cap);

} // namespace character
