// Fills the rules' race, profession and level texts and the command line's
// commands and options into the manual page and the shell completion, so that
// neither keeps a copy of its own.
// Usage: fill_vocabulary TEMPLATE OUTPUT [NAME=VALUE]...
// Each @TOLEM_NAME@ in the template is replaced; an unknown one is an error.
#include "character/character_file.h"
#include "character/output_formats.h"
#include "cli/command_words.h"
#include "packaging/version.h"
#include "rules/repetition.h"
#include "rules/vocabulary.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace {

// Joins the words with the separator between them and none at either end: {"a", "b", "c"} with ",
// " gives "a, b, c", and an empty span gives an empty string.
std::string joined(std::span<const std::string_view> words, std::string_view separator)
{
    std::string text;
    for (const auto word : words) {
        if (!text.empty())
            text += separator;
        text += word;
    }
    return text;
}

// The shell template puts these words into arrays unquoted.
bool shellSafe(std::string_view word)
{
    // An empty word is refused as well, like any word holding a blank, a quote, an expansion,
    // redirection, glob or assignment character.
    return !word.empty() && word.find_first_of(" \t\n\"'`$\\;&|<>()[]{}*?!#~=") == std::string_view::npos;
}

// Maps each placeholder name, without its @ signs, to its text. A profession whose subprofessions
// are "x" and "y" adds the bash entry [name]="x y" and the list entry "name (x, y)". `.value()`
// throws when a profession has no pair, so every profession must have one.
std::map<std::string, std::string> placeholders()
{
    std::string subprofessions; // bash associative array entries
    std::string professionsWithSubprofessions;
    for (const auto profession : rules::professionNames()) {
        const auto pair = rules::subpovolaniFor(profession).value();
        subprofessions += (subprofessions.empty() ? "" : " ") + std::string("[") + std::string(profession) + "]=\""
                          + pair.first + " " + pair.second + "\"";
        professionsWithSubprofessions += (professionsWithSubprofessions.empty() ? "" : ", ") + std::string(profession)
                                         + " (" + pair.first + ", " + pair.second + ")";
    }
    std::map<std::string, std::string> values{
        {"TOLEM_RACES", joined(rules::raceNames(), " ")},
        {"TOLEM_PROFESSIONS", joined(rules::professionNames(), " ")},
        {"TOLEM_LEVELS", joined(rules::levelNames(), " ")},
        {"TOLEM_SUBPROFESSIONS", subprofessions},
        {"TOLEM_RACE_LIST", joined(rules::raceNames(), ", ")},
        {"TOLEM_PROFESSION_LIST", professionsWithSubprofessions},
        {"TOLEM_LEVEL_LIST", joined(rules::levelNames(), ", ")},
        {"TOLEM_VERSION", tolem::version},
        {"TOLEM_OUTPUT_FORMATS", joined(character::outputFormatNames, " ")},
        {"TOLEM_COUNT_RANGE", rules::countRange()},
        {"TOLEM_SEED_RANGE", rules::seedRange()},
        {"TOLEM_FIELD_COUNT", std::to_string(rules::Postava::fieldCount)},
        {"TOLEM_MIME_TYPE", std::string(character::mimeType)},
    };
    // TOLEM_COMMANDS, and each command's options as TOLEM_GENERUJ_OPTIONS and the like.
    std::string commands;
    // Each command's name goes into TOLEM_COMMANDS, and its options go under a key of its own made
    // by upper-casing the name: a command "ab" with options "c" and "d" gives TOLEM_AB_OPTIONS =
    // "--c --d". A command without options gets an empty value.
    for (const cli::CommandRow& command : cli::commandRows) {
        commands += (commands.empty() ? "" : " ") + std::string(command.name);
        std::string key = "TOLEM_";
        for (const char* c = command.name; *c; ++c)
            key += char(std::toupper(static_cast<unsigned char>(*c)));
        std::string options;
        for (const cli::OptionRow& option : command.options)
            options += (options.empty() ? "--" : " --") + std::string(option.name);
        values[key + "_OPTIONS"] = options;
    }
    values["TOLEM_COMMANDS"] = commands;
    return values;
}

// Checks the same words that placeholders() writes unquoted into shell arrays, including both
// halves of every subprofession pair.
bool allShellSafe()
{
    for (const auto list : {rules::raceNames(), rules::professionNames(), rules::levelNames()})
        for (const auto word : list)
            if (!shellSafe(word))
                return false;
    for (const auto profession : rules::professionNames()) {
        const auto pair = rules::subpovolaniFor(profession).value();
        if (!shellSafe(pair.first) || !shellSafe(pair.second))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong arguments exit with 2; unusable vocabulary or a file that cannot be read or written
    // exits with 1.
    if (argc < 3) {
        std::cerr << "usage: fill_vocabulary TEMPLATE OUTPUT [NAME=VALUE]...\n";
        return 2;
    }
    if (!allShellSafe()) {
        std::cerr << "fill_vocabulary: a race, profession or level text needs quoting in the shell\n";
        return 1;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "fill_vocabulary: cannot read " << argv[1] << '\n';
        return 1;
    }
    // The template is read whole and in binary, so its line endings reach the output unchanged.
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto values = placeholders();
    // Command-line values are set after the built-in ones, so they add placeholders or replace
    // built-in values. Only the first '=' splits, so a value may contain '='.
    for (int i = 3; i < argc; ++i) {
        const std::string_view assignment = argv[i];
        const auto equals = assignment.find('=');
        if (equals == std::string_view::npos) {
            std::cerr << "fill_vocabulary: not NAME=VALUE: " << assignment << '\n';
            return 2;
        }
        values[std::string(assignment.substr(0, equals))] = assignment.substr(equals + 1);
    }

    // In a manual page a bare "-" prints as a hyphen, which a name typed from it must not hold.
    const bool manualPage = std::string_view(argv[1]).ends_with(".6.in");
    std::string out;
    std::size_t from = 0;
    // `from` marks the first character not yet copied. Tracing "x @TOLEM_LEVELS@ y": `at` finds
    // the first '@', `end` finds the second, "x " is copied, the value is appended, and `from`
    // moves past the closing '@'.
    for (auto at = text.find('@'); at != std::string::npos; at = text.find('@', from)) {
        const auto end = text.find('@', at + 1);
        // A lone '@' with no closing one gives an empty name, which matches no built-in
        // placeholder.
        const auto name = end == std::string::npos ? std::string() : text.substr(at + 1, end - at - 1);
        const auto value = values.find(name);
        if (value == values.end()) {
            if (name.starts_with("TOLEM_")) {
                std::cerr << "fill_vocabulary: " << argv[1] << ": unknown @" << name << "@\n";
                return 1;
            }
            // Not ours: an e-mail address, a shell "$@" and the like.
            out.append(text, from, at + 1 - from);
            from = at + 1;
            continue;
        }
        out.append(text, from, at - from);
        for (const char c : value->second)
            out += manualPage && c == '-' ? "\\-" : std::string(1, c);
        from = end + 1;
    }
    // Copies the text after the last placeholder, or the whole template when it holds none.
    out.append(text, from);

    // A file that failed to open leaves the stream failed, so the flush check below also reports
    // that case.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file << out;
    if (!file.flush()) {
        std::cerr << "fill_vocabulary: cannot write " << argv[2] << '\n';
        return 1;
    }
    return 0;
}
