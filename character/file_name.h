#pragma once

#include <QString>
#include <QStringView>

namespace character {

// The file name a save dialog offers for a character: its name as any common
// file system takes it, a USB stick's too ("AC/DC" as "AC-DC", a line break
// as a space), "postava" for a character that has none, plus ".<ext>".
QString suggestedFileName(const QString& characterName, QStringView ext);

} // namespace character
