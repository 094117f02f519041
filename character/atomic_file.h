#pragma once

#include <QByteArray>
#include <QString>

namespace character {

// Writes `bytes` to `path` all or nothing: empty on success, else a Czech
// message naming the file and the reason. A failure leaves any old file as it was.
QString saveAtomically(const QString& path, const QByteArray& bytes);

} // namespace character
