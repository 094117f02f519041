/*
 * Writes a character record and its run input as JSON with sorted keys, and reads such JSON back
 * under strict rules. Writing builds the text directly from the field tables, either indented or
 * on one line. Reading first checks the size, the byte order mark, blankness, binary bytes and
 * UTF-8. It then drives nlohmann's SAX parser with a Collector, which keeps the top two levels as
 * Node trees, notes repeated keys, excess nesting and lone surrogate escapes, and copies the raw
 * text of the format value. parseCharacter then checks the tree step by step and returns the first
 * refusal, as a full sentence and as the bare reason.
 */
#include "character/character_file.h"

#include "character/json_cursor.h"
#include "character/party_file.h"
#include "character/shown_text.h"
#include "character/utf8.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace character {

namespace {

constexpr std::string_view formatName = "tolem-postava";
constexpr std::string_view postavaKey = "postava";
constexpr std::string_view runKey = "vstup";
constexpr std::string_view raceKey = "rasa";
constexpr std::string_view professionKey = "povolani";
constexpr std::string_view levelKey = "uroven";
constexpr int currentVersion = 1;
// Deeper than any character file, shallow enough that no stack grows without bound.
constexpr std::size_t deepest = 1024;

// The record's fields in the order the file lists them: sorted by name.
constexpr auto sortedFields = [] {
    // Starts from the identity order 0, 1, 2 … and sorts the indices by field name at compile
    // time. Writing can then walk postavaFields in name order without reordering the table.
    std::array<std::size_t, rules::Postava::fieldCount> order{};
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(),
              [](std::size_t a, std::size_t b) { return rules::postavaFields[a].name < rules::postavaFields[b].name; });
    return order;
}();

// The run input's texts, sorted by key as the file lists them.
constexpr std::array<std::pair<std::string_view, std::string rules::RunInput::*>, 3> runFields{{
    {professionKey, &rules::RunInput::profession},
    {raceKey, &rules::RunInput::race},
    {levelKey, &rules::RunInput::level},
}};

// Writes a quoted JSON string; `appendJsonText` does the escaping.
void appendString(std::string& out, std::string_view text)
{
    out += '"';
    appendJsonText(out, text);
    out += '"';
}

// ---- reading ----

// What the reader keeps of a value: objects and texts to the depth of the
// record's fields, of anything deeper only that it was there.
struct Node {
    enum class Kind { Object, Array, String, Number, Boolean, Null } kind = Kind::Null;
    std::string text;                   // a string's
    double number = 0;                  // a number's
    // Filled only for the root object and its direct object members. Deeper containers keep an
    // empty map, because `place` returns null for them.
    std::map<std::string, Node> fields; // an object's, at depth 0 and 1
};

// Builds the Node tree through the parser's events: a key is compared after
// its escapes are decoded, so a key given twice is found however it is spelled.
class Collector final : public nlohmann::json_sax<nlohmann::json> {
public:
    // `furthest` is the pointer that the JsonCursors in parseCharacter share. `read()` measures
    // from it how many bytes have been consumed, for error lines and for slicing out the format
    // value.
    Collector(const char* text, const char* const* furthest) : text_(text), furthest_(furthest) {}

    Node root;
    std::string repeatedKey;   // the first key given twice in one object
    bool tooDeep = false;      // nesting past `deepest`
    std::size_t errorAt = 0;   // bytes read when the text was refused
    std::string loneSurrogate; // the escape of half a UTF-16 pair, when that was the error
    std::string formatJson;    // the top object's "format" as written

