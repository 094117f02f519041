#pragma once

#include "character/party_file.h"

#include <QByteArray>

namespace sheet {

// The party's summary as a PDF: A4 pages of its lines in a monospace type,
// up to eight members a page, text as text. Empty when it cannot be drawn.
[[nodiscard]] QByteArray partySummaryPdf(const character::Party& party);

} // namespace sheet
