#include "cli/parse.h"

#include "cli/help_text.h"
#include "cli/names.h"
#include "rules/number_text.h"
#include "rules/vocabulary.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <charconv>

namespace cli {

namespace {

constexpr std::string_view defaultName = "<Jméno>";

struct OptionRow {
    const char* name;
    const char* valueName; // nullptr: a flag
};

// clang-format off
constexpr OptionRow generateOptions[] = {
    {"rasa", "R"}, {"povolani", "P"}, {"uroven", "U"}, {"jmeno", "J"}, {"subpovolani", "S"},
    {"pocet", "N"}, {"semeno", "N"}, {"format", "F"}, {"vystup", "SOUBOR"},
};
// clang-format on
constexpr OptionRow exportOptions[] = {{"format", "F"}, {"vystup", "SOUBOR"}};
constexpr OptionRow throwOptions[] = {{"pocet", "N"}, {"semeno", "N"}};

// What QApplication itself takes from a command line that opens the windows.
// clang-format off
constexpr OptionRow qtOptions[] = {
    {"platform", "P"}, {"platformpluginpath", "P"}, {"platformtheme", "T"}, {"plugin", "P"},
    {"display", "D"}, {"qwindowgeometry", "G"}, {"qwindowtitle", "T"}, {"qwindowicon", "I"},
    {"style", "S"}, {"stylesheet", "S"}, {"session", "S"}, {"reverse", nullptr},
    {"widgetcount", nullptr}, {"nograb", nullptr}, {"dograb", nullptr}, {"sync", nullptr},
};
// clang-format on

const QStringList commands{QStringLiteral("generuj"), QStringLiteral("export"), QStringLiteral("kostka"),
                           QStringLiteral("zivoty")};

QString quoted(const QString& text)
{
    return QStringLiteral("„%1“").arg(text);
}

QString dashed(const QString& name)
{
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

UsageError usage(const QString& message)
{
    return {message + QStringLiteral("\nNápověda: tolem --help")};
}

// The refusal of QCommandLineParser in our words.
UsageError refusal(const QCommandLineParser& parser, const QStringList& arguments,
                   const QList<QCommandLineOption>& options)
{
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty())
        return usage(QStringLiteral("Neznámá volba %1.").arg(quoted(dashed(unknown.front()))));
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
    return usage(QStringLiteral("Příkazový řádek nelze přečíst."));
}

class Parser {
public:
    template <std::size_t N>
    void add(const OptionRow (&rows)[N])
    {
        for (const OptionRow& row : rows) {
            QCommandLineOption option(QString::fromLatin1(row.name));
            if (row.valueName)
                option.setValueName(QString::fromLatin1(row.valueName));
            options_.append(option);
        }
    }

