#include "character/party_file.h"

#include "character/json_cursor.h"
#include "character/shown_text.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <optional>
#include <set>

namespace character {

namespace {

constexpr std::string_view formatKey = "format";
constexpr std::string_view versionKey = "verze";
constexpr std::string_view charactersKey = "postavy";
constexpr int currentVersion = 1;
// A party holds objects holding objects: deeper is no party, and no stack grows without bound.
constexpr std::size_t deepest = 64;

// What the party's top object says, and where each of its characters stands
// in the text; what the characters say is left to the character reader.
class PartyCollector final : public nlohmann::json_sax<nlohmann::json> {
public:
    PartyCollector(const char* text, const char* const* furthest) : text_(text), furthest_(furthest) {}

    bool rootIsObject = false;
    bool tooDeep = false;
    std::optional<std::string> format; // a text, when the top object's format is one
    std::optional<double> version;     // a number, when the top object's version is one
    bool versionGiven = false;
    bool charactersGiven = false;
    bool charactersIsArray = false;
    std::string repeatedKey; // the first key the top object gives twice
    std::string unknownKey;  // the first key the top object should not have
    struct Span {
        std::size_t from = 0, to = 0; // bytes of an object; from == to: not an object
    };
    std::vector<Span> characters;

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t n) override { return number(double(n)); }
    bool number_unsigned(number_unsigned_t n) override { return number(double(n)); }
    bool number_float(number_float_t n, const string_t&) override { return number(n); }
    bool string(string_t& text) override
    {
        if (atTop() && key_ == formatKey)
            format = text;
        return scalar();
    }
    bool binary(binary_t&) override { return false; }
    bool key(string_t& name) override
    {
        if (atTop()) {
            if (!keys_.insert(name).second && repeatedKey.empty())
                repeatedKey = name;
            if (name != formatKey && name != versionKey && name != charactersKey && unknownKey.empty())
                unknownKey = name;
            versionGiven = versionGiven || name == versionKey;
            charactersGiven = charactersGiven || name == charactersKey;
            key_ = name;
        }
        return true;
    }
    bool start_object(std::size_t) override
    {
        if (depth_ == 0)
            rootIsObject = true;
        if (inCharacters())
            characters.push_back({read() - 1, 0}); // the parser has just read its "{"
        return open();
    }
    bool end_object() override
    {
        --depth_;
        if (inCharacters())
            characters.back().to = read();
        return true;
    }
    bool start_array(std::size_t) override
    {
        if (atTop() && key_ == charactersKey) {
            charactersIsArray = true;
            charactersAt_ = depth_ + 1;
        } else if (inCharacters()) {
            characters.push_back({});
        }
        return open();
    }
    bool end_array() override
    {
        --depth_;
        if (depth_ + 1 == charactersAt_)
            charactersAt_ = 0;
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    const char* text_;
    const char* const* furthest_;
    std::size_t depth_ = 0;
    std::size_t charactersAt_ = 0; // the depth inside the characters' array, 0 outside it
    std::string key_;              // the top object's key whose value comes next
    std::set<std::string> keys_;

    std::size_t read() const { return std::size_t(*furthest_ - text_); }
    bool atTop() const { return depth_ == 1; }
    bool inCharacters() const { return charactersAt_ != 0 && depth_ == charactersAt_; }

    bool open()
    {
        tooDeep = ++depth_ > deepest;
        return !tooDeep;
    }
    bool number(double n)
    {
        if (atTop() && key_ == versionKey)
            version = n;
        return scalar();
    }
    bool scalar()
    {
        if (inCharacters())
            characters.push_back({});
        return true;
    }
};

CharactersRead refused(std::string_view fileName, std::string_view reason)
{
    return {{}, refusal(fileName, reason)};
}

CharactersRead asCharacterFile(std::string_view bytes, std::string_view fileName)
{
    ReadResult read = parseCharacter(bytes, fileName);
    if (!read.character)
        return {{}, std::move(read.error)};
    return {{std::move(*read.character)}, {}};
}

} // namespace

std::string partyFile(std::span<const SavedCharacter> characters)
{
    std::string out = "{\n    \"format\": \"" + std::string(partyFormatName) + "\",\n    \"postavy\": [\n";
    for (std::size_t i = 0; i < characters.size(); ++i) {
        out += "        ";
        appendCharacterFile(out, characters[i], Layout::Compact);
        out += i + 1 < characters.size() ? ",\n" : "\n";
    }
    out += "    ],\n    \"verze\": " + std::to_string(currentVersion) + "\n}\n";
    return out;
}

CharactersRead parseCharacters(std::string_view bytes, std::string_view fileName)
{
    if (bytes.size() > largestFile)
        return asCharacterFile(bytes, fileName);
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    const char* furthest = text.data();
    PartyCollector party(text.data(), &furthest);
    const JsonCursor first{text.data(), &furthest};
    const JsonCursor last{text.data() + text.size(), &furthest};
    // Whatever is no well-formed party is a character file, or is refused as one, with its reasons.
    const bool parsed = nlohmann::json::sax_parse(first, last, &party);
    if (party.tooDeep)
        return refused(fileName, nestedTooDeep());
    if (!parsed || text.find('\0') != std::string_view::npos || !party.rootIsObject || party.format != partyFormatName)
        return asCharacterFile(bytes, fileName);

    if (!party.repeatedKey.empty())
        return refused(fileName, "údaj „" + shownPiece(party.repeatedKey) + "“ je v souboru dvakrát");
    if (!party.version || !(*party.version >= 1) || std::floor(*party.version) != *party.version)
        return refused(fileName, "neplatná verze formátu");
    if (*party.version > currentVersion) {
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.15g", *party.version);
        return refused(fileName, "je z novější verze programu (verze formátu " + std::string(shown)
                                     + ", tento program zná nejvýše " + std::to_string(currentVersion) + ")");
    }
    if (!party.unknownKey.empty())
        return refused(fileName, "neznámý údaj „" + shownPiece(party.unknownKey) + "“");
    if (!party.charactersGiven)
        return refused(fileName, "chybí seznam postav");
    if (!party.charactersIsArray)
        return refused(fileName, "údaj „postavy“ není seznam (pole JSON)");
    if (party.characters.empty())
        return refused(fileName, "družina nemá žádnou postavu");

    CharactersRead read;
    for (std::size_t i = 0; i < party.characters.size(); ++i) {
        const auto& [from, to] = party.characters[i];
        const std::string which = "postava č. " + std::to_string(i + 1) + ": ";
        if (from == to)
            return refused(fileName, which + "není to soubor postavy");
        ReadResult one = parseCharacter(text.substr(from, to - from), fileName);
        if (!one.character)
            return refused(fileName, which + one.reason);
        read.characters.push_back(std::move(*one.character));
    }
    return read;
}

} // namespace character
