#include "cli/json_lines.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cstring>
#include <type_traits>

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

// Offsets into plain aggregates of strings are well defined.
static_assert(std::is_standard_layout_v<rules::Postava> && std::is_standard_layout_v<rules::RunInput>);

template <typename Whole>
std::size_t offsetIn(const Whole& whole, const std::string& part)
{
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&part) - reinterpret_cast<const char*>(&whole));
}

template <typename Whole>
const std::string& at(const Whole& whole, std::size_t offset)
{
    return *reinterpret_cast<const std::string*>(reinterpret_cast<const char*>(&whole) + offset);
}

QByteArray marker(int slot)
{
    return "@@" + QByteArray::number(slot) + "@@";
}

// The bytes Qt writes as they are: printable ASCII but quote and backslash.
constexpr std::array<bool, 256> plainBytes = [] {
    std::array<bool, 256> plain{};
    for (int c = 0x20; c <= 0x7e; ++c)
        plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
    return plain;
}();

inline bool verbatim(const std::string& text)
{
    bool plain = true;
    for (const char c : text)
        plain &= plainBytes[static_cast<unsigned char>(c)];
    return plain;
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
        const bool inRun = slot > rules::Postava::fieldCount;
        const std::string& text = slotText(probe, slot);
        slots_.push_back({inRun, inRun ? offsetIn(probe.run, text) : offsetIn(probe.postava, text), {}, {}});
        at = end + 2;
    }
    pieces_.push_back(shape.mid(at));
    for (const QByteArray& piece : pieces_)
        fixedBytes_ += piece.size();
}

QByteArrayView JsonLines::escaped(Slot& slot, const std::string& text)
{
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

void JsonLines::append(const rules::Postava& postava, const rules::RunInput& run, QByteArray& out)
{
    if (slots_.empty()) {
        out += character::toBytes(character::SavedCharacter{postava, run}, QJsonDocument::Compact);
        out += '\n';
        return;
    }
    const auto textOf = [&](const Slot& slot) -> const std::string& {
        return slot.inRun ? at(run, slot.offset) : at(postava, slot.offset);
    };
    // Room for the longest line these texts can make, cut to size at the end:
    // one pass that copies each text as it checks it, with no call per part.
    qsizetype room = fixedBytes_ + 1;
    for (const Slot& slot : slots_)
        room += mostEscaped * static_cast<qsizetype>(textOf(slot).size());
    const qsizetype start = out.size();
    out.resize(start + room);
    char* to = out.data() + start;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        to = put(to, pieces_[i]);
        Slot& slot = slots_[i];
        const std::string& text = textOf(slot);
        char* const textStart = to;
        bool plain = true;
        for (const char c : text) {
            *to++ = c;
            plain &= plainBytes[static_cast<unsigned char>(c)];
        }
        if (!plain) {
            const QByteArrayView written = escaped(slot, text);
            if (written.size() > mostEscaped * static_cast<qsizetype>(text.size())) {
                // Never with Qt's escapes; a line that came out longer is written whole all the same.
                out.truncate(start);
                out += character::toBytes(character::SavedCharacter{postava, run}, QJsonDocument::Compact);
                out += '\n';
                return;
            }
            to = put(textStart, written);
        }
    }
    to = put(to, pieces_.back());
    *to++ = '\n';
    out.truncate(to - out.constData());
}

} // namespace cli
