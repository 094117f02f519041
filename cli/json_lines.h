#pragma once

#include "character/character_file.h"

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace cli {

// The character file's compact form of many characters, a line each, at the
// cost of a few copies per character instead of a QJsonDocument: the shape
// is learnt once from character::toBytes and Qt writes every text that needs
// escaping, so each line is byte for byte character::toBytes(…, Compact).
class JsonLines {
public:
    JsonLines();

    // Appends the character's line and its "\n" to `out`.
    void append(const rules::Postava& postava, const rules::RunInput& run, QByteArray& out);
    void append(const character::SavedCharacter& saved, QByteArray& out) { append(saved.postava, saved.run, out); }

private:
    struct Slot {
        bool inRun;             // the text is in the run input, else in the record
        std::size_t offset;     // where in it, so the hot loop reads it without a look-up
        std::string lastText;   // the last text here that needed escaping,
        QByteArray lastEscaped; // and how Qt wrote it, without the quotes
    };

    QByteArrayView escaped(Slot& slot, const std::string& text);

    // Qt writes no byte of a text as more than six ("\u001f").
    static constexpr qsizetype mostEscaped = 6;

    std::vector<QByteArray> pieces_; // fixed bytes around the texts, quotes included; one more than slots_
    std::vector<Slot> slots_;
    qsizetype fixedBytes_ = 0; // all pieces together
    std::unordered_map<std::string, QByteArray> escaped_;
};

} // namespace cli
