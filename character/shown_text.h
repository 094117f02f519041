#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace character {

// A text from the user or a file as a message shows it (UTF-8 in and out):
// control characters (a terminal's escape sequences among them) and the
// controls that turn the direction of text written out as \n, \t, \x1B,
// \u0085 or \u202E, so that nothing in a message acts on the terminal, breaks
// a line or shows its neighbours reversed.
std::string shownText(std::string_view text);

// The same for a page of text, whose line and page breaks stay as they are.
std::string shownPage(std::string_view text);

// A piece of what a message refuses: its first `most` characters as
// shownText writes them, and "…" where it goes on, so that a message stays
// short however long the piece.
std::string shownPiece(std::string_view text, std::size_t most = 40);

// The same for a path, whose end says most: its last `most` characters.
std::string shownEnd(std::string_view text, std::size_t most);

} // namespace character
