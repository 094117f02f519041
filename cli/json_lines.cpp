#include "cli/json_lines.h"

#include "cli/byte_room.h"

#include <algorithm>

namespace cli {

namespace {

// Names and other texts that need escaping repeat from line to line; a run of
// ever new ones must not grow memory without bound.
constexpr std::size_t keptEscapes = 4096;

QByteArray marker(std::size_t slot)
{
    return "@@" + QByteArray::number(qulonglong(slot)) + "@@";
}

// Qt writes printable ASCII but quote and backslash as it is.
bool verbatim(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c >= 0x20 && c <= 0x7e && c != '"' && c != '\\'; });
}

} // namespace

JsonLines::JsonLines()
{
    std::vector<Slot> texts;
    for (const rules::PostavaField& field : rules::postavaFields)
        texts.push_back({field.member, nullptr});
    for (auto runField : {&rules::RunInput::race, &rules::RunInput::profession, &rules::RunInput::level})
        texts.push_back({nullptr, runField});

    character::SavedCharacter probe;
    for (std::size_t i = 0; i < texts.size(); ++i)
        (texts[i].field ? probe.postava.*texts[i].field : probe.run.*texts[i].runField) = marker(i).toStdString();
    const QByteArray shape = QByteArray::fromStdString(character::characterFile(probe, character::Layout::Compact));

    // Cut the probe's line at its markers, in the order they stand there.
    qsizetype at = 0;
    while (at < shape.size()) {
        const qsizetype start = shape.indexOf("\"@@", at);
        if (start < 0)
            break;
        const qsizetype end = shape.indexOf("@@\"", start + 3);
        bool ok = false;
        const qulonglong slot = end < 0 ? 0 : shape.mid(start + 3, end - start - 3).toULongLong(&ok);
        if (!ok || slot >= texts.size()) {
            slots_.clear();
            pieces_.clear();
            return;
        }
        pieces_.push_back(shape.mid(at, start + 1 - at).toStdString());
        slots_.push_back(texts[slot]);
        at = end + 2;
    }
    pieces_.push_back(shape.mid(at).toStdString());
    for (const std::string& piece : pieces_)
        fixedBytes_ += qsizetype(piece.size());
    texts_.resize(slots_.size());
}

std::string_view JsonLines::escaped(const std::string& text)
{
    auto found = escaped_.find(text);
    if (found == escaped_.end()) {
        if (escaped_.size() >= keptEscapes)
            escaped_.clear();
        std::string escaped;
        character::appendJsonText(escaped, text);
        found = escaped_.emplace(text, QByteArray::fromStdString(escaped)).first;
    }
    return {found->second.constData(), std::size_t(found->second.size())};
}

void JsonLines::append(const rules::Postava& postava, const rules::RunInput& run, QByteArray& out)
{
    if (slots_.empty()) {
        out += QByteArray::fromStdString(character::characterFile({postava, run}, character::Layout::Compact));
        out += '\n';
        return;
    }
    // Each text as it goes into the line, and then the line in one room.
    qsizetype most = fixedBytes_ + 1;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const std::string& text = slots_[i].field ? postava.*slots_[i].field : run.*slots_[i].runField;
        texts_[i] = verbatim(text) ? std::string_view(text) : escaped(text);
        most += qsizetype(texts_[i].size());
    }
    ByteRoom room(out, most);
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        room.put(pieces_[i]);
        room.put(texts_[i]);
    }
    room.put(pieces_.back());
    room.put('\n');
}

} // namespace cli
