#pragma once

#include "rules/postava.h"

#include <QString>

#include <limits>
#include <memory>

namespace cli {

class Sink;

// One printed page per character in one PDF, each page written into the sink
// as it is drawn, so that memory does not grow with the pages. Needs a
// QApplication (offscreen will do).
class PdfPages {
public:
    // Qt's PDF writer counts its file offsets in an int: a larger file
    // would come out broken, so the PDF stops growing at `largestBytes`.
    explicit PdfPages(Sink& sink, qint64 largestBytes = std::numeric_limits<int>::max());
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    // False once the PDF cannot take the page; the sink is then abandoned.
    bool add(const rules::Postava& postava);
    // Empty when the PDF is whole; else why not, in Czech words to follow
    // "cannot be saved:", and the sink is abandoned with the same words.
    QString finish();

private:
    class Pages;
    std::unique_ptr<Pages> pages_;
};

} // namespace cli