    bool null() override { return value(Node::Kind::Null); }
    bool boolean(bool) override { return value(Node::Kind::Boolean); }
    bool number_integer(number_integer_t n) override { return number(double(n)); }
    bool number_unsigned(number_unsigned_t n) override { return number(double(n)); }
    bool number_float(number_float_t n, const string_t&) override { return number(n); }
    bool string(string_t& text) override
    {
        // Below the kept depth the text is dropped, but `ended` still runs so that a string format
        // value is captured.
        if (Node* node = place(Node::Kind::String))
            node->text = std::move(text);
        return ended(Node::Kind::String);
    }
    // Returning false aborts the parse if a binary value is ever reported.
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return open(place(Node::Kind::Object), true); }
    bool key(string_t& name) override
    {
        Frame& frame = frames_.back();
        if (!frame.keys.insert(name).second && repeatedKey.empty())
            repeatedKey = name;
        frame.pendingKey = std::move(name);
        // At the top object's format key, remember how far reading has got, so that `ended` can
        // slice out the value text that follows. That slice may begin before the colon, which
        // `ended` trims away.
        if (frames_.size() == 1 && frame.pendingKey == formatKey)
            formatFrom_ = read();
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(place(Node::Kind::Array), false); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::detail::exception& error) override
    {
        errorAt = position;
        // The parser's message is searched for the word "surrogate" to tell a lone UTF-16 half
        // from other errors. The escape itself is then pulled out of the refused token.
        if (std::string_view(error.what()).find("surrogate") != std::string_view::npos)
            loneSurrogate = lastSurrogateEscape(lastToken);
        return false;
    }

private:
    struct Frame {
        Node* node = nullptr; // null below the depth that is kept
        bool object = false;
        std::string pendingKey;
        // The keys already seen in this object, used to find `repeatedKey`.
        std::set<std::string> keys;
    };

    const char* text_;
    const char* const* furthest_;
    std::vector<Frame> frames_;
    // Set only between the top-level format key and the end of its value; npos otherwise.
    std::size_t formatFrom_ = std::string::npos;

    std::size_t read() const { return std::size_t(*furthest_ - text_); }

    // Where the next value goes in the tree, or null where nothing is kept.
    Node* place(Node::Kind kind)
    {
        // The root value goes into `root`. A value inside an object frame that keeps its node goes
        // under the pending key. Array elements and anything deeper get no node. A kept slot is
        // reset first, so the later value of a repeated key replaces the earlier one.
        Node* node = nullptr;
        if (frames_.empty())
            node = &root;
        else if (Frame& frame = frames_.back(); frame.node && frame.object)
            node = &frame.node->fields[frame.pendingKey];
        if (node) {
            *node = Node{};
            node->kind = kind;
        }
        return node;
    }

    bool number(double n)
    {
        if (Node* node = place(Node::Kind::Number))
            node->number = n;
        return ended(Node::Kind::Number);
    }

    bool value(Node::Kind kind)
    {
        place(kind);
        return ended(kind);
    }

    bool open(Node* node, bool object)
    {
        // Checked before pushing, so at most `deepest` frames ever exist. The error position is
        // how far reading had got when the extra bracket arrived.
        if (frames_.size() >= deepest) {
            tooDeep = true;
            errorAt = read();
            return false;
        }
        // Only frames 0 and 1, the root and its direct children, keep their node. From depth two
        // down the frame holds null, so `place` stores nothing below it.
        frames_.push_back({frames_.size() < 2 ? node : nullptr, object, {}, {}});
        return true;
    }

    bool close()
    {
        const Node::Kind kind = frames_.back().object ? Node::Kind::Object : Node::Kind::Array;
        frames_.pop_back();
        return ended(kind);
    }

    // A value is whole: the format's, when it ends in the top object, is kept as written.
    bool ended(Node::Kind kind)
    {
        // Only a value that finishes while exactly one frame is open, that is a direct member of
        // the top object, can belong to the format key, and `formatFrom_` narrows it to that key.
        // An object or array given as the format ends when its closing bracket brings the stack
        // back to one frame, so its whole text is taken.
        if (frames_.size() != 1 || formatFrom_ == std::string::npos)
            return true;
        std::string_view written(text_ + formatFrom_, read() - formatFrom_);
        if (kind == Node::Kind::Number || kind == Node::Kind::Boolean || kind == Node::Kind::Null)
            written.remove_suffix(1); // the parser read one byte past a number or a word
        // The slice can still hold the colon and whitespace after the key, so both ends are
        // stripped of them.
        const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':'; };
        while (!written.empty() && blank(written.front()))
            written.remove_prefix(1);
        while (!written.empty() && blank(written.back()))
            written.remove_suffix(1);
        // Only a readable start is kept, for the refusal message. Clearing `formatFrom_` stops
        // later values from overwriting it.
        formatJson = utf8Prefix(written);
        formatFrom_ = std::string::npos;
        return true;
    }

    // Enough of a long value to show its start.
    static std::string utf8Prefix(std::string_view text)
    {
        // Past 400 bytes, the cut steps back from byte 400 while that byte is a UTF-8 continuation
        // byte, so no character is split. For example, a two-byte letter at bytes 399 and 400
        // moves the cut to 399.
        constexpr std::size_t most = 400;
        if (text.size() <= most)
            return std::string(text);
        std::size_t end = most;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return std::string(text.substr(0, end)) + "…";
    }

    // The \uXXXX of half a pair nearest the end of the token the parser refused.
    static std::string lastSurrogateEscape(std::string_view token)
    {
        const auto isHalf = [](std::string_view hex) {
            // A high or low surrogate has D as its first hex digit and 8 to F as its second.
            return (hex[0] == 'd' || hex[0] == 'D')
                   && std::string_view("89abcdefABCDEF").find(hex[1]) != std::string_view::npos;
        };
        // Six-byte windows are tried from the end backwards, so the escape nearest the end of the
        // token wins. A token shorter than six bytes yields nothing.
        for (std::size_t at = token.size(); at >= 6; --at) {
            const std::size_t from = at - 6;
            if (token[from] == '\\' && token[from + 1] == 'u' && isHalf(token.substr(from + 2, 4)))
                return std::string(token.substr(from, 6));
        }
        return {};
    }
};

