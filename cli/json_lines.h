#pragma once

#include "character/character_file.h"

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cli {

// The character file's compact form of many characters, a line each, at the
// cost of a few copies per character instead of a QJsonDocument: the shape
// is learnt once from character::characterFile and the core escapes every text
// that needs it, so each line is byte for byte characterFile(…, Compact).
class JsonLines {
public:
    JsonLines();

    // Appends the character's line and its "\n" to `out`.
    void append(const rules::Postava& postava, const rules::RunInput& run, QByteArray& out);
    void append(const character::SavedCharacter& saved, QByteArray& out) { append(saved.postava, saved.run, out); }

private:
    // Where a text comes from: a field of the record, or else of the run input.
    struct Slot {
        std::string rules::Postava::*field = nullptr;
        std::string rules::RunInput::*runField = nullptr;
    };

    std::string_view escaped(const std::string& text);

    std::vector<std::string> pieces_; // fixed bytes around the texts, quotes included; one more than slots_
    std::vector<Slot> slots_;
    qsizetype fixedBytes_ = 0;            // all pieces together
    std::vector<std::string_view> texts_; // the line being written: each slot's text as it goes in
    std::unordered_map<std::string, QByteArray> escaped_;
};

} // namespace cli
