#pragma once

#include "character/character_file.h"
#include "character/party_file.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace storage {

struct CharacterRead {
    std::optional<character::SavedCharacter> character;
    QString error; // Czech; names the file and the reason
    // What was mended of an earlier save of the file cut short: one Czech line, or empty.
    QString notice = {};
};

// The character file at `path`, read by the character core; what keeps the
// file from being read (no such file, a folder, a pipe, no permission) is
// named from the system's own answer before a byte is read.
CharacterRead readCharacterFile(const QString& path);

struct CharactersRead {
    std::vector<character::SavedCharacter> characters; // empty when refused
    QString error;                                     // Czech; names the file and the reason
    QString notice = {};                               // as CharacterRead's
};

// Every character of the character file or party file at `path`, read alike.
CharactersRead readCharactersFile(const QString& path);

// Empty on success, else a Czech message; a failed write leaves any old file as
// it was. `notice` as saveAtomically's.
QString writeCharacterFile(const QString& path, const character::SavedCharacter&, QString* notice = nullptr);

// The file's bytes, for a clipboard or a drag.
QByteArray characterBytes(const character::SavedCharacter&, character::Layout layout = character::Layout::Indented);

} // namespace storage
