#pragma once

#include "rules/generation.h"
#include "rules/postava.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <optional>

namespace character {

inline constexpr QLatin1StringView mimeType{"application/x-tolem-postava"};
inline constexpr QLatin1StringView suffix{"tolem"};
// A character file is a few KiB; a bigger one is refused before it is read.
inline constexpr qint64 largestFile = 1024 * 1024;

// The record and the run input that made it, so the sheet can be completed again.
struct SavedCharacter {
    rules::Postava postava;
    rules::RunInput run; // run.name is postava.Jmeno when read
};

QJsonObject toJson(const SavedCharacter&);
QByteArray toBytes(const SavedCharacter&, QJsonDocument::JsonFormat format = QJsonDocument::Indented);

struct ReadResult {
    std::optional<SavedCharacter> character;
    QString error; // Czech; names the file and the reason
};

// `fileName` only names the file in a message.
ReadResult parseCharacter(const QByteArray& bytes, const QString& fileName);
ReadResult readCharacterFile(const QString& path);

// Empty on success, else a Czech message; a failed write leaves any old file as it was.
QString writeCharacterFile(const QString& path, const SavedCharacter&);

} // namespace character