std::string lineOf(std::string_view text, std::size_t read)
{
    // `read` counts the byte at fault: the lines before it, and its own.
    const std::size_t before = std::min(read == 0 ? 0 : read - 1, text.size());
    return std::to_string(std::count(text.begin(), text.begin() + std::ptrdiff_t(before), '\n') + 1);
}

ReadResult refused(std::string_view fileName, std::string_view reason)
{
    // `error` holds the whole sentence; `reason` holds the bare reason for callers that word their
    // own sentence.
    return {std::nullopt, refusal(fileName, reason), std::string(reason)};
}

std::string inQuotes(std::string_view text)
{
    return "„" + shownPiece(text) + "“";
}

// A version as a number says it: 2, not 2.0.
std::string versionText(double number)
{
    char text[32];
    // Below 1e15, a whole number prints exactly with no decimals, so 2.0 becomes "2". Larger
    // values use 17 significant digits, so the shown version does not round to another number.
    const int length = number < 1e15 ? std::snprintf(text, sizeof text, "%.0f", number)
                                     : std::snprintf(text, sizeof text, "%.17g", number);
    // A negative snprintf result gives an empty text.
    return std::string(text, std::size_t(std::max(length, 0)));
}

// The first key, in the file's sorted order, that `known` lacks.
const std::string* unknownKey(const Node& object, std::initializer_list<std::string_view> known)
{
    // std::map iterates keys in sorted byte order, so the smallest unknown key is the one
    // reported.
    for (const auto& [key, value] : object.fields)
        if (std::find(known.begin(), known.end(), key) == known.end())
            return &key;
    return nullptr;
}

enum class TextRead { Taken, NotText, TooLong };

