/*
 * Reads and writes party files. A party file is a JSON object with a format, a version ("verze")
 * and a "postavy" array of compact character files; version 2 adds "clenove" with each member's
 * id, Životy and note, and "nazev". Reading takes one SAX pass with PartyCollector, which notes
 * the top-level facts and the byte span of each character object using the JsonCursor's high-water
 * pointer. parseParty then checks these facts and passes each span to parseCharacter. Text that is
 * not a well-formed object with the party format is read as a single character file instead.
 */
#include "character/party_file.h"

#include "character/json_cursor.h"
#include "character/party.h"
#include "character/shown_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

namespace character {

namespace {

constexpr std::string_view charactersKey = "postavy";
constexpr std::string_view membersKey = "clenove";
constexpr std::string_view nameKey = "nazev";
constexpr std::string_view idKey = "id";
constexpr std::string_view lifeKey = "zivoty";
constexpr std::string_view noteKey = "poznamka";
// The first version kept characters alone; the second keeps each member's play state beside them.
constexpr int charactersOnlyVersion = 1;
constexpr int currentVersion = 2;
// Ids are limited to 64 characters from isIdCharacter; newMemberId's 32 hex digits fit.
constexpr std::size_t longestId = 64;
// A party holds objects holding objects: deeper is no party, and no stack grows without bound.
constexpr std::size_t deepest = 64;

// What a member's entry says, before it is checked.
struct MemberSeen {
    // False for an entry of the members' array that is not an object; such an entry is refused
    // whatever its keys.
    bool isObject = false;
    // Set only when the value is a JSON string.
    std::optional<std::string> id, note;
    // Every JSON number arrives here as a double, whether the parser saw an integer or a float;
    // memberFault checks that it is whole.
    std::optional<double> life;
    std::string wrongKey;    // the first key whose value is of the wrong kind
    std::string repeatedKey; // the first key given twice
    std::string unknownKey;  // the first key a member should not have
    // Every key the member gives, used to find missing ones.
    std::set<std::string> keys;
};

// What the party's top object says, and where each of its characters stands
// in the text; what the characters say is left to the character reader.
class PartyCollector final : public nlohmann::json_sax<nlohmann::json> {
public:
    // `furthest` is the pointer that the parser's JsonCursors push forward; its distance from
    // `text` is how many bytes the parser has read.
    PartyCollector(const char* text, const char* const* furthest) : text_(text), furthest_(furthest) {}

