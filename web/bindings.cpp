// The rules for the page. Characters, dice and monster hit points each draw
// from their own source: with a seed, each repeats the command line's
// sequence for that seed (generuj, kostka, zivoty), whatever the user does
// in between; without one, each draws from the browser's crypto.getRandomValues.
#include "character/sheet_text_lines.h"
#include "rules/character_run.h"
#include "rules/completion.h"
#include "rules/experience.h"
#include "rules/mersenne_source.h"
#include "rules/vocabulary.h"
#include "tools/dice_notation.h"
#include "tools/rolls.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using emscripten::val;

EM_JS(void, fillFromCrypto, (std::uint32_t * words, int count),
      { crypto.getRandomValues(HEAPU32.subarray(words >> 2, (words >> 2) + count)); });

// 53 random bits per draw, like the seeded source.
class CryptoSource final : public rules::RandomSource {
public:
    double draw() override
    {
        if (next_ == words_.size()) {
            fillFromCrypto(words_.data(), static_cast<int>(words_.size()));
            next_ = 0;
        }
        const std::uint64_t high = words_[next_++] >> 5;
        const std::uint64_t low = words_[next_++] >> 6;
        return static_cast<double>((high << 26) | low) * 0x1.0p-53;
    }

private:
    std::array<std::uint32_t, 64> words_{};
    std::size_t next_ = words_.size();
};

// The command line's seeds: decimal digits only, 0 to 2^64 - 1.
std::optional<std::uint64_t> seedOf(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    std::uint64_t seed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return seed;
}

std::unique_ptr<rules::RandomSource> sourceFor(std::optional<std::uint64_t> seed)
{
    if (seed)
        return std::make_unique<rules::MersenneSource>(*seed);
    return std::make_unique<CryptoSource>();
}

template <typename Texts>
val arrayOf(const Texts& texts)
{
    val array = val::array();
    for (const auto& text : texts)
        array.call<void>("push", std::string(text));
    return array;
}

bool within(int index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

class Page {
public:
    static constexpr char separator = '\x1f';

    // An empty `seed` draws from crypto; so does one the command line refuses.
    explicit Page(const std::string& seed)
        : seed_(seedOf(seed)), characters_(sourceFor(seed_)), dice_(sourceFor(seed_)), monsters_(sourceFor(seed_))
    {}

    bool seeded() const { return seed_.has_value(); }

    // The record's texts after the name (fields 2 to 36, which the rules
    // write from their tables and numbers) joined by '\x1f': one string
    // across the boundary instead of 36. Race, profession and level are
    // indices into their lists; `subprofession` 0 or 1 picks from the pair
    // at sixth level, -1 leaves it to chance. Empty for an input not on offer.
    val character(const std::string& name, int race, int profession, int level, int subprofession)
    {
        texts_.clear();
        return utf16(make(name, race, profession, level, subprofession));
    }

private:
    const std::string& make(const std::string& name, int race, int profession, int level, int subprofession)
    {
        const auto races = rules::raceNames();
        const auto professions = rules::professionNames();
        const auto levels = rules::levelNames();
        if (!within(race, races.size()) || !within(profession, professions.size()) || !within(level, levels.size()))
            return texts_;
        const rules::RunInput input{name, std::string(races[std::size_t(race)]),
                                    std::string(professions[std::size_t(profession)]),
                                    std::string(levels[std::size_t(level)])};
        std::optional<std::string_view> chosen;
        std::optional<rules::SubpovolaniPair> pair;
        if (subprofession >= 0) {
            pair = rules::subpovolaniFor(input.profession);
            if (input.level != rules::sixthLevel || !pair || subprofession > 1)
                return texts_;
            chosen = subprofession == 0 ? pair->first : pair->second;
        }
        const rules::Generated generated = rules::runCharacter(input, chosen, *characters_);
        for (int n = 2; n <= rules::Postava::fieldCount; ++n) {
            const std::string& text = generated.postava.field(n);
            if (text.find(separator) != std::string::npos) {
                texts_.clear();
                break;
            }
            if (n > 2)
                texts_ += separator;
            texts_ += text;
        }
        return texts_;
    }

    // The texts as UTF-16 code units, a view into the module's memory that
    // String.fromCharCode reads much faster than a UTF-8 string is decoded.
    val utf16(const std::string& text)
    {
        units_.clear();
        for (std::size_t i = 0; i < text.size();) {
            const unsigned char lead = static_cast<unsigned char>(text[i]);
            const int extra = lead < 0x80 ? 0 : lead < 0xe0 ? 1 : lead < 0xf0 ? 2 : 3;
            char32_t c = extra == 0 ? lead : lead & (0x3f >> extra);
            for (int k = 1; k <= extra && i + k < text.size(); ++k)
                c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
            i += static_cast<std::size_t>(extra) + 1;
            if (c >= 0x10000) {
                units_.push_back(static_cast<char16_t>(0xd800 + ((c - 0x10000) >> 10)));
                units_.push_back(static_cast<char16_t>(0xdc00 + ((c - 0x10000) & 0x3ff)));
            } else {
                units_.push_back(static_cast<char16_t>(c));
            }
        }
        return val(emscripten::typed_memory_view(units_.size(), reinterpret_cast<const std::uint16_t*>(units_.data())));
    }

public:
    // "11 (3, 6, 2)"; null for no dice notation.
    val dice(const std::string& expression)
    {
        const auto parsed = tools::parseDice(expression);
        if (!parsed)
            return val::null();
        return val(tools::diceText(tools::throwDice(*parsed, *dice_)));
    }

    // The draw is spent whatever the text; null when no number comes of it.
    val monsterHitPoints(const std::string& vitality)
    {
        const auto hitPoints = tools::monsterHitPoints(vitality, *monsters_);
        return hitPoints ? val(*hitPoints) : val::null();
    }

private:
    std::optional<std::uint64_t> seed_;
    std::unique_ptr<rules::RandomSource> characters_, dice_, monsters_;
    std::string texts_; // the last character's, kept for their capacity
    std::u16string units_;
};

// Grows as the text is written; the desktop writes into room made beforehand.
class StringRoom {
public:
    explicit StringRoom(std::string& out) : out_(out) {}
    void put(std::string_view text) { out_ += text; }
    void put(char c, std::ptrdiff_t count = 1) { out_.append(std::size_t(count), c); }
    const char* here() const { return out_.data() + out_.size(); }
    void trimSpaces(const char* from)
    {
        std::size_t end = out_.size();
        while (end > std::size_t(from - out_.data()) && out_[end - 1] == ' ')
            --end;
        out_.resize(end);
    }

private:
    std::string& out_;
};

// The desktop's text sheet of the record whose 36 texts are joined by '\x1f'.
val sheetText(const std::string& joined)
{
    rules::Postava postava;
    std::size_t from = 0;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n) {
        const std::size_t end = n < rules::Postava::fieldCount ? joined.find(Page::separator, from) : joined.size();
        if (end == std::string::npos)
            return val::null();
        postava.field(n) = joined.substr(from, end - from);
        from = end + 1;
    }
    std::string text;
    text.reserve(character::text::mostBytes(postava));
    StringRoom room(text);
    character::text::writeSheetText(room, postava);
    return val(text);
}