TextRead readText(const Node& object, std::string_view key, std::string& target)
{
    const auto found = object.fields.find(std::string(key));
    // A missing key reads as an empty text, not as a refusal.
    if (found == object.fields.end()) {
        target.clear();
        return TextRead::Taken;
    }
    if (found->second.kind != Node::Kind::String)
        return TextRead::NotText;
    const std::string& text = found->second.text;
    // The byte size is a cheap first bound, since a text of at most `longestField` bytes cannot
    // have more code points than that. Only a longer text is cut to `longestField` characters and
    // compared. A cut shorter than the text means the text has too many.
    if (text.size() > longestField && utf8::first(text, longestField).size() < text.size())
        return TextRead::TooLong;
    target = text;
    return TextRead::Taken;
}

std::string textProblem(TextRead read, std::string_view key)
{
    if (read == TextRead::NotText)
        return "údaj „" + std::string(key) + "“ není text";
    // Any read other than NotText is worded as too long; callers pass only refusals.
    return "údaj „" + std::string(key) + "“ je delší než " + std::to_string(longestField) + " znaků";
}

// Bytes no text file holds: what a PDF, an image or an archive is made of.
bool looksBinary(std::string_view text)
{
    // A UTF-16 byte order mark exempts the text from the binary test. UTF-8 validation then
    // refuses it with its own reason.
    if (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF")
        return false; // UTF-16: text, in another encoding
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // Tab, newline, carriage return and form feed are allowed. Any other byte below 0x20, NUL
        // included, marks the text as binary.
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f';
    });
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void appendJsonText(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t from = at;
            // A multi-byte sequence is copied as it stands, even when it really encodes U+FFFD.
            // Only a single byte that decodes to the replacement character is replaced by U+FFFD's
            // three bytes.
            if (utf8::next(text, at) == utf8::replacement && at - from == 1)
                out += "\xEF\xBF\xBD";
            else
                out.append(text.substr(from, at - from));
            continue;
        }
        ++at;
        switch (byte) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += char(byte);
            }
        }
    }
}

// The top keys are written by hand in sorted order (format, postava, verze, vstup), and each inner
// object's fields are written sorted too. Indented layout puts four spaces before top keys and
// eight before inner ones. Compact layout adds no whitespace.
void appendCharacterFile(std::string& out, const SavedCharacter& saved, Layout layout)
{
    const bool indented = layout == Layout::Indented;
    const std::string_view open = indented ? "{\n" : "{";
    const std::string_view colon = indented ? ": " : ":";
    const std::string_view comma = indented ? ",\n" : ",";
    const std::string_view end = indented ? "\n" : "";
    const std::string_view outer = indented ? "    " : "";
    const std::string_view inner = indented ? "        " : "";
    const auto member = [&](std::string_view indent, std::string_view key) {
        out += indent;
        appendString(out, key);
        out += colon;
    };

    out += open;
    member(outer, formatKey);
    appendString(out, formatName);
    out += comma;
    member(outer, postavaKey);
    out += open;
    for (std::size_t i = 0; i < sortedFields.size(); ++i) {
        const rules::PostavaField& field = rules::postavaFields[sortedFields[i]];
        member(inner, field.name);
        appendString(out, saved.postava.*field.member);
        // The last member ends with `end` instead of a comma: a newline when indented, nothing
        // when compact.
        out += i + 1 < sortedFields.size() ? comma : end;
    }
    out += outer;
    out += '}';
    out += comma;
    member(outer, versionKey);
    // The current version is written whatever version the record was read from.
    out += std::to_string(currentVersion);
    out += comma;
    member(outer, runKey);
    out += open;
    for (std::size_t i = 0; i < runFields.size(); ++i) {
        member(inner, runFields[i].first);
        appendString(out, saved.run.*runFields[i].second);
        out += i + 1 < runFields.size() ? comma : end;
    }
    out += outer;
    out += '}';
    out += end;
    out += '}';
    out += end;
}