    bool rootIsObject = false;
    bool tooDeep = false;
    std::optional<std::string> format; // a text, when the top object's format is one
    std::optional<double> version;     // a number, when the top object's version is one
    std::optional<std::string> name;   // a text, when the top object's name is one
    // Kept apart from `name` so that "nazev" holding something other than text can be refused.
    bool nameGiven = false;
    bool versionGiven = false;
    bool charactersGiven = false;
    bool charactersIsArray = false;
    bool membersGiven = false;
    bool membersIsArray = false;
    std::string repeatedKey; // the first key the top object gives twice
    std::string unknownKey;  // the first key the top object should not have
    struct Span {
        std::size_t from = 0, to = 0; // bytes of an object; from == to: not an object
    };
    // One entry per element of the characters' array in order; an element that is not an object
    // gets an empty span.
    std::vector<Span> characters;
    // One entry per element of the members' array, in order.
    std::vector<MemberSeen> members;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t n) override { return number(double(n)); }
    bool number_unsigned(number_unsigned_t n) override { return number(double(n)); }
    bool number_float(number_float_t n, const string_t&) override { return number(n); }
    bool string(string_t& text) override
    {
        // Only values of top-level keys count; the same keys nested deeper are ignored.
        if (atTop() && key_ == formatKey)
            format = text;
        if (atTop() && key_ == nameKey)
            name = text;
        // A string is the right kind only for id and note. For "zivoty": "5" or an unknown key it
        // marks the member's wrong key.
        if (inMember()) {
            if (memberKey_ == idKey)
                members.back().id = text;
            else if (memberKey_ == noteKey)
                members.back().note = text;
            else
                wrongInMember();
        }
        // A string placed directly in the characters' or members' array becomes a non-object entry
        // there.
        return scalar();
    }
    // JSON text never yields binary values; returning false ends the parse as a failure.
    bool binary(binary_t&) override { return false; }
    bool key(string_t& name) override
    {
        if (atTop()) {
            // Only the first repeat is kept, and every key counts toward whether it is given even
            // when its value is wrong.
            if (!keys_.insert(name).second && repeatedKey.empty())
                repeatedKey = name;
            if (name != formatKey && name != versionKey && name != charactersKey && name != membersKey
                && name != nameKey && unknownKey.empty())
                unknownKey = name;
            versionGiven = versionGiven || name == versionKey;
            charactersGiven = charactersGiven || name == charactersKey;
            membersGiven = membersGiven || name == membersKey;
            nameGiven = nameGiven || name == nameKey;
            key_ = name;
        } else if (inMember()) {
            MemberSeen& member = members.back();
            if (!member.keys.insert(name).second && member.repeatedKey.empty())
                member.repeatedKey = name;
            if (name != idKey && name != lifeKey && name != noteKey && member.unknownKey.empty())
                member.unknownKey = name;
            memberKey_ = name;
        }
        return true;
    }
    bool start_object(std::size_t) override
    {
        // depth_ is the depth before this object opens, so 0 means the root.
        if (depth_ == 0)
            rootIsObject = true;
        if (inCharacters())
            characters.push_back({read() - 1, 0}); // the parser has just read its "{"
        // Only the member object itself opens at the members' depth. An object nested as a value
        // inside a member makes inMember true instead, and that value is marked as the wrong kind.
        if (inMembers()) {
            members.emplace_back();
            members.back().isObject = true;
        }
        if (inMember())
            wrongInMember();
        return open();
    }
    bool end_object() override
    {
        --depth_;
        // Only an object closing back to the characters' depth ends a character's span, which runs
        // just past its '}'. Inner objects close at greater depths and are skipped.
        if (inCharacters())
            characters.back().to = read();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (atTop() && key_ == charactersKey) {
            charactersIsArray = true;
            // Records the depth inside the array, so its elements are recognised by depth alone.
            charactersAt_ = depth_ + 1;
        } else if (atTop() && key_ == membersKey) {
            membersIsArray = true;
            membersAt_ = depth_ + 1;
        } else if (inCharacters()) {
            // An array as an element counts as a non-object entry.
            characters.push_back({});
        } else if (inMembers()) {
            members.push_back({});
        } else if (inMember()) {
            wrongInMember();
        }
        return open();
    }
    bool end_array() override
    {
        --depth_;
        // Leaving the characters' or members' array resets its depth to 0, so later values at that
        // depth are not taken as its elements.
        if (depth_ + 1 == charactersAt_)
            charactersAt_ = 0;
        if (depth_ + 1 == membersAt_)
            membersAt_ = 0;
        return true;
    }
    // Any syntax error makes sax_parse return false, and parseParty then reads the text as a
    // character file.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    const char* text_;
    const char* const* furthest_;
    std::size_t depth_ = 0;
    std::size_t charactersAt_ = 0; // the depth inside the characters' array, 0 outside it
    std::size_t membersAt_ = 0;    // the depth inside the members' array, 0 outside it
    std::string key_;              // the top object's key whose value comes next
    std::string memberKey_;        // the member's key whose value comes next
    std::set<std::string> keys_;

