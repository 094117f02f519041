#include "cli/json_lines.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cstring>

namespace cli {

namespace {

constexpr int raceSlot = rules::Postava::fieldCount + 1;
constexpr int professionSlot = raceSlot + 1;
constexpr int levelSlot = raceSlot + 2;

template <typename Saved>
auto& slotText(Saved& saved, int slot)
{
    switch (slot) {
    case raceSlot:
        return saved.run.race;
    case professionSlot:
        return saved.run.profession;
    case levelSlot:
        return saved.run.level;
    default:
        return saved.postava.field(slot);
    }
}

QByteArray marker(int slot)
{
    return "@@" + QByteArray::number(slot) + "@@";
}

// Texts Qt writes as they are: printable ASCII without quote or backslash.
bool verbatim(const std::string& text)
{
    for (const char c : text)
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\')
            return false;
    return true;
}

// Most parts are a few bytes long: fixed-size copies that overlap compile to a
// couple of moves, where a memcpy call per part would cost more than the rules.
inline char* put(char* to, QByteArrayView part)
{
    const char* from = part.data();
    const std::size_t n = static_cast<std::size_t>(part.size());
    if (n >= 16 && n <= 32) {
        std::memcpy(to, from, 16);
        std::memcpy(to + n - 16, from + n - 16, 16);
    } else if (n >= 8 && n < 16) {
        std::memcpy(to, from, 8);
        std::memcpy(to + n - 8, from + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(to, from, 4);
        std::memcpy(to + n - 4, from + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = from[i];
    } else {
        std::memcpy(to, from, n);
    }
    return to + n;
}

} // namespace

JsonLines::JsonLines()
{
    character::SavedCharacter probe;
    for (int slot = 1; slot <= levelSlot; ++slot)
        slotText(probe, slot) = marker(slot).toStdString();
    const QByteArray shape = character::toBytes(probe, QJsonDocument::Compact);

    // Cut the probe's line at its markers, in the order they stand there.
    qsizetype at = 0;
    while (at < shape.size()) {
        const qsizetype start = shape.indexOf("\"@@", at);
        if (start < 0)
            break;
        const qsizetype end = shape.indexOf("@@\"", start + 3);
        bool ok = false;
        const int slot = end < 0 ? 0 : shape.mid(start + 3, end - start - 3).toInt(&ok);
        if (!ok || slot < 1 || slot > levelSlot) {
            slots_.clear();
            pieces_.clear();
            return;
        }
        pieces_.push_back(shape.mid(at, start + 1 - at));
        slots_.push_back({slot, {}, {}});
        at = end + 2;
    }
    pieces_.push_back(shape.mid(at));
}

QByteArrayView JsonLines::written(Slot& slot, const std::string& text)
{
    if (verbatim(text))
        return QByteArrayView(text.data(), static_cast<qsizetype>(text.size()));
    // Texts that need escaping (names, diacritics) repeat: Qt escapes each once.
    if (text != slot.lastText) {
        auto found = escaped_.find(text);
        if (found == escaped_.end()) {
            if (escaped_.size() > 4096)
                escaped_.clear();
            const QByteArray array =
                QJsonDocument(QJsonArray{QString::fromStdString(text)}).toJson(QJsonDocument::Compact);
            found = escaped_.emplace(text, array.mid(2, array.size() - 4)).first;
        }
        slot.lastText = text;
        slot.lastEscaped = found->second;
    }
    return slot.lastEscaped;
}

void JsonLines::append(const character::SavedCharacter& saved, QByteArray& out)
{
    if (slots_.empty()) {
        out += character::toBytes(saved, QJsonDocument::Compact);
        out += '\n';
        return;
    }
    constexpr std::size_t most = 2 * levelSlot + 1;
    std::array<QByteArrayView, most> parts;
    std::size_t count = 0;
    qsizetype total = 1;
    for (std::size_t i = 0; i < slots_.size() && count + 2 < most; ++i) {
        parts[count++] = pieces_[i];
        parts[count++] = written(slots_[i], slotText(saved, slots_[i].text));
        total += parts[count - 2].size() + parts[count - 1].size();
    }
    parts[count++] = pieces_.back();
    total += pieces_.back().size();

    // One resize and plain copies: appending piece by piece costs more than the rules.
    const qsizetype start = out.size();
    out.resize(start + total);
    char* to = out.data() + start;
    for (std::size_t i = 0; i < count; ++i)
        to = put(to, parts[i]);
    *to = '\n';
}

} // namespace cli