std::string characterFile(const SavedCharacter& saved, Layout layout)
{
    std::string out;
    // Room for a typical file is reserved up front; a longer record just grows the string.
    out.reserve(2048);
    appendCharacterFile(out, saved, layout);
    return out;
}

std::string refusal(std::string_view fileName, std::string_view reason)
{
    return "Soubor „" + shownEnd(fileName, 100) + "“ nelze otevřít: " + std::string(reason) + ".";
}

constexpr std::string_view tooBigReason = "je větší než 1 MiB";

std::string_view nestedTooDeep()
{
    return "údaje jsou vnořené příliš hluboko";
}

std::string tooBig(std::string_view fileName)
{
    return refusal(fileName, tooBigReason);
}

ReadResult parseCharacter(std::string_view bytes, std::string_view fileName)
{
    // Checked before anything else, so an oversized input costs no further work.
    if (bytes.size() > largestFile)
        return {std::nullopt, tooBig(fileName), std::string(tooBigReason)};

    std::string_view text = bytes;
    // A UTF-8 byte order mark is dropped; it is not part of the JSON.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // This also catches empty input, since all_of over an empty range is true.
    if (std::all_of(text.begin(), text.end(), isBlank))
        return refused(fileName, "soubor je prázdný");
    const bool valid = utf8::valid(text);
    // Control bytes alone do not refuse valid UTF-8 that opens with a brace; such text goes on to
    // the parser, which reports a line. Binary-looking text that is not UTF-8, or does not open an
    // object, is refused as not a character file. The index is in range because the blank test
    // above leaves at least one byte that is not blank.
    if (looksBinary(text) && (!valid || text[text.find_first_not_of(" \t\n\r\v\f")] != '{'))
        return refused(fileName, "není to soubor postavy");
    if (!valid)
        return refused(fileName, "text není v kódování UTF-8");

    // Both cursors advance `furthest`, and Collector reads it to measure positions.
    const char* furthest = text.data();
    Collector collector(text.data(), &furthest);
    const JsonCursor first{text.data(), &furthest};
    const JsonCursor last{text.data() + text.size(), &furthest};
    // The parser takes a NUL byte for the end of the text: what follows it is unread.
    const bool parsed = nlohmann::json::sax_parse(first, last, &collector);
    // A parse that stopped at a NUL and succeeded is still refused. Passing nul + 1 counts the NUL
    // itself, as lineOf expects, so the reported line is the NUL's.
    if (const std::size_t nul = text.find('\0'); parsed && nul != std::string_view::npos)
        return refused(fileName, "není to platný JSON (chyba na řádku " + lineOf(text, nul + 1) + ")");
    if (!parsed) {
        // Depth is tested first, because the refusal in `open` also makes the parse fail with
        // `errorAt` set.
        if (collector.tooDeep)
            return refused(fileName, nestedTooDeep());
        if (!collector.loneSurrogate.empty())
            return refused(fileName, "text obsahuje osamocenou polovinu znaku " + inQuotes(collector.loneSurrogate)
                                         + " (chyba na řádku " + lineOf(text, collector.errorAt) + ")");
        return refused(fileName, "není to platný JSON (chyba na řádku " + lineOf(text, collector.errorAt) + ")");
    }
    // A repeated key at any depth refuses a file that is otherwise well formed.
    if (!collector.repeatedKey.empty())
        return refused(fileName, "údaj " + inQuotes(collector.repeatedKey) + " je v souboru dvakrát");

    const Node& root = collector.root;
    if (root.kind != Node::Kind::Object)
        return refused(fileName, "není to soubor postavy");
    const auto field = [&](std::string_view key) -> const Node* {
        const auto found = root.fields.find(std::string(key));
        return found == root.fields.end() ? nullptr : &found->second;
    };

    const Node* format = field(formatKey);
    if (!format)
        return refused(fileName, "není to soubor postavy (chybí údaj „" + std::string(formatKey) + "“)");
    // A party file is recognised by its format name and gets its own reason.
    if (format->kind == Node::Kind::String && format->text == partyFormatName)
        return refused(fileName, "je to družina postav, ne jedna postava (družinu otevře webová verze "
                                 "a příkaz tolem export)");
    // A format that is a string is shown decoded. Any other kind is shown as written, from the raw
    // text Collector kept.
    if (format->kind != Node::Kind::String || format->text != formatName)
        return refused(fileName,
                       "není to soubor postavy (formát "
                           + inQuotes(format->kind == Node::Kind::String ? format->text : collector.formatJson)
                           + ", ne „" + std::string(formatName) + "“)");

    const Node* version = field(versionKey);
    // The version must be a whole number of at least one. The negated comparison refuses anything
    // not at least one, and the floor test refuses fractions such as 1.5.
    if (!version || version->kind != Node::Kind::Number || !(version->number >= 1)
        || std::floor(version->number) != version->number)
        return refused(fileName, "neplatná verze formátu");
    // The version is compared before unknown keys are looked for. A newer file then gets the
    // newer-version message even when it carries keys this program does not know.
    if (version->number > currentVersion)
        return refused(fileName, "je z novější verze programu (verze formátu " + versionText(version->number)
                                     + ", tento program zná nejvýše " + std::to_string(currentVersion) + ")");
    if (const std::string* unknown = unknownKey(root, {formatKey, versionKey, postavaKey, runKey}))
        return refused(fileName, "neznámý údaj " + inQuotes(*unknown));

    const Node* postava = field(postavaKey);
    if (!postava)
        return refused(fileName, "chybí údaje postavy");
    if (postava->kind != Node::Kind::Object)
        return refused(fileName, "údaje postavy nejsou objekt JSON");
    // `vstup` is optional; when it is absent, an empty object stands in below, so every run text
    // reads as empty.
    const Node* run = field(runKey);
    if (run && run->kind != Node::Kind::Object)
        return refused(fileName, "údaj „" + std::string(runKey) + "“ není objekt JSON");

    if (postava->fields.empty())
        return refused(fileName, "postava nemá žádný údaj");
    // Every key in the record must be one the field table knows. Fields the file leaves out read
    // as empty texts.
    for (const auto& entry : postava->fields) {
        const bool known = std::any_of(rules::postavaFields.begin(), rules::postavaFields.end(),
                                       [&](const rules::PostavaField& f) { return f.name == entry.first; });
        if (!known)
            return refused(fileName, "neznámý údaj postavy " + inQuotes(entry.first));
    }
    SavedCharacter saved;
    // Fields are checked in table order, so when several texts are bad, the first one in the table
    // is named.
    for (const rules::PostavaField& f : rules::postavaFields)
        if (const TextRead read = readText(*postava, f.name, saved.postava.*f.member); read != TextRead::Taken)
            return refused(fileName, textProblem(read, f.name));

    const Node noRun{Node::Kind::Object, {}, 0, {}};
    const Node& runObject = run ? *run : noRun;
    // Unknown run keys, and bad run texts below, are named with the `vstup.` prefix, as a path
    // into the file.
    if (const std::string* unknown = unknownKey(runObject, {raceKey, professionKey, levelKey}))
        return refused(fileName, "neznámý údaj " + inQuotes(std::string(runKey) + "." + *unknown));
    const std::pair<std::string_view, std::string*> runTexts[] = {
        {raceKey, &saved.run.race}, {professionKey, &saved.run.profession}, {levelKey, &saved.run.level}};
    for (const auto& [key, target] : runTexts)
        if (const TextRead read = readText(runObject, key, *target); read != TextRead::Taken)
            return refused(fileName, textProblem(read, std::string(runKey) + "." + std::string(key)));
    // `run.name` is not stored under `vstup`; it is taken from the record's name.
    saved.run.name = saved.postava.Jmeno;

    return {std::move(saved), {}, {}};
}

} // namespace character
