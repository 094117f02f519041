#pragma once

#include "rules/dice_notation.h"
#include "rules/generation.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace cli {

enum class Format { Json, Text, Pdf };

// Plain "tolem", "tolem FILE.tolem" or "tolem LINK": the windows.
struct OpenWindows {
    std::optional<QString> file;
    std::optional<QString> link;
};

// --help and --version: print and end with 0.
struct PrintText {
    QByteArray text;
};

struct Output {
    Format format = Format::Json;
    QString file; // empty: standard output
};

struct Generate {
    rules::RunInput input;
    std::optional<std::string> subprofession;
    int count = 1;
    std::optional<std::uint64_t> seed;
    Output output;
};

// A character file, a party file or a character link, written in another format.
struct Export {
    QString file; // or the link
    Output output;
    bool summary = false; // the party's one-page summary, as text or PDF
};

// "tolem druzina": a party file listed, or characters added to it or removed from it.
struct PartyCommand {
    enum class Action { List, Add, Remove };
    Action action = Action::List;
    QString file;
    QStringList items;   // adding: character files, party files or links; removing: numbers, ids or names
    bool update = false; // adding the same character again updates that member
};

// A character file's link, printed on standard output.
struct MakeLink {
    QString file;
    QString address;
};

struct ThrowDice {
    rules::DiceExpression expression;
    int count = 1;
    std::optional<std::uint64_t> seed;
};

struct MonsterHitPoints {
    std::string vitality;
    int count = 1;
    std::optional<std::uint64_t> seed;
};

// The table: the page served to phones on the local network, the characters
// they send saved into a party file as they come.
struct ServeTable {
    std::optional<quint16> port; // none: the one used last time
    QString address;             // empty: the best of this computer's own
    QString partyFile;
};

// A command line that asks for nothing sensible; the message is Czech.
struct UsageError {
    QString message;
};

using Request = std::variant<OpenWindows, PrintText, Generate, Export, MakeLink, ThrowDice, MonsterHitPoints,
                             PartyCommand, ServeTable, UsageError>;

inline constexpr int exitOk = 0;
inline constexpr int exitFile = 1;
inline constexpr int exitUsage = 2;

} // namespace cli
