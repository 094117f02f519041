#pragma once

#include "character/party_file.h"

#include <string>
#include <vector>

namespace character {

// Members on one page of the party's summary.
inline constexpr std::size_t membersPerSummaryPage = 8;
// The widest line of the summary, in characters: what an A4 page holds in its monospace type.
inline constexpr std::size_t summaryWidth = 88;

// The one-page party summary, page by page, each a list of lines: every
// member's key values, wounds and note. The printed page and the text say
// the same words in the same order.
std::vector<std::vector<std::string>> partySummaryPages(const Party& party);

// The same as text: pages one after another, a form feed between them.
std::string partySummaryText(const Party& party);

} // namespace character
