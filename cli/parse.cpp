/*
 * Turns the program's arguments into a Request, or into a UsageError whose message ends with a
 * pointer to the help. The raw argv bytes are decoded as UTF-8, or else in the locale's encoding,
 * and "--opt=value" is split for options that take a value. The command word is found wherever it
 * stands before "--" and moved to where QCommandLineParser expects the program name; a parser
 * built from that command's option rows then reads the rest. A function for each command checks
 * the values in a fixed order and fills its request type. Last, a file name that only the locale's
 * encoding could read is refused.
 */
#include "cli/parse.h"

#include "character/character_file.h"
#include "character/link.h"
#include "character/name.h"
#include "character/output_formats.h"
#include "character/shown_text.h"
#include "cli/command_words.h"
#include "cli/help_text.h"
#include "cli/names.h"
#include "packaging/site_address.h"
#include "rules/dice_notation.h"
#include "rules/number_text.h"
#include "rules/repetition.h"
#include "rules/rolls.h"
#include "rules/vocabulary.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#include <span>
#include <vector>

namespace cli {

namespace {

// What QApplication itself takes from a command line that opens the windows.
// clang-format off
constexpr OptionRow qtOptions[] = {
    {"platform", "P"}, {"platformpluginpath", "P"}, {"platformtheme", "T"}, {"plugin", "P"},
    {"display", "D"}, {"qwindowgeometry", "G"}, {"qwindowtitle", "T"}, {"qwindowicon", "I"},
    {"style", "S"}, {"stylesheet", "S"}, {"session", "S"}, {"reverse", nullptr},
    {"widgetcount", nullptr}, {"nograb", nullptr}, {"dograb", nullptr}, {"sync", nullptr},
};
// clang-format on

const QStringList commands = [] {
    // The command names in commandRows order. Messages list them in this order, and among equally
    // near commands unknownCommand suggests the first.
    QStringList names;
    for (const CommandRow& row : commandRows)
        names.append(QString::fromLatin1(row.name));
    return names;
}();

// A one-letter name gets one dash (h becomes -h) and any longer name two (pocet becomes --pocet),
// the usual spelling used when a refusal names an option.
QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// What the user gave, as a refusal names it: cut short, its controls written out.
QString quoted(const QString& text)
{
    return QStringLiteral("„%1“").arg(QString::fromStdString(character::shownPiece(text.toStdString())));
}

// The option word as the user typed it: "-dash.tolem" stays single-dashed.
QString typedOption(const QStringList& arguments, const QString& name)
{
    // Only arguments before a lone "--" can be options. The part before any '=' is compared with
    // its one or two leading dashes removed, so "--pocet=x" and "-pocet" both match pocet.
    for (qsizetype i = 1; i < arguments.size() && arguments[i] != QLatin1String("--"); ++i) {
        const QString& argument = arguments[i];
        if (argument.startsWith(u'-')
            && argument.section(u'=', 0, 0).mid(argument.startsWith(QLatin1String("--")) ? 2 : 1) == name)
            return argument.section(u'=', 0, 0);
    }
    // When no argument matches the name, it is spelled the usual way.
    return dashed(name);
}

// Every refusal gets the same closing line pointing to the help, so callers write only the message
// itself.
UsageError usage(const QString& message)
{
    return {message + QStringLiteral("\nNápověda: tolem --help")};
}

// The refusal of QCommandLineParser in our words.
UsageError refusal(const QCommandLineParser& parser, const QStringList& arguments,
                   const QList<QCommandLineOption>& options)
{
    // Unknown options are reported first: the first one QCommandLineParser names, spelled as the
    // user typed it.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString typed = typedOption(arguments, unknown.front());
        // An unknown option that names an existing file, such as -dash.tolem, gets a refusal that
        // shows how to pass it as a file.
        if (QFileInfo::exists(typed)) {
            // "./" keeps the command as typed; "--" before it would end the options and open the windows.
            const QString command = commands.contains(arguments.front()) ? arguments.front() + u' ' : QString();
            return usage(
                QStringLiteral("Neznámá volba %1. Soubor, jehož název začíná pomlčkou, zadejte takto: "
                               "tolem %2./%3")
                    .arg(quoted(typed), command, QString::fromStdString(character::shownText(typed.toStdString()))));
        }
        return usage(QStringLiteral("Neznámá volba %1.").arg(quoted(typed)));
    }
    // QCommandLineParser refused without an unknown option, so the arguments are searched for the
    // first problem. That is either a flag given a value with '=' (valuesApart splits '=' only for
    // options that take a value), or an option that needs a value standing last with nothing after
    // it.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-')))
            continue;
        const QString word = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = word.section(QLatin1Char('='), 0, 0);
        for (const QCommandLineOption& option : options) {
            if (!option.names().contains(name))
                continue;
            if (option.valueName().isEmpty() && word.contains(QLatin1Char('=')))
                return usage(QStringLiteral("Volba %1 nebere hodnotu.").arg(quoted(dashed(name))));
            if (!option.valueName().isEmpty() && !word.contains(QLatin1Char('=')) && i + 1 == arguments.size())
                return usage(QStringLiteral("Volbě %1 chybí hodnota.").arg(quoted(dashed(name))));
        }
    }
    // Any other refusal of QCommandLineParser gets this general message.
    return usage(QStringLiteral("Příkazový řádek nelze přečíst."));
}

