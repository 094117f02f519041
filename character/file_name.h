#pragma once

#include <string>
#include <string_view>

namespace character {

// The file name a save dialog offers for a character (UTF-8): its name as any
// common file system takes it, a USB stick's too ("AC/DC" as "AC-DC", a line
// break as a space), "postava" for a character that has none, plus ".<ext>".
std::string suggestedFileName(std::string_view characterName, std::string_view ext);

} // namespace character