    std::size_t read() const { return std::size_t(*furthest_ - text_); }
    // Depth 1 is also the inside of a root array, but no key is set there and rootIsObject stays
    // false.
    bool atTop() const { return depth_ == 1; }
    bool inCharacters() const { return charactersAt_ != 0 && depth_ == charactersAt_; }
    bool inMembers() const { return membersAt_ != 0 && depth_ == membersAt_; }
    bool inMember() const
    {
        // Requires the last member to be an object, so values inside an array element such as
        // [[1]] are never attributed to a member.
        return membersAt_ != 0 && depth_ == membersAt_ + 1 && !members.empty() && members.back().isObject;
    }
    void wrongInMember()
    {
        if (members.back().wrongKey.empty())
            members.back().wrongKey = memberKey_;
    }

    bool open()
    {
        // The depth grows even past the limit, and returning false stops the parse there. tooDeep
        // is checked before every other outcome.
        tooDeep = ++depth_ > deepest;
        return !tooDeep;
    }
    bool number(double n)
    {
        if (atTop() && key_ == versionKey)
            version = n;
        if (inMember()) {
            if (memberKey_ == lifeKey)
                members.back().life = n;
            else
                wrongInMember();
        }
        return scalar();
    }
    bool scalar()
    {
        // A scalar sitting directly in either array becomes a non-object entry, keeping positions
        // aligned with the other list.
        if (inCharacters())
            characters.push_back({});
        if (inMembers())
            members.push_back({});
        return true;
    }
};

PartyRead refused(std::string_view fileName, std::string_view reason)
{
    // A refusal is never reported as a party.
    return {{}, refusal(fileName, reason), false};
}

std::size_t characterCount(std::string_view text)
{
    std::size_t count = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is the number of
    // code points in valid UTF-8: "Žena" is 5 bytes and 4 characters.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

bool isIdCharacter(char c)
{
    // Allows letters, digits, '-' and '_': the base64url alphabet.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// Why a member's play state cannot be taken, or nothing.
std::string memberFault(const MemberSeen& seen, const SavedCharacter& character, PartyMember& member)
{
    // The checks run from the entry's shape to its keys to its values, and only the first fault is
    // reported.
    if (!seen.isObject)
        return "není to záznam člena družiny";
    if (!seen.repeatedKey.empty())
        return "údaj „" + shownPiece(seen.repeatedKey) + "“ je uveden dvakrát";
    if (!seen.unknownKey.empty())
        return "neznámý údaj „" + shownPiece(seen.unknownKey) + "“";
    if (!seen.wrongKey.empty())
        return "údaj „" + shownPiece(seen.wrongKey) + "“ má špatný druh hodnoty";
    for (const std::string_view key : {idKey, lifeKey, noteKey})
        if (!seen.keys.contains(std::string(key)))
            return "chybí údaj „" + std::string(key) + "“";
    if (seen.id->empty() || seen.id->size() > longestId
        || !std::all_of(seen.id->begin(), seen.id->end(), isIdCharacter))
        return "neplatné id „" + shownPiece(*seen.id) + "“";
    const int most = maximumLife(character);
    // Životy must be whole and between 0 and the character's maximum. With a maximum of 12, 12 is
    // taken, while 12.5 and 13 are refused.
    if (std::floor(*seen.life) != *seen.life || *seen.life < 0 || *seen.life > most)
        return "životy musí být celé číslo od 0 do " + std::to_string(most);
    if (characterCount(*seen.note) > longestNote)
        return "poznámka je delší než " + std::to_string(longestNote) + " znaků";
    // The member is written only after every check has passed.
    member.id = *seen.id;
    member.life = int(*seen.life);
    member.note = *seen.note;
    return {};
}

PartyRead asCharacterFile(std::string_view bytes, std::string_view fileName)
{
    ReadResult read = parseCharacter(bytes, fileName);
    if (!read.character)
        return {{}, std::move(read.error), false};
    PartyRead party;
    // A lone character file becomes one unhurt member with no id and no note, and isParty stays
    // false.
    party.party.members.push_back({{}, std::move(*read.character), 0, {}});
    party.party.members.back().life = maximumLife(party.party.members.back().character);
    return party;
}

void appendParty(std::string& out, std::span<const SavedCharacter* const> characters)
{
    // Each character is written in compact form on its own line, with commas between them. The
    // closing "]" is followed by a comma because "verze" always comes next.
    out += "    \"postavy\": [\n";
    for (std::size_t i = 0; i < characters.size(); ++i) {
        out += "        ";
        appendCharacterFile(out, *characters[i], Layout::Compact);
        out += i + 1 < characters.size() ? ",\n" : "\n";
    }
    out += "    ],\n";
}

} // namespace

// Writes version 1: format, then the characters, then the version. Members' play state and the
// party name are not written.
std::string partyFile(std::span<const SavedCharacter> characters)
{
    std::vector<const SavedCharacter*> each;
    for (const SavedCharacter& one : characters)
        each.push_back(&one);
    std::string out = "{\n    \"format\": \"" + std::string(partyFormatName) + "\",\n";
    appendParty(out, each);
    out += "    \"verze\": " + std::to_string(charactersOnlyVersion) + "\n}\n";
    return out;
}

// Writes version 2 with the top-level keys in alphabetical order (clenove, format, nazev, postavy,
// verze) and each member's keys in alphabetical order too. Members and characters are written in
// the same order, which is how parseParty pairs them by index.
std::string partyFile(const Party& party)
{
    std::string out = "{\n    \"clenove\": [";
    std::vector<const SavedCharacter*> each;
    for (std::size_t i = 0; i < party.members.size(); ++i) {
        const PartyMember& member = party.members[i];
        each.push_back(&member.character);
        out += i == 0 ? "\n        {\"id\":" : ",\n        {\"id\":";
        out += '"';
        appendJsonText(out, member.id);
        out += "\",\"poznamka\":\"";
        appendJsonText(out, member.note);
        out += "\",\"zivoty\":" + std::to_string(member.life) + "}";
    }
    out += party.members.empty() ? "],\n" : "\n    ],\n";
    out += "    \"format\": \"" + std::string(partyFormatName) + "\",\n";
    out += "    \"nazev\": \"";
    appendJsonText(out, party.name);
    out += "\",\n";
    // An empty party still writes both arrays, as [].
    if (party.members.empty())
        out += "    \"postavy\": [],\n";
    else
        appendParty(out, each);
    out += "    \"verze\": " + std::to_string(currentVersion) + "\n}\n";
    return out;
}

PartyRead parseParty(std::string_view bytes, std::string_view fileName)
{
    if (bytes.size() > largestFile)
        return asCharacterFile(bytes, fileName);
    std::string_view text = bytes;
    // Spans are offsets into `text`, after the BOM, but the untouched `bytes` go to the character
    // reader.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Both cursors share `furthest`, so PartyCollector always sees how far the parser has read.
    const char* furthest = text.data();
    PartyCollector party(text.data(), &furthest);
    const JsonCursor first{text.data(), &furthest};
    const JsonCursor last{text.data() + text.size(), &furthest};
    // Whatever is no well-formed party is a character file, or is refused as one, with its reasons.
    const bool parsed = nlohmann::json::sax_parse(first, last, &party);
    if (party.tooDeep)
        return refused(fileName, nestedTooDeep());
    // A NUL byte, a root that is not an object, or a missing or different format all send the text
    // to the character reader.
    if (!parsed || text.find('\0') != std::string_view::npos || !party.rootIsObject || party.format != partyFormatName)
        return asCharacterFile(bytes, fileName);

    if (!party.repeatedKey.empty())
        return refused(fileName, "údaj „" + shownPiece(party.repeatedKey) + "“ je v souboru dvakrát");
    // The version must be a whole number of at least 1: 0 and 1.5 are refused.
    if (!party.version || !(*party.version >= 1) || std::floor(*party.version) != *party.version)
        return refused(fileName, "neplatná verze formátu");
    if (*party.version > currentVersion) {
        char shown[32];
        // %.15g shows 3 as "3" and 1e20 as "1e+20".
        std::snprintf(shown, sizeof shown, "%.15g", *party.version);
        return refused(fileName, "je z novější verze programu (verze formátu " + std::string(shown)
                                     + ", tento program zná nejvýše " + std::to_string(currentVersion) + ")");
    }
    const bool playState = *party.version >= 2;
    if (!party.unknownKey.empty())
        return refused(fileName, "neznámý údaj „" + shownPiece(party.unknownKey) + "“");
    // The first version knew neither key; a file that says it is one and has them is not what it says.
    if (!playState && (party.membersGiven || party.nameGiven))
        return refused(fileName, "neznámý údaj „" + std::string(party.membersGiven ? membersKey : nameKey) + "“");
    if (!party.charactersGiven)
        return refused(fileName, "chybí seznam postav");
    if (!party.charactersIsArray)
        return refused(fileName, "údaj „postavy“ není seznam (pole JSON)");
    // Only version 1 needs a character; a version 2 party may be empty.
    if (!playState && party.characters.empty())
        return refused(fileName, "družina nemá žádnou postavu");
    if (playState) {
        if (!party.membersGiven)
            return refused(fileName, "chybí seznam členů družiny");
        if (!party.membersIsArray)
            return refused(fileName, "údaj „clenove“ není seznam (pole JSON)");
        // Entries are counted whatever their kind, so the pairing by index holds before any entry
        // is checked.
        if (party.members.size() != party.characters.size())
            return refused(fileName, "seznam členů družiny (" + std::to_string(party.members.size())
                                         + ") neodpovídá seznamu postav (" + std::to_string(party.characters.size())
                                         + ")");
        if (party.nameGiven && !party.name)
            return refused(fileName, "údaj „nazev“ není text");
        if (party.name && characterCount(*party.name) > longestPartyName)
            return refused(fileName, "název družiny je delší než " + std::to_string(longestPartyName) + " znaků");
    }

    PartyRead read;
    read.isParty = true;
    read.party.name = party.name.value_or("");
    std::set<std::string> ids;
    for (std::size_t i = 0; i < party.characters.size(); ++i) {
        const auto& [from, to] = party.characters[i];
        const std::string which = "postava č. " + std::to_string(i + 1) + ": ";
        // An empty span means the element was not an object.
        if (from == to)
            return refused(fileName, which + "není to soubor postavy");
        // Each character is parsed from its own bytes, so its reasons are the same as for a
        // separate file.
        ReadResult one = parseCharacter(text.substr(from, to - from), fileName);
        if (!one.character)
            return refused(fileName, which + one.reason);
        PartyMember member{{}, std::move(*one.character), 0, {}};
        // Starts unhurt with no id; version 1 files keep it that way, and version 2 overwrites it
        // from the member's entry.
        member.life = maximumLife(member.character);
        if (playState) {
            if (const std::string fault = memberFault(party.members[i], member.character, member); !fault.empty())
                return refused(fileName, "člen družiny č. " + std::to_string(i + 1) + ": " + fault);
            // Ids must be unique within the party; the first repeat found is refused.
            if (!ids.insert(member.id).second)
                return refused(fileName, "id „" + shownPiece(member.id) + "“ má v družině více členů");
        }
        read.party.members.push_back(std::move(member));
    }
    return read;
}

CharactersRead parseCharacters(std::string_view bytes, std::string_view fileName)
{
    PartyRead read = parseParty(bytes, fileName);
    if (!read.error.empty())
        return {{}, std::move(read.error)};
    // A version 2 party without members is read fine by parseParty but gives no characters, so it
    // is refused here.
    if (read.party.members.empty())
        return {{}, refusal(fileName, "družina nemá žádnou postavu")};
    CharactersRead characters;
    for (PartyMember& member : read.party.members)
        characters.characters.push_back(std::move(member.character));
    return characters;
}

} // namespace character
