#pragma once

#include "character/character_file.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <unordered_map>
#include <vector>

namespace cli {

// The character file's compact form of many characters, a line each, at the
// cost of a few appends per character instead of a QJsonDocument: the shape
// is learnt once from character::toJson and Qt writes every text that needs
// escaping, so each line is byte for byte character::toBytes(…, Compact).
class JsonLines {
public:
    JsonLines();

    // Appends the character's line and its "\n" to `out`.
    void append(const character::SavedCharacter& saved, QByteArray& out);

private:
    struct Slot {
        int text;                // 1..36 a record field, then race, profession, level of the run
        std::string lastText;    // the last text here that needed escaping,
        QByteArray lastEscaped;  // and how Qt wrote it, without the quotes
    };

    QByteArrayView written(Slot& slot, const std::string& text);

    std::vector<QByteArray> pieces_; // fixed bytes around the texts, quotes included; one more than slots_
    std::vector<Slot> slots_;
    std::unordered_map<std::string, QByteArray> escaped_;
};

} // namespace cli
