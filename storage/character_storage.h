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
};

// The character file at `path`, read by the character core; what keeps the
// file from being read (no such file, a folder, a pipe, no permission) is
// named from the system's own answer before a byte is read.
CharacterRead readCharacterFile(const QString& path);

struct CharactersRead {
    std::vector<character::SavedCharacter> characters; // empty when refused
    QString error;                                     // Czech; names the file and the reason
};

// Every character of the character file or party file at `path`, read alike.
CharactersRead readCharactersFile(const QString& path);

struct PartyRead {
    character::Party party;
    QString error;        // Czech; names the file and the reason
    bool isParty = false; // a party file, not a character file
};

// The party file at `path` with its members' play state; a character file
// is a party of one.
PartyRead readPartyFile(const QString& path);

// Empty on success, else a Czech message; a failed write leaves any old file as it was.
QString writePartyFile(const QString& path, const character::Party& party);

// Empty on success, else a Czech message; a failed write leaves any old file as it was.
QString writeCharacterFile(const QString& path, const character::SavedCharacter&);

// The file's bytes, for a clipboard or a drag.
QByteArray characterBytes(const character::SavedCharacter&, character::Layout layout = character::Layout::Indented);

} // namespace storage
