#pragma once

#include "rules/postava.h"

#include <QByteArray>

#include <vector>

namespace cli {

// One printed page per character, in one PDF; needs a QApplication.
QByteArray pdfPages(const std::vector<rules::Postava>& characters);

} // namespace cli
