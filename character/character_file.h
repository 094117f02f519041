#pragma once

#include "rules/generation.h"
#include "rules/postava.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace character {

inline constexpr std::string_view mimeType = "application/x-tolem-postava";
inline constexpr std::string_view suffix = "tolem";
// A character file is a few KiB; a bigger one is refused before it is read.
inline constexpr std::size_t largestFile = 1024 * 1024;
// The longest text a field may hold, in Unicode code points: room for any
// real name or note, far below what would keep a page busy for long.
inline constexpr std::size_t longestField = 4000;
// What every file of the program names first: its kind, and its version.
inline constexpr std::string_view formatKey = "format";
inline constexpr std::string_view versionKey = "verze";

// The record and the run input that made it, so the sheet can be completed again.
struct SavedCharacter {
    rules::Postava postava;
    rules::RunInput run; // run.name is postava.Jmeno when read
};

enum class Layout {
    Indented, // a file: keys one a line, a newline at the end
    Compact,  // one line, no newline: a line of JSON Lines
};

// The file's bytes (UTF-8 JSON, keys sorted), as the program has always written them.
std::string characterFile(const SavedCharacter&, Layout layout = Layout::Indented);
void appendCharacterFile(std::string& out, const SavedCharacter&, Layout layout = Layout::Indented);

// `text` as it stands between the quotes of a JSON string in the file.
void appendJsonText(std::string& out, std::string_view text);

struct ReadResult {
    std::optional<SavedCharacter> character;
    std::string error;  // Czech: names the file and the reason
    std::string reason; // the reason alone, for a sentence of another kind (a link's)
};

// The whole sentence that refuses the file `fileName` for `reason`.
std::string refusal(std::string_view fileName, std::string_view reason);

// The sentence that refuses a file over `largestFile`, for a reader that
// knows the size before it has the bytes.
std::string tooBig(std::string_view fileName);

// The reason for JSON nested deeper than any file of ours.
std::string_view nestedTooDeep();

// Reads the bytes of a character file strictly; `fileName` only names the
// file in a message. Linear in the size of `bytes`, whatever they hold.
ReadResult parseCharacter(std::string_view bytes, std::string_view fileName);

} // namespace character
