// The rules and the character core for the page. Characters, dice and
// monster hit points each draw from their own source: with a seed, each
// repeats the command line's sequence for that seed (generuj, kostka,
// zivoty), whatever the user does in between; without one, each draws from
// the browser's crypto.getRandomValues. A character crosses as
// { fields: string[fieldCount], run: { race, profession, level } }.
#include "character/character_file.h"
#include "character/character_link.h"
#include "character/file_name.h"
#include "character/link.h"
#include "character/name.h"
#include "character/party.h"
#include "character/party_file.h"
#include "character/party_summary.h"
#include "character/sheet_text.h"
#include "character/shown_text.h"
#include "rules/character_run.h"
#include "rules/completion.h"
#include "rules/dice_notation.h"
#include "rules/experience.h"
#include "rules/generation.h"
#include "rules/mersenne_source.h"
#include "rules/repetition.h"
#include "rules/rolls.h"
#include "rules/vocabulary.h"
#include "web/crypto_source.h"

#include <emscripten.h>
#include <emscripten/bind.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using emscripten::val;

std::unique_ptr<rules::RandomSource> sourceFor(std::optional<std::uint64_t> seed)
{
    if (seed)
        return std::make_unique<rules::MersenneSource>(*seed);
    return std::make_unique<web::CryptoSource>();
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

val characterValue(const character::SavedCharacter& saved)
{
    val fields = val::array();
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        fields.call<void>("push", saved.postava.field(n));
    val run = val::object();
    run.set("race", saved.run.race);
    run.set("profession", saved.run.profession);
    run.set("level", saved.run.level);
    val value = val::object();
    value.set("fields", fields);
    value.set("run", run);
    return value;
}

// What the page holds as a character; a field it lacks reads as empty.
character::SavedCharacter savedOf(const val& value)
{
    character::SavedCharacter saved;
    const val fields = value["fields"];
    const int count = fields["length"].as<int>();
    for (int n = 1; n <= rules::Postava::fieldCount && n <= count; ++n)
        saved.postava.field(n) = fields[n - 1].as<std::string>();
    const val run = value["run"];
    saved.run = {saved.postava.Jmeno, run["race"].as<std::string>(), run["profession"].as<std::string>(),
                 run["level"].as<std::string>()};
    return saved;
}

class Page {
public:
    // An empty `seed` draws from crypto; so does one the command line refuses.
    explicit Page(const std::string& seed)
        : seed_(rules::seedOf(seed)), characters_(sourceFor(seed_)), dice_(sourceFor(seed_)),
          monsters_(sourceFor(seed_))
    {}

    bool seeded() const { return seed_.has_value(); }

    // Race, profession and level are indices into their lists; `subprofession`
    // 0 or 1 picks from the pair at sixth level, -1 leaves it to chance. Null
    // for an input not on offer.
    val character(const std::string& name, int race, int profession, int level, int subprofession)
    {
        const auto races = rules::raceNames();
        const auto professions = rules::professionNames();
        const auto levels = rules::levelNames();
        if (!within(race, races.size()) || !within(profession, professions.size()) || !within(level, levels.size()))
            return val::null();
        const rules::RunInput input{name, std::string(races[std::size_t(race)]),
                                    std::string(professions[std::size_t(profession)]),
                                    std::string(levels[std::size_t(level)])};
        std::optional<std::string_view> chosen;
        std::optional<rules::SubpovolaniPair> pair;
        if (subprofession >= 0) {
            pair = rules::subpovolaniFor(input.profession);
            if (input.level != rules::sixthLevel || !pair || subprofession > 1)
                return val::null();
            chosen = subprofession == 0 ? pair->first : pair->second;
        }
        return characterValue({rules::runCharacter(input, chosen, *characters_).postava, input});
    }

public:
    // "11 (3, 6, 2)"; null for no dice notation.
    val dice(const std::string& expression)
    {
        const auto parsed = rules::parseDice(expression);
        if (!parsed)
            return val::null();
        return val(rules::diceText(rules::throwDice(*parsed, *dice_)));
    }

    // The draw is spent whatever the text; null when no number comes of it.
    val monsterHitPoints(const std::string& vitality)
    {
        const auto hitPoints = rules::monsterHitPoints(vitality, *monsters_);
        return hitPoints ? val(*hitPoints) : val::null();
    }

private:
    std::optional<std::uint64_t> seed_;
    std::unique_ptr<rules::RandomSource> characters_, dice_, monsters_;
};

val bytesValue(const std::string& bytes)
{
    return val::global("Uint8Array")
        .new_(emscripten::typed_memory_view(bytes.size(), reinterpret_cast<const unsigned char*>(bytes.data())));
}

std::string bytesOf(const val& bytes)
{
    const std::size_t size = bytes["length"].as<std::size_t>();
    std::string data(size, '\0');
    val(emscripten::typed_memory_view(size, reinterpret_cast<unsigned char*>(data.data()))).call<void>("set", bytes);
    return data;
}

// The bytes the desktop saves, copied into a Uint8Array of their own.
val characterFile(const val& value)
{
    return bytesValue(character::characterFile(savedOf(value)));
}

// The link to the compact form `line` that the browser deflated, on the page's own address.
std::string linkWith(const std::string& address, const std::string& line, const val& deflated)
{
    return character::linkWith(address, line, bytesOf(deflated));
}

// The deflated bytes a link carries, or the whole sentence that refuses it.
val linkData(const std::string& link)
{
    const character::LinkData data = character::linkData(link);
    val result = val::object();
    if (data.reason.empty())
        result.set("deflated", bytesValue(data.deflated));
    else
        result.set("reason", character::linkRefusal(data.reason));
    return result;
}

// The sentence for a link whose data does not inflate to its end.
std::string linkDamaged()
{
    return character::linkRefusal(character::linkDamaged());
}

// What `link` inflated to (at most largestFile() + 1 bytes), checked against
// the link and read as a file is, refused in the link's sentence.
val readLinked(const std::string& link, const val& bytes)
{
    const character::ReadResult read = character::readLinkedCharacter(link, bytesOf(bytes));
    val result = val::object();
    if (read.character)
        result.set("character", characterValue(*read.character));
    else
        result.set("reason", read.error);
    return result;
}

// A party member as the page holds it: { id, character, life, note }.
val memberValue(const character::PartyMember& member)
{
    val value = val::object();
    value.set("id", member.id);
    value.set("character", characterValue(member.character));
    value.set("life", member.life);
    value.set("note", member.note);
    return value;
}

character::PartyMember memberOf(const val& value)
{
    return {value["id"].as<std::string>(), savedOf(value["character"]), value["life"].as<int>(),
            value["note"].as<std::string>()};
}

// { name, members } as the page holds a party.
character::Party partyOf(const val& value)
{
    character::Party party{value["name"].as<std::string>(), {}};
    const val members = value["members"];
    const int count = members["length"].as<int>();
    for (int i = 0; i < count; ++i)
        party.members.push_back(memberOf(members[i]));
    return party;
}

// The members of a party file of any version (ids empty where the file kept
// none), or the one character of a character file, whose `party` is false.
val readParty(const val& bytes, const std::string& fileName)
{
    val result = val::object();
    if (bytes["length"].as<std::size_t>() > character::largestFile) {
        result.set("reason", character::tooBig(fileName));
        return result;
    }
    const character::PartyRead read = character::parseParty(bytesOf(bytes), fileName);
    if (!read.error.empty()) {
        result.set("reason", read.error);
        return result;
    }
    val members = val::array();
    for (const character::PartyMember& member : read.party.members)
        members.call<void>("push", memberValue(member));
    result.set("members", members);
    result.set("name", read.party.name);
    result.set("party", read.isParty);
    return result;
}

// The party file's bytes, in its current version.
val partyFile(const val& party)
{
    return bytesValue(character::partyFile(partyOf(party)));
}

// The party's one-page summary, page by page, line by line, as the command line prints it.
val partySummary(const val& party)
{
    val pages = val::array();
    for (const std::vector<std::string>& lines : character::partySummaryPages(partyOf(party)))
        pages.call<void>("push", arrayOf(lines));
    return pages;
}

// The most characters a member's note may have.
double longestNote()
{
    return double(character::longestNote);
}

int maximumLife(const val& value)
{
    return character::maximumLife(savedOf(value));
}

std::string subprofession(const val& value)
{
    return character::subprofession(savedOf(value));
}

// Životy after what the game master typed; null when it is no change.
val changedLife(int life, int most, const std::string& typed)
{
    const std::optional<int> changed = character::changedLife(life, most, typed);
    return changed ? val(*changed) : val::null();
}

bool sameCharacter(const val& a, const val& b)
{
    return character::sameCharacter(savedOf(a), savedOf(b));
}

// The member as `value` is now: its wounds and note kept when `keepPlay`.
val updatedMember(const val& member, const val& value, bool keepPlay)
{
    character::PartyMember updated = memberOf(member);
    character::updateMember(updated, savedOf(value), keepPlay);
    return memberValue(updated);
}

// The line of JSON that `tolem generuj` prints for the character.
std::string characterLine(const val& value)
{
    return character::characterFile(savedOf(value), character::Layout::Compact);
}

// The most bytes a character file may hold: the page reads no more of a file.
double largestFile()
{
    return double(character::largestFile);
}

// The longest link a QR code holds, and what is shown instead of a longer one's code.
double qrLongestLink()
{
    return double(character::qrLongestLink);
}
std::string qrTooLong()
{
    return std::string(character::qrTooLong);
}

// Why a name cannot name a new character; empty when it can.
std::string nameProblem(const std::string& name)
{
    return character::nameProblem(name);
}
double longestName()
{
    return double(character::longestName);
}

std::string suggestedFileName(const std::string& name)
{
    return character::suggestedFileName(name, character::suffix);
}

std::string sheetText(const val& value)
{
    return character::sheetText(savedOf(value).postava);
}

std::string shownText(const std::string& text)
{
    return character::shownText(text);
}

// The record's field names as the character file writes them, in field order.
val fieldNames()
{
    val names = val::array();
    for (const rules::PostavaField& field : rules::postavaFields)
        names.call<void>("push", std::string(field.name));
    return names;
}

// The command line's reasons for a notation or a vitality that gives nothing.
std::string diceRefusal(const std::string& expression)
{
    return rules::diceRefusal(character::shownPiece(expression));
}
std::string vitalityRefusal(const std::string& vitality)
{
    return rules::vitalityRefusal(vitality, character::shownPiece(vitality));
}

// The main window's four texts for an opened character, as the desktop fills them.
val inputsShown(const val& value)
{
    const character::SavedCharacter saved = savedOf(value);
    const rules::RunInput shown = rules::inputsShown(saved.postava, saved.run);
    val run = val::object();
    run.set("race", shown.race);
    run.set("profession", shown.profession);
    run.set("level", shown.level);
    val inputs = val::object();
    inputs.set("name", shown.name);
    inputs.set("run", run);
    return inputs;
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

#ifdef TOLEM_WEB_BENCH
// What the native character benchmark times, the same way inside the module:
// `count` sixth-level human warriors from the seeded source. Only in the
// benchmark's own build of the module.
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
#endif

} // namespace

EMSCRIPTEN_BINDINGS(tolem)
{
    emscripten::class_<Page>("Page")
        .constructor<std::string>()
        .function("seeded", &Page::seeded)
        .function("character", &Page::character)
        .function("dice", &Page::dice)
        .function("monsterHitPoints", &Page::monsterHitPoints);
    emscripten::function("diceRefusal", &diceRefusal);
    emscripten::function("vitalityRefusal", &vitalityRefusal);
    emscripten::function("inputsShown", &inputsShown);
    emscripten::function("sixthLevel", &sixthLevel);
    emscripten::function("races", &races);
    emscripten::function("professions", &professions);
    emscripten::function("levels", &levels);
    emscripten::function("subprofessions", &subprofessions);
    emscripten::function("experienceTable", &experienceTable);
    emscripten::function("fieldNames", &fieldNames);
    emscripten::function("largestFile", &largestFile);
    emscripten::function("characterFile", &characterFile);
    emscripten::function("characterLine", &characterLine);
    emscripten::function("linkWith", &linkWith);
    emscripten::function("linkData", &linkData);
    emscripten::function("linkDamaged", &linkDamaged);
    emscripten::function("readLinked", &readLinked);
    emscripten::function("qrLongestLink", &qrLongestLink);
    emscripten::function("qrTooLong", &qrTooLong);
    emscripten::function("nameProblem", &nameProblem);
    emscripten::function("longestName", &longestName);
    emscripten::function("readParty", &readParty);
    emscripten::function("partyFile", &partyFile);
    emscripten::function("partySummary", &partySummary);
    emscripten::function("longestNote", &longestNote);
    emscripten::function("maximumLife", &maximumLife);
    emscripten::function("subprofession", &subprofession);
    emscripten::function("changedLife", &changedLife);
    emscripten::function("sameCharacter", &sameCharacter);
    emscripten::function("updatedMember", &updatedMember);
    emscripten::function("suggestedFileName", &suggestedFileName);
    emscripten::function("sheetText", &sheetText);
    emscripten::function("shownText", &shownText);
#ifdef TOLEM_WEB_BENCH
    emscripten::function("benchmarkCharacters", &benchmarkCharacters);
#endif
}