// The record's field names as the character file writes them, in field order.
val fieldNames()
{
    val names = val::array();
    for (const rules::PostavaField& field : rules::postavaFields)
        names.call<void>("push", std::string(field.name));
    return names;
}

std::string diceNotationHint()
{
    return tools::diceNotationHint();
}
// The command line's reasons for a notation or a vitality that gives nothing.
std::string diceRefusal(const std::string& expression)
{
    return tools::diceRefusal(expression);
}
std::string vitalityRefusal(const std::string& vitality)
{
    return tools::vitalityRefusal(vitality, vitality);
}

std::string sixthLevel()
{
    return std::string(rules::sixthLevel);
}

val races()
{
    return arrayOf(rules::raceNames());
}
val professions()
{
    return arrayOf(rules::professionNames());
}
val levels()
{
    return arrayOf(rules::levelNames());
}

val subprofessions(const std::string& profession)
{
    const auto pair = rules::subpovolaniFor(profession);
    if (!pair)
        return val::null();
    return arrayOf(std::array<std::string, 2>{pair->first, pair->second});
}

// [{profession, steps: [[experience, price], ...]}], levels 1 to 18.
val experienceTable()
{
    val table = val::array();
    for (const rules::ExperienceRow& row : rules::experienceTable) {
        val steps = val::array();
        for (const rules::ExperienceStep& step : row.levels) {
            val pair = val::array();
            pair.call<void>("push", step.experience);
            pair.call<void>("push", step.price);
            steps.call<void>("push", pair);
        }
        val entry = val::object();
        entry.set("profession", std::string(row.key));
        entry.set("steps", steps);
        table.call<void>("push", entry);
    }
    return table;
}

// What the native character benchmark times, the same way inside the module:
// `count` sixth-level human warriors from the seeded source.
int benchmarkCharacters(int count)
{
    const rules::RunInput input{"Bořek", "Člověk", "Válečník", std::string(rules::sixthLevel)};
    rules::MersenneSource random(42);
    std::size_t bytes = 0;
    for (int i = 0; i < count; ++i) {
        auto run = rules::rollPostava(input, random);
        rules::completeSheet(run.postava, input, random);
        bytes += run.postava.Zivoty.size();
    }
    return static_cast<int>(bytes);
}

} // namespace

EMSCRIPTEN_BINDINGS(tolem)
{
    emscripten::class_<Page>("Page")
        .constructor<std::string>()
        .function("seeded", &Page::seeded)
        .function("character", &Page::character)
        .function("dice", &Page::dice)
        .function("monsterHitPoints", &Page::monsterHitPoints);
    emscripten::function("diceNotationHint", &diceNotationHint);
    emscripten::function("diceRefusal", &diceRefusal);
    emscripten::function("vitalityRefusal", &vitalityRefusal);
    emscripten::function("sixthLevel", &sixthLevel);
    emscripten::function("races", &races);
    emscripten::function("professions", &professions);
    emscripten::function("levels", &levels);
    emscripten::function("subprofessions", &subprofessions);
    emscripten::function("experienceTable", &experienceTable);
    emscripten::function("sheetText", &sheetText);
    emscripten::function("fieldNames", &fieldNames);
    emscripten::function("benchmarkCharacters", &benchmarkCharacters);
}
