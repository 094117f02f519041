/*
 * Declares the usage help and version texts, both as UTF-8 bytes.
 */
#pragma once

#include <QByteArray>

namespace cli {

QByteArray helpText();
QByteArray versionText();

} // namespace cli
