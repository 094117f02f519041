#pragma once

#include "character/character_file.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace storage {

struct CharacterRead {
    std::optional<character::SavedCharacter> character;
    QString error; // Czech; names the file and the reason
};

// The character file at `path`, read by the character core; what keeps the
// file from being read (no such file, a folder, a pipe, no permission) is
// named from the system's own answer before a byte is read.
CharacterRead readCharacterFile(const QString& path);

// Empty on success, else a Czech message; a failed write leaves any old file as it was.
QString writeCharacterFile(const QString& path, const character::SavedCharacter&);

// The file's bytes, for a clipboard or a drag.
QByteArray characterBytes(const character::SavedCharacter&, character::Layout layout = character::Layout::Indented);

} // namespace storage