    // Nothing when the line parsed; else the refusal.
    std::optional<UsageError> parse(const QStringList& arguments)
    {
        options_.append(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
        options_.append(QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")}));
        parser_.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser_.addOptions(options_);
        if (!parser_.parse(arguments))
            return refusal(parser_, arguments, options_);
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

bool onlyDigits(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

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
    if (parser.isSet("pocet")) {
        const auto count = wholeNumber<int>(parser.value("pocet"));
        if (!count || *count < 1 || *count > maxCount)
            return usage(
                QStringLiteral("Počet %1 není celé číslo od 1 do 1 000 000.").arg(quoted(parser.value("pocet"))));
        request.count = *count;
    }
    if (parser.isSet("semeno")) {
        request.seed = wholeNumber<std::uint64_t>(parser.value("semeno"));
        if (!request.seed)
            return usage(QStringLiteral("Semeno %1 není celé číslo od 0 do 18446744073709551615.")
                             .arg(quoted(parser.value("semeno"))));
    }
    return std::nullopt;
}

std::variant<Output, UsageError> output(const Parser& parser)
{
    Output result;
    if (parser.isSet("format")) {
        constexpr std::array<std::string_view, 3> formats{"json", "text", "pdf"};
        const auto format = matchName(parser.value("format"), formats);
        if (!format)
            return usage(QStringLiteral("Neznámý formát %1. Povolené: %2.")
                             .arg(quoted(parser.value("format")), listed(formats)));
        result.format = *format == "json" ? Format::Json : *format == "text" ? Format::Text : Format::Pdf;
    }
    result.file = parser.value("vystup");
    if (parser.isSet("vystup") && result.file.isEmpty())
        return usage(QStringLiteral("Volbě %1 chybí jméno souboru.").arg(quoted(QStringLiteral("--vystup"))));
    if (result.format == Format::Pdf && result.file.isEmpty())
        return usage(QStringLiteral("Formát pdf se zapisuje jen do souboru: přidejte --vystup SOUBOR.pdf."));
    return result;
}

std::optional<UsageError> extraArguments(const QStringList& positional, qsizetype allowed)
{
    if (positional.size() > allowed)
        return usage(QStringLiteral("Nadbytečný argument %1.").arg(quoted(positional[allowed])));
    return std::nullopt;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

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
    const QString levelText = parser.value("uroven").trimmed();
    std::optional<std::string_view> level = matchName(levelText, rules::levelNames());
    if (levelText == QLatin1String("1"))
        level = rules::firstLevel;
    else if (levelText == QLatin1String("6"))
        level = rules::sixthLevel;
    if (!level)
        return usage(QStringLiteral("Neznámá úroveň %1. Povolené: 1, 6, %2.")
                         .arg(quoted(parser.value("uroven")), listed(rules::levelNames())));
    request.input = {parser.isSet("jmeno") ? utf8(parser.value("jmeno")) : std::string(defaultName), std::string(*race),
                     std::string(*profession), std::string(*level)};

    if (parser.isSet("subpovolani")) {
        if (*level != rules::sixthLevel)
            return usage(QStringLiteral("Subpovolání se volí jen na 6. úrovni."));
        const auto pair = rules::subpovolaniFor(*profession);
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

Request exportFile(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (positional.isEmpty())
        return usage(QStringLiteral("Chybí soubor: tolem export SOUBOR.tolem"));
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    const auto out = output(parser);
    if (const auto* error = std::get_if<UsageError>(&out))
        return *error;
    return Export{positional.front(), std::get<Output>(out)};
}

Request throwDice(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    ThrowDice request;
    if (!positional.isEmpty()) {
        const auto expression = parseDice(positional.front());
        if (!expression)
            return usage(QStringLiteral("Výraz %1 není hod kostkou. Zadejte 6, 10 nebo např. 3k6, 2k10+1, k6-1 "
                                        "(nejvýš %2 kostek o 2 až %3 stěnách, přičíst či odečíst nejvýš %4).")
                             .arg(quoted(positional.front()))
                             .arg(maxDice)
                             .arg(maxSides)
                             .arg(maxModifier));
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
    request.vitality = utf8(positional.front());
    if (!rules::parseNumber(request.vitality))
        return usage(QStringLiteral("Životaschopnost %1 není číslo (například 3, 2,5 nebo 2.5).")
                         .arg(quoted(positional.front())));
    if (auto error = readCountAndSeed(parser, request))
        return *error;
    return request;
}

Request openWindows(const Parser& parser)
{
    const QStringList positional = parser.positional();
    if (auto extra = extraArguments(positional, 1))
        return *extra;
    if (positional.isEmpty())
        return OpenWindows{};
    const QString& file = positional.front();
    if (!file.endsWith(QLatin1String(".tolem"), Qt::CaseInsensitive) && !QFileInfo(file).isFile())
        return usage(QStringLiteral("Neznámý příkaz %1. Příkazy: %2; nebo soubor postavy SOUBOR.tolem.")
                         .arg(quoted(file), commands.join(QStringLiteral(", "))));
    return OpenWindows{file};
}

// "zivoty -3": a negative vitality is a value, not an option; so is "kostka -6", to be refused as one.
QStringList negativeNumbersLast(const QStringList& arguments)
{
    QStringList options, numbers;
    bool valueExpected = false;
    for (const QString& argument : arguments) {
        const bool negative = argument.size() > 1 && argument[0] == u'-' && argument[1].isDigit();
        (negative && !valueExpected ? numbers : options).append(argument);
        const QString name = QString(argument).remove(QRegularExpression(QStringLiteral("^--?")));
        valueExpected =
            argument.startsWith(u'-') && (name == QLatin1String("pocet") || name == QLatin1String("semeno"));
    }
    if (!numbers.isEmpty() && !options.contains(QStringLiteral("--")))
        options.append(QStringLiteral("--"));
    return options + numbers;
}

} // namespace

Request parse(const QStringList& arguments)
{
    const QString command = arguments.value(1);
    const bool isCommand = commands.contains(command);
    // The command word stands where QCommandLineParser expects the program's name.
    QStringList rest = isCommand ? arguments.mid(1) : arguments;
    if (command == QLatin1String("zivoty") || command == QLatin1String("kostka"))
        rest = negativeNumbersLast(rest);

    Parser parser;
    if (command == QLatin1String("generuj"))
        parser.add(generateOptions);
    else if (command == QLatin1String("export"))
        parser.add(exportOptions);
    else if (command == QLatin1String("kostka") || command == QLatin1String("zivoty"))
        parser.add(throwOptions);
    else
        parser.add(qtOptions);

    if (auto error = parser.parse(rest))
        return *error;
    if (parser.isSet("help"))
        return PrintText{helpText()};
    if (parser.isSet("version"))
        return PrintText{versionText()};

    if (command == QLatin1String("generuj"))
        return generate(parser);
    if (command == QLatin1String("export"))
        return exportFile(parser);
    if (command == QLatin1String("kostka"))
        return throwDice(parser);
    if (command == QLatin1String("zivoty"))
        return monsterHitPoints(parser);
    return openWindows(parser);
}

} // namespace cli