// Wraps one QCommandLineParser for one command line. add() registers the command's option rows,
// and then parse() is called once; isSet, value and positional read its result and mean something
// only after parse succeeded.
class Parser {
public:
    void add(std::span<const OptionRow> rows)
    {
        for (const OptionRow& row : rows) {
            QCommandLineOption option(QString::fromLatin1(row.name));
            // An option with a value name takes a value; an option without one is a flag.
            if (row.valueName)
                option.setValueName(QString::fromLatin1(row.valueName));
            options_.append(option);
        }
    }

    // Nothing when the line parsed; else the refusal.
    std::optional<UsageError> parse(const QStringList& arguments)
    {
        // Every command accepts -h/--help and -v/--version, so "tolem generuj --help" parses
        // without --rasa.
        options_.append(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
        options_.append(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
        // With this mode "-pocet" is read as "--pocet" and not as the single letters p, o, c, e,
        // t.
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser_.addOptions(options_);
        if (!parser_.parse(arguments))
            return refusal(parser_, arguments, options_);
        // An option given twice with values, such as --pocet 2 --pocet 3, is refused, so that
        // neither value silently wins.
        for (const QCommandLineOption& option : options_)
            if (parser_.values(option.names().back()).size() > 1)
                return usage(QStringLiteral("Volba %1 je zadána víckrát.").arg(quoted(dashed(option.names().back()))));
        return std::nullopt;
    }

    bool isSet(const char* name) const { return parser_.isSet(QString::fromLatin1(name)); }
    QString value(const char* name) const { return parser_.value(QString::fromLatin1(name)); }
    QStringList positional() const { return parser_.positionalArguments(); }

private:
    QCommandLineParser parser_;
    QList<QCommandLineOption> options_;
};

// ASCII digits only. A sign, a space or any other character fails, and so does an empty text.
bool onlyDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Reads a decimal number made only of digits; leading zeros are allowed, so "007" gives 7.
// from_chars reports overflow, so "99999999999" read as int gives nothing instead of a wrapped
// value.
template <typename Number>
std::optional<Number> wholeNumber(const QString& text)
{
    if (!onlyDigits(text))
        return std::nullopt;
    const QByteArray digits = text.toLatin1();
    Number value{};
    const auto [end, error] = std::from_chars(digits.constBegin(), digits.constEnd(), value);
    if (error != std::errc() || end != digits.constEnd())
        return std::nullopt;
    return value;
}

// Every command that repeats takes its count and seed the same way.
template <typename Repeating>
std::optional<UsageError> readCountAndSeed(const Parser& parser, Repeating& request)
{
    // The count must lie between 1 and rules::maxCount. Both "0" and a number too long for int get
    // the message with rules::countRange(), the same range the help shows.
    if (parser.isSet("pocet")) {
        const auto count = wholeNumber<int>(parser.value("pocet"));
        if (!count || *count < 1 || *count > rules::maxCount)
            return usage(QStringLiteral("Počet %1 není celé číslo %2.")
                             .arg(quoted(parser.value("pocet")), QString::fromStdString(rules::countRange())));
        request.count = *count;
    }
    // Any text rules::seedOf does not accept is refused; otherwise the request keeps the seed it
    // returned.
    if (parser.isSet("semeno")) {
        request.seed = rules::seedOf(parser.value("semeno").toStdString());
        if (!request.seed)
            return usage(QStringLiteral("Semeno %1 není celé číslo %2.")
                             .arg(quoted(parser.value("semeno")), QString::fromStdString(rules::seedRange())));
    }
    // Either option may be absent, and then the request keeps its own default.
    return std::nullopt;
}

// What a file's suffix says it holds; nothing for a suffix of no format.
std::optional<Format> formatOfSuffix(const QString& file)
{
    // The suffix's case does not matter, so "a.PDF" is a PDF. A file with no suffix, or no file at
    // all, gives nothing.
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("pdf"))
        return Format::Pdf;
    if (suffix == QLatin1String("txt"))
        return Format::Text;
    // The character file's own suffix, .json and .jsonl all mean JSON.
    if (suffix == QLatin1StringView(character::suffix.data(), qsizetype(character::suffix.size()))
        || suffix == QLatin1String("json") || suffix == QLatin1String("jsonl"))
        return Format::Json;
    return std::nullopt;
}

// In the order of Format.
constexpr auto formatNames = character::outputFormatNames;

// Indexes formatNames by the enumerator's value, so formatNames must keep the order of Format.
std::string_view nameOf(Format format)
{
    return formatNames[static_cast<std::size_t>(format)];
}

// Reads --vystup and --format into the Output that generate and export share, or into the reason
// it cannot be used.
std::variant<Output, UsageError> output(const Parser& parser)
{
    Output result;
    result.file = parser.value("vystup");
    // "--vystup=" reaches here as an empty value and is refused. Leaving out --vystup leaves the
    // file empty, which the PDF check below treats as having no file.
    if (parser.isSet("vystup") && result.file.isEmpty())
        return usage(QStringLiteral("Volbě %1 chybí jméno souboru.").arg(quoted(QStringLiteral("--vystup"))));
    const std::optional<Format> bySuffix = formatOfSuffix(result.file);
    // An explicit format wins but must agree with a known suffix. "--format text --vystup a.pdf"
    // is refused, while "--format json --vystup a.tolem" passes.
    if (parser.isSet("format")) {
        const auto format = matchName(parser.value("format"), formatNames);
        if (!format)
            return usage(QStringLiteral("Neznámý formát %1. Povolené: %2.")
                             .arg(quoted(parser.value("format")), listed(formatNames)));
        // The matched name's position in formatNames is its Format value.
        result.format =
            static_cast<Format>(std::find(formatNames.begin(), formatNames.end(), *format) - formatNames.begin());
        if (bySuffix && *bySuffix != result.format)
            return usage(
                QStringLiteral("Formát %1 nesouhlasí s příponou souboru %2, která znamená formát %3.")
                    .arg(QString::fromLatin1(*format), quoted(result.file), QString::fromLatin1(nameOf(*bySuffix))));
    } else if (bySuffix) {
        result.format = *bySuffix;
    }
    // A .pdf suffix always comes with a file, so only --format pdf without --vystup ends here.
    if (result.format == Format::Pdf && result.file.isEmpty())
        return usage(QStringLiteral("Formát pdf se zapisuje jen do souboru: přidejte --vystup SOUBOR.pdf."));
    return result;
}

// With more than `allowed` positional arguments, the refusal names the first extra one: with
// allowed 1 and "a b", it names b.
std::optional<UsageError> extraArguments(const QStringList& positional, qsizetype allowed)
{
    if (positional.size() > allowed)
        return usage(QStringLiteral("Nadbytečný argument %1.").arg(quoted(positional[allowed])));
    return std::nullopt;
}

// QString::toStdString gives UTF-8, the form the rules and character code use.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Checks in a fixed order and stops at the first problem: no positionals, the required options,
// race, profession, level, name, subprofession, count and seed, and then the output.
Request generate(const Parser& parser)
{
    if (auto extra = extraArguments(parser.positional(), 0))
        return *extra;
    for (const char* required : {"rasa", "povolani", "uroven"})
        if (!parser.isSet(required))
            return usage(QStringLiteral("Chybí volba %1.").arg(quoted(dashed(QString::fromLatin1(required)))));

    Generate request;
    const auto race = matchName(parser.value("rasa"), rules::raceNames());
    if (!race)
        return usage(QStringLiteral("Neznámá rasa %1. Povolené: %2.")
                         .arg(quoted(parser.value("rasa")), listed(rules::raceNames())));
    const auto profession = matchName(parser.value("povolani"), rules::professionNames());
    if (!profession)
        return usage(QStringLiteral("Neznámé povolání %1. Povolené: %2.")
                         .arg(quoted(parser.value("povolani")), listed(rules::professionNames())));
    // A level is matched by name from rules::levelNames, and the bare numbers 1 and 6 also stand
    // for the first and the sixth level.
    const QString levelText = parser.value("uroven").trimmed();
    std::optional<std::string_view> level = matchName(levelText, rules::levelNames());
    if (levelText == QLatin1String("1"))
        level = rules::firstLevel;
    else if (levelText == QLatin1String("6"))
        level = rules::sixthLevel;
    if (!level)
        return usage(QStringLiteral("Neznámá úroveň %1. Povolené: 1, 6, %2.")
                         .arg(quoted(parser.value("uroven")), listed(rules::levelNames())));
    // Without --jmeno the character gets rules::noName. Either way the name is checked, and an
    // empty problem text means it is fine.
    request.input = {parser.isSet("jmeno") ? utf8(parser.value("jmeno")) : std::string(rules::noName),
                     std::string(*race), std::string(*profession), std::string(*level)};
    if (const std::string problem = character::nameProblem(request.input.name); !problem.empty())
        return usage(QString::fromStdString(problem));

    if (parser.isSet("subpovolani")) {
        // A subprofession can be chosen only at the sixth level; without the option the request
        // leaves it unset.
        if (*level != rules::sixthLevel)
            return usage(QStringLiteral("Subpovolání se volí jen na %1. úrovni.").arg(rules::subprofessionLevel));
        const auto pair = rules::subpovolaniFor(*profession);
        // Only the two subprofessions that rules::subpovolaniFor offers for this profession are
        // accepted, matched like the other names.
        const std::array<std::string_view, 2> offered{pair->first, pair->second};
        const auto choice = matchName(parser.value("subpovolani"), offered);
        if (!choice)
            return usage(QStringLiteral("Povolání %1 nenabízí subpovolání %2. Na výběr: %3.")
                             .arg(QString::fromStdString(request.input.profession), quoted(parser.value("subpovolani")),
                                  listed(offered)));
        request.subprofession = std::string(*choice);
    }

    if (auto error = readCountAndSeed(parser, request))
        return *error;

    const auto out = output(parser);
    if (const auto* error = std::get_if<UsageError>(&out))
        return *error;
    request.output = std::get<Output>(out);
    return request;
}

// Takes exactly one positional: a file, a link, or "-" for standard input.
Request exportFile(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (positional.isEmpty())
        return usage(QStringLiteral("Chybí soubor nebo odkaz: tolem export SOUBOR.tolem (nebo - pro standardní "
                                    "vstup)"));
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    const auto out = output(parser);
    if (const auto* error = std::get_if<UsageError>(&out))
        return *error;
    Export request{positional.front(), std::get<Output>(out), parser.isSet("prehled")};
    // The summary is text unless it is asked for as a PDF.
    if (request.summary && request.output.format == Format::Json) {
        // Only an explicit "--format json" is refused with --prehled. JSON reached by default or
        // through a .json or .tolem suffix is changed to text.
        if (parser.isSet("format"))
            return usage(QStringLiteral("Přehled družiny se zapisuje jako text nebo PDF, ne jako JSON."));
        request.output.format = Format::Text;
    }
    return request;
}

Request partyCommand(const Parser& parser)
{
    QStringList positional = parser.positional();
    // The order here is the order of PartyCommand::Action, because the action word's index in this
    // list is cast to an Action below.
    const QStringList actions{QStringLiteral("vypis"), QStringLiteral("pridej"), QStringLiteral("odeber")};
    PartyCommand request;
    request.update = parser.isSet("aktualizuj");
    // "tolem druzina FILE" lists it; "./vypis" is a file of that name.
    if (!positional.isEmpty() && actions.contains(positional.front(), Qt::CaseInsensitive))
        request.action = static_cast<PartyCommand::Action>(actions.indexOf(positional.takeFirst().toLower()));
    if (positional.isEmpty())
        return usage(QStringLiteral("Chybí soubor družiny: tolem druzina vypis|pridej|odeber SOUBOR.tolem …"));
    // After the party file, all remaining positionals are items: characters (files or links) to
    // add, or numbers, ids or names to remove.
    request.file = positional.takeFirst();
    request.items = positional;
    // Listing takes nothing more, while adding and removing need at least one item.
    if (request.action == PartyCommand::Action::List) {
        if (auto extra = extraArguments(request.items, 0))
            return *extra;
    } else if (request.items.isEmpty()) {
        return usage(request.action == PartyCommand::Action::Add
                         ? QStringLiteral("Chybí postava: tolem druzina pridej DRUZINA.tolem POSTAVA.tolem|ODKAZ …")
                         : QStringLiteral("Chybí, koho odebrat: tolem druzina odeber DRUZINA.tolem ČÍSLO|ID|JMÉNO …"));
    }
    // --aktualizuj is read before the action word is taken, so it can be refused here for any
    // action but pridej.
    if (request.update && request.action != PartyCommand::Action::Add)
        return usage(QStringLiteral("Volba --aktualizuj patří jen k příkazu tolem druzina pridej."));
    return request;
}

Request makeLink(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (positional.isEmpty())
        return usage(QStringLiteral("Chybí soubor nebo odkaz: tolem odkaz SOUBOR.tolem (nebo - pro standardní "
                                    "vstup)"));
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    // Without --adresa the build's site address is used. Only when neither exists is the request
    // refused here; an explicit "--adresa=" is left to addressProblem.
    const QString address = parser.isSet("adresa")
                                ? parser.value("adresa")
                                : QString::fromUtf8(tolem::siteAddress.data(), qsizetype(tolem::siteAddress.size()));
    if (address.isEmpty() && !parser.isSet("adresa"))
        return usage(QStringLiteral("Adresa webové verze, kterou odkaz začíná, není známa. Zadejte ji volbou "
                                    "--adresa https://…, nebo ji při sestavení nastavte volbou CMake "
                                    "TOLEM_SITE_ADDRESS."));
    // addressProblem returns an empty text for a usable address, and otherwise the reason shown
    // after the colon.
    if (const std::string problem = character::addressProblem(address.toStdString()); !problem.empty())
        return usage(
            QStringLiteral("Adresu %1 nelze použít: %2.").arg(quoted(address), QString::fromStdString(problem)));
    return MakeLink{positional.front(), address};
}

Request throwDice(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    ThrowDice request;
    // Without an expression the request keeps its default throw.
    if (!positional.isEmpty()) {
        // A negative like "-6" arrives here as a positional because of negativeNumbersLast, so
        // parseDice refuses it with its own message.
        const auto expression = rules::parseDice(positional.front().toStdString());
        if (!expression)
            return usage(QString::fromStdString(rules::diceRefusal(character::shownPiece(utf8(positional.front())))));
        request.expression = *expression;
    }
    if (auto error = readCountAndSeed(parser, request))
        return *error;
    return request;
}

Request monsterHitPoints(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (positional.isEmpty())
        return usage(QStringLiteral("Chybí životaschopnost: tolem zivoty VITALITA"));
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    MonsterHitPoints request;
    // The vitality is kept as text; readVitality only checks it here.
    request.vitality = utf8(positional.front());
    if (!rules::readVitality(request.vitality))
        return usage(
            QString::fromStdString(rules::vitalityRefusal(request.vitality, character::shownPiece(request.vitality))));
    if (auto error = readCountAndSeed(parser, request))
        return *error;
    return request;
}

Request serveTable(const Parser& parser)
{
    if (auto extra = extraArguments(parser.positional(), 0))
        return *extra;
    ServeTable request;
    if (parser.isSet("port")) {
        // Port 0 and anything above 65535 are refused. Too many digits for unsigned fail in
        // from_chars and get the same message.
        const auto port = wholeNumber<unsigned>(parser.value("port"));
        if (!port || *port < 1 || *port > 65535)
            return usage(QStringLiteral("Port %1 není celé číslo od 1 do 65535.").arg(quoted(parser.value("port"))));
        request.port = quint16(*port);
    }
    if (parser.isSet("adresa")) {
        // Only an IPv4 address is accepted, with surrounding spaces trimmed, and the request keeps
        // Qt's normal text form of it.
        const QHostAddress address(parser.value("adresa").trimmed());
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            return usage(QStringLiteral("Adresa %1 není adresa IPv4 (například 192.168.1.23 nebo 127.0.0.1).")
                             .arg(quoted(parser.value("adresa"))));
        request.address = address.toString();
    }
    // Without --druzina the party file is druzina.tolem. "--druzina=" gives an empty name, which
    // is refused.
    request.partyFile = parser.isSet("druzina") ? parser.value("druzina") : QStringLiteral("druzina.tolem");
    if (request.partyFile.isEmpty())
        return usage(QStringLiteral("Volbě %1 chybí jméno souboru.").arg(quoted(QStringLiteral("--druzina"))));
    return request;
}

// With no command word, no positional opens empty windows, a link opens its character, and
// anything else is taken as a file.
Request openWindows(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    if (positional.isEmpty())
        return OpenWindows{};
    if (character::looksLikeLink(positional.front().toStdString()))
        return OpenWindows{std::nullopt, positional.front()};
    return OpenWindows{positional.front(), std::nullopt};
}

// Edits between two words, a swap of neighbours counting as one.
qsizetype distance(const QString& a, const QString& b)
{
    // Optimal string alignment distance: an insertion, a deletion, a substitution or a swap of
    // neighbours each costs one, so "kotska" is one edit from "kostka". The table has a row per
    // character of a and a column per character of b.
    std::vector<std::vector<qsizetype>> d(std::size_t(a.size() + 1), std::vector<qsizetype>(std::size_t(b.size() + 1)));
    for (qsizetype i = 0; i <= a.size(); ++i)
        for (qsizetype j = 0; j <= b.size(); ++j) {
            auto& here = d[std::size_t(i)][std::size_t(j)];
            if (i == 0 || j == 0) {
                here = i + j;
                continue;
            }
            here = std::min({d[std::size_t(i - 1)][std::size_t(j)] + 1, d[std::size_t(i)][std::size_t(j - 1)] + 1,
                             d[std::size_t(i - 1)][std::size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // A swap is when the last two characters of the two prefixes are the same pair in
            // reverse order.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                here = std::min(here, d[std::size_t(i - 2)][std::size_t(j - 2)] + 1);
        }
    return d.back().back();
}

UsageError unknownCommand(const QString& word)
{
    // Case folding keeps a difference of case from counting as an edit.
    const QString typed = word.toCaseFolded();
    const QString* nearest = nullptr;
    qsizetype best = 3; // further than two edits is another word
    for (const QString& command : commands)
        if (const qsizetype edits = distance(typed, command); edits < best) {
            best = edits;
            nearest = &command;
        }
    if (nearest)
        return usage(QStringLiteral("Neznámý příkaz %1. Myslíte %2?").arg(quoted(word), quoted(*nearest)));
    return usage(QStringLiteral("Neznámý příkaz %1. Příkazy: %2; nebo soubor postavy SOUBOR.tolem či odkaz na ni.")
                     .arg(quoted(word), commands.join(QStringLiteral(", "))));
}

// Every name that takes a value, in any command: its value is no command word.
bool takesValue(const QString& argument)
{
    // A value given with '=' is already attached, so such a word takes no value from the next
    // argument.
    if (!argument.startsWith(u'-') || argument.contains(u'='))
        return false;
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const auto named = [&](const OptionRow& row) { return row.valueName && name == QLatin1String(row.name); };
    // The options of every command count, not just the current command's, because the command word
    // may not be known yet.
    return std::any_of(std::begin(commandRows), std::end(commandRows),
                       [&](const CommandRow& command) {
                           return std::any_of(command.options.begin(), command.options.end(), named);
                       })
           || std::any_of(std::begin(qtOptions), std::end(qtOptions), named);
}

// Where the first word that is no option nor an option's value stands; -1: none.
qsizetype firstWord(const QStringList& arguments)
{
    // In "tolem --pocet 3 kostka", the 3 is skipped as --pocet's value and kostka is returned at
    // index 3.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // After "--", the next argument is the word even if it starts with '-'; parse then keeps
        // it from being taken as a command.
        if (argument == QLatin1String("--"))
            return i + 1 < arguments.size() ? i + 1 : -1;
        // A lone "-" means standard input, so it is a word, not an option.
        if (!argument.startsWith(u'-') || argument == QLatin1String("-"))
            return i;
        if (takesValue(argument))
            ++i;
    }
    return -1;
}

// "zivoty -3": a negative vitality is a value, not an option; so is "kostka -6", to be refused as one.
QStringList negativeNumbersLast(const QStringList& arguments)
{
    // A negative number goes after a "--" so that QCommandLineParser takes it as positional,
    // unless it directly follows --pocet or --semeno. "zivoty -3 --pocet 2" becomes "zivoty
    // --pocet 2 -- -3".
    QStringList options, numbers;
    bool valueExpected = false;
    for (const QString& argument : arguments) {
        const bool negative = argument.size() > 1 && argument[0] == u'-' && argument[1].isDigit();
        (negative && !valueExpected ? numbers : options).append(argument);
        const QString name = QString(argument).remove(QRegularExpression(QStringLiteral("^--?")));
        // This holds for the next argument only: right after --pocet or -pocet, a "-5" stays in
        // place as that option's value.
        valueExpected =
            argument.startsWith(u'-') && (name == QLatin1String("pocet") || name == QLatin1String("semeno"));
    }
    // A "--" that is already there is reused; the numbers still go last, and so after it.
    if (!numbers.isEmpty() && !options.contains(QStringLiteral("--")))
        options.append(QStringLiteral("--"));
    return options + numbers;
}

} // namespace

Request parse(const QStringList& arguments)
{
    // The command word, in any case, stands where QCommandLineParser expects the program's name.
    QString command;
    QStringList rest = arguments;
    const qsizetype wordAt = firstWord(arguments);
    // A word right after "--" is never a command: "tolem -- kostka" opens the windows with a file
    // named kostka.
    if (wordAt > 0 && (wordAt == 1 || arguments[wordAt - 1] != QLatin1String("--"))) {
        const QString word = arguments[wordAt];
        const auto known = std::find_if(commands.begin(), commands.end(), [&](const QString& name) {
            return word.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (known != commands.end()) {
            // The canonical name replaces the program name at index 0, and the word's own place is
            // removed. "tolem --semeno 4 KOSTKA" becomes "kostka --semeno 4".
            command = *known;
            rest.removeAt(wordAt);
            rest[0] = command;
        } else if (!word.endsWith(QLatin1String(".tolem"), Qt::CaseInsensitive) && !QFileInfo(word).isFile()
                   && !character::looksLikeLink(word.toStdString())) {
            // Only a word that is no command, no .tolem name, no existing file and no link is an
            // unknown command; the others fall through to openWindows.
            return unknownCommand(word);
        }
    }
    // Only these two commands take negative numbers as positionals.
    if (command == QLatin1String("zivoty") || command == QLatin1String("kostka"))
        rest = negativeNumbersLast(rest);

    Parser parser;
    const auto row = std::find_if(std::begin(commandRows), std::end(commandRows),
                                  [&](const CommandRow& known) { return command == QLatin1String(known.name); });
    // Without a known command the parser accepts the options QApplication takes, so Qt's own
    // options pass through when the windows open.
    parser.add(row != std::end(commandRows) ? row->options : std::span<const OptionRow>(qtOptions));

    if (auto error = parser.parse(rest))
        return *error;
    // Help and version are answered before any command's own checks.
    if (parser.isSet("help"))
        return PrintText{helpText()};
    if (parser.isSet("version"))
        return PrintText{versionText()};

    if (command == QLatin1String("generuj"))
        return generate(parser);
    if (command == QLatin1String("export"))
        return exportFile(parser);
    if (command == QLatin1String("odkaz"))
        return makeLink(parser);
    if (command == QLatin1String("druzina"))
        return partyCommand(parser);
    if (command == QLatin1String("kostka"))
        return throwDice(parser);
    if (command == QLatin1String("zivoty"))
        return monsterHitPoints(parser);
    if (command == QLatin1String("stul"))
        return serveTable(parser);
    // No command word means the windows, with or without a file or link.
    return openWindows(parser);
}

// Reads the code set of the environment's locale without leaving that locale in effect: LC_CTYPE
// is set from the environment just long enough for nl_langinfo.
QByteArray environmentEncoding()
{
    // The name is copied into a std::string because the string setlocale returns may be
    // overwritten by the next setlocale call.
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    std::setlocale(LC_CTYPE, "");
    QByteArray codeset(nl_langinfo(CODESET));
    std::setlocale(LC_CTYPE, saved.c_str());
    return codeset;
}

namespace {

// The two spellings a UTF-8 code set comes in, matched in any case.
bool isUtf8Name(const QByteArray& encoding)
{
    return encoding.compare("UTF-8", Qt::CaseInsensitive) == 0 || encoding.compare("utf8", Qt::CaseInsensitive) == 0;
}

// `bytes` read in `encoding` (iconv's names); nothing when they are not text there.
std::optional<QString> decoded(QByteArrayView bytes, const QByteArray& encoding)
{
    // The caller has already tried UTF-8, and an empty name gives no converter.
    if (encoding.isEmpty() || isUtf8Name(encoding))
        return std::nullopt;
    const iconv_t converter = ::iconv_open("UTF-8", encoding.constData());
    if (converter == iconv_t(-1))
        return std::nullopt;
    // The output buffer has room for four UTF-8 bytes per input byte, plus four. A conversion that
    // stops early, whether on invalid bytes, on a character cut off at the end or on a lack of
    // room, counts as not being text.
    QByteArray in(bytes.data(), bytes.size()), out(bytes.size() * 4 + 4, '\0');
    char* from = in.data();
    char* to = out.data();
    std::size_t left = std::size_t(in.size()), room = std::size_t(out.size());
    const bool whole = ::iconv(converter, &from, &left, &to, &room) != std::size_t(-1) && left == 0;
    ::iconv_close(converter);
    if (!whole)
        return std::nullopt;
    // What iconv left of the room is unused, and the rest is the converted text.
    out.truncate(out.size() - qsizetype(room));
    return QString::fromUtf8(out);
}

// ASCII stays as it is, and each other byte shows as \x followed by two upper-case hex digits, so
// 0xE9 shows as \xE9.
QString escapedBytes(QByteArrayView bytes)
{
    QString shown;
    for (const char byte : bytes)
        shown += static_cast<unsigned char>(byte) < 0x80
                     ? QString(QLatin1Char(byte))
                     : QStringLiteral("\\x") + QString::number(static_cast<unsigned char>(byte), 16).toUpper();
    return shown;
}

// "--opt=VALUE" as "--opt VALUE": the value is then read, checked and named
// in a refusal exactly as in the other form.
QList<QByteArray> valuesApart(int argc, const char* const* argv)
{
    QList<QByteArray> words;
    bool valueNext = false;
    for (int i = 0; i < argc; ++i) {
        const QByteArray word(argv[i]);
        // argv[0], and the word after an option that takes a value, are kept whole, even when they
        // are "-3" or "a=b".
        if (i == 0 || valueNext) {
            words.append(word);
            valueNext = false;
            continue;
        }
        // From "--" on, every word is positional and is copied unchanged.
        if (word == "--") {
            for (; i < argc; ++i)
                words.append(QByteArray(argv[i]));
            break;
        }
        const qsizetype equals = word.indexOf('=');
        // A word is split only for an option that takes a value: "--pocet=3" gives "--pocet" and
        // "3", and "--vystup=" gives an empty value that output() then refuses. "--aktualizuj=1"
        // stays whole, so the refusal can say the flag takes no value.
        if (word.startsWith('-') && equals > 0 && takesValue(QString::fromUtf8(word.left(equals)))) {
            words.append(word.left(equals));
            words.append(word.mid(equals + 1));
            continue;
        }
        words.append(word);
        valueNext = takesValue(QString::fromUtf8(word));
    }
    return words;
}

// The file names a request would open or write.
QStringList fileNames(const Request& request)
{
    // Party items are all compared, whatever they name, alongside the party file.
    if (const auto* generate = std::get_if<Generate>(&request))
        return {generate->output.file};
    if (const auto* exportRequest = std::get_if<Export>(&request))
        return {exportRequest->file, exportRequest->output.file};
    if (const auto* party = std::get_if<PartyCommand>(&request))
        return QStringList{party->file} + party->items;
    if (const auto* windows = std::get_if<OpenWindows>(&request))
        return {windows->file.value_or(QString())};
    if (const auto* table = std::get_if<ServeTable>(&request))
        return {table->partyFile};
    return {};
}

} // namespace

Request parse(int argc, const char* const* argv, const QByteArray& encoding)
{
    QStringList arguments;
    QList<std::pair<QString, QByteArray>> foreign; // read in the environment's encoding, and their bytes
    const QList<QByteArray> words = valuesApart(argc, argv);
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QByteArrayView bytes(words[i]);
        // Each word is first tried as UTF-8, with a fresh decoder.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder(bytes);
        // argv[0] is never refused: it is only the program's name, and it is replaced when a
        // command is found.
        if (decoder.hasError() && i > 0) {
            if (std::optional<QString> local = decoded(bytes, encoding)) {
                foreign.append({*local, bytes.toByteArray()});
                text = *local;
            } else {
                // "ANSI_X3.4-1968" is the code set the C and POSIX locales report, so, like UTF-8
                // or no name at all, it is not named as another encoding.
                const bool other = !isUtf8Name(encoding) && !encoding.isEmpty() && encoding != "ANSI_X3.4-1968";
                return usage(
                    other ? QStringLiteral("Argument %1 není text v kódování UTF-8 ani v kódování %2, které uvádí "
                                           "nastavení jazyka (locale).")
                                .arg(quoted(escapedBytes(bytes)), QString::fromLatin1(encoding))
                          : QStringLiteral("Argument %1 není text v kódování UTF-8 a nastavení jazyka (locale) jiné "
                                           "kódování neuvádí.")
                                .arg(quoted(escapedBytes(bytes))));
            }
        }
        arguments.append(std::move(text));
    }
    // The words are parsed as text, and foreign remembers which of them came from the locale's
    // encoding, for the check that follows.
    Request request = parse(arguments);
    // Read in the environment's encoding, a name is fine; a file's name would
    // be written or looked up in UTF-8 and so miss the file the user means.
    for (const QString& file : fileNames(request))
        for (const auto& [text, bytes] : foreign)
            if (!file.isEmpty() && file == text)
                return usage(QStringLiteral("Název souboru %1 je v kódování %2, program ale čte a zapisuje jen "
                                            "názvy souborů v UTF-8.")
                                 .arg(quoted(escapedBytes(bytes)), QString::fromLatin1(encoding)));
    return request;
}

} // namespace cli
