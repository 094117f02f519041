#include "character/character_file.h"

#include "character/shown_text.h"
#include "storage/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <initializer_list>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace character {

namespace {

constexpr QLatin1StringView formatKey{"format"};
constexpr QLatin1StringView formatName{"tolem-postava"};
constexpr QLatin1StringView versionKey{"verze"};
constexpr QLatin1StringView postavaKey{"postava"};
constexpr QLatin1StringView runKey{"vstup"};
constexpr QLatin1StringView raceKey{"rasa"};
constexpr QLatin1StringView professionKey{"povolani"};
constexpr QLatin1StringView levelKey{"uroven"};
constexpr int currentVersion = 1;

QLatin1StringView keyOf(const rules::PostavaField& field)
{
    return QLatin1StringView(field.name.data(), qsizetype(field.name.size()));
}

// Most texts are plain ASCII numbers, which skip the trip through UTF-16.
QJsonValue jsonText(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromStdString(text);
    return QLatin1StringView(text.data(), qsizetype(text.size()));
}

// An object holding every field name, and which field sits at each of its
// (sorted) positions: filling a copy in place is much cheaper than 36 inserts.
struct PostavaTemplate {
    QJsonObject object;
    std::array<std::string rules::Postava::*, rules::Postava::fieldCount> memberAt{};
};

const PostavaTemplate& postavaTemplate()
{
    static const PostavaTemplate made = [] {
        PostavaTemplate t;
        for (const rules::PostavaField& field : rules::postavaFields)
            t.object.insert(keyOf(field), QString());
        std::size_t position = 0;
        for (auto it = t.object.constBegin(); it != t.object.constEnd(); ++it, ++position) {
            const auto found = std::find_if(rules::postavaFields.begin(), rules::postavaFields.end(),
                                            [&](const rules::PostavaField& field) { return keyOf(field) == it.key(); });
            t.memberAt[position] = found->member;
        }
        return t;
    }();
    return made;
}

QString shownName(const QString& fileName)
{
    return shownText(QDir::toNativeSeparators(fileName));
}

ReadResult refusal(const QString& fileName, const QString& reason)
{
    return {std::nullopt, QStringLiteral("Soubor „%1“ nelze otevřít: %2.").arg(shownName(fileName), reason)};
}

QString notText(QLatin1StringView key)
{
    return QStringLiteral("údaj „%1“ není text").arg(key);
}

// Reads `key` of `object` into `target`; a missing key reads as empty.
bool readText(const QJsonObject& object, QLatin1StringView key, std::string& target)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined()) {
        target.clear();
        return true;
    }
    if (!value.isString())
        return false;
    target = value.toString().toStdString();
    return true;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number as JSON writes one: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool strictNumber(QByteArrayView n)
{
    qsizetype i = 0;
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n.size() && isDigit(n[i]))
            ++i;
        return i - from;
    };
    if (i < n.size() && n[i] == '-')
        ++i;
    if (i < n.size() && n[i] == '0')
        ++i;
    else if (digits() == 0)
        return false;
    if (i < n.size() && n[i] == '.') {
        ++i;
        if (digits() == 0)
            return false;
    }
    if (i < n.size() && (n[i] == 'e' || n[i] == 'E')) {
        ++i;
        if (i < n.size() && (n[i] == '+' || n[i] == '-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == n.size();
}

struct Stray {
    qsizetype offset = -1;      // -1: none
    QByteArrayView repeatedKey; // set when the stray is a key given twice in one object
};

// Where a text that Qt has parsed strays from JSON as RFC 8259 defines it: Qt
// takes raw control characters and unknown escapes in strings, numbers such as
// "1." and ".5", and a key given twice (keeping the last), which a damaged or
// spliced file may hold.
Stray firstStray(QByteArrayView text)
{
    constexpr QByteArrayView escapes = "\"\\/bfnrtu";
    constexpr QByteArrayView blanks = " \t\n\r";
    constexpr QByteArrayView outside = "[],:";
    constexpr QByteArrayView numberBytes = "0123456789+-.eE";
    std::vector<std::set<QByteArrayView>> keys; // of each object open at this point
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            const qsizetype start = ++i;
            for (; i < text.size() && text[i] != '"'; ++i) {
                if (static_cast<unsigned char>(text[i]) < 0x20)
                    return {i, {}};
                if (text[i] == '\\') {
                    if (i + 1 >= text.size() || !escapes.contains(text[i + 1]))
                        return {i, {}};
                    ++i;
                }
            }
            const QByteArrayView string = text.sliced(start, i - start);
            ++i;
            qsizetype next = i;
            while (next < text.size() && blanks.contains(text[next]))
                ++next;
            if (next < text.size() && text[next] == ':' && !keys.empty() && !keys.back().insert(string).second)
                return {start - 1, string};
        } else if (numberBytes.contains(c)) {
            const qsizetype start = i;
            while (i < text.size() && numberBytes.contains(text[i]))
                ++i;
            if (!strictNumber(text.sliced(start, i - start)))
                return {start, {}};
        } else if (c == '{') {
            keys.emplace_back();
            ++i;
        } else if (c == '}') {
            if (!keys.empty())
                keys.pop_back();
            ++i;
        } else if (blanks.contains(c) || outside.contains(c) || (c >= 'a' && c <= 'z')) {
            ++i;
        } else {
            return {i, {}};
        }
    }
    return {};
}

ReadResult notJson(const QString& fileName, QByteArrayView text, qsizetype offset)
{
    return refusal(fileName, QStringLiteral("není to platný JSON (chyba na řádku %1)")
                                 .arg(text.first(qBound(qsizetype(0), offset, text.size())).count('\n') + 1));
}

// A key the reader does not know, in a file of a version it knows, is damage.
std::optional<QString> unknownKey(const QJsonObject& object, std::initializer_list<QLatin1StringView> known,
                                  const QString& prefix = {})
{
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        if (std::find(known.begin(), known.end(), it.key()) == known.end())
            return QStringLiteral("neznámý údaj „%1%2“").arg(prefix, shownText(it.key()));
    return std::nullopt;
}

} // namespace

QJsonObject toJson(const SavedCharacter& saved)
{
    const PostavaTemplate& shape = postavaTemplate();
    QJsonObject postava = shape.object;
    std::size_t position = 0;
    for (auto it = postava.begin(); it != postava.end(); ++it, ++position)
        *it = jsonText(saved.postava.*shape.memberAt[position]);

    QJsonObject run;
    run.insert(professionKey, jsonText(saved.run.profession));
    run.insert(raceKey, jsonText(saved.run.race));
    run.insert(levelKey, jsonText(saved.run.level));

    QJsonObject object;
    object.insert(formatKey, formatName);
    object.insert(postavaKey, postava);
    object.insert(versionKey, currentVersion);
    object.insert(runKey, run);
    return object;
}

QByteArray toBytes(const SavedCharacter& saved, QJsonDocument::JsonFormat format)
{
    return QJsonDocument(toJson(saved)).toJson(format);
}

ReadResult parseCharacter(const QByteArray& bytes, const QString& fileName)
{
    if (bytes.size() > largestFile)
        return refusal(fileName, QStringLiteral("je větší než 1 MiB"));

    QByteArrayView text(bytes);
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    if (text.trimmed().isEmpty())
        return refusal(fileName, QStringLiteral("soubor je prázdný"));

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder(text);
    if (decoder.hasError())
        return refusal(fileName, QStringLiteral("text není v kódování UTF-8"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return notJson(fileName, text, parseError.offset);
    if (const Stray stray = firstStray(text); !stray.repeatedKey.isNull())
        return refusal(
            fileName,
            QStringLiteral("údaj „%1“ je v souboru dvakrát").arg(shownText(QString::fromUtf8(stray.repeatedKey))));
    else if (stray.offset >= 0)
        return notJson(fileName, text, stray.offset);
    if (!document.isObject())
        return refusal(fileName, QStringLiteral("není to soubor postavy"));

    const QJsonObject root = document.object();
    const QJsonValue format = root.value(formatKey);
    if (format.isUndefined())
        return refusal(fileName, QStringLiteral("není to soubor postavy (chybí údaj „%1“)").arg(formatKey));
    if (format != QJsonValue(formatName)) {
        const QString shown =
            format.isString()
                ? shownText(format.toString())
                : QString::fromUtf8(
                    QJsonDocument(QJsonArray{format}).toJson(QJsonDocument::Compact).sliced(1).chopped(1));
        return refusal(fileName, QStringLiteral("není to soubor postavy (formát „%1“, ne „%2“)")
                                     .arg(shown.size() > 40 ? shown.first(40) + u'…' : shown, formatName));
    }

    const QJsonValue version = root.value(versionKey);
    const double number = version.toDouble(-1);
    if (!version.isDouble() || number < 1 || std::floor(number) != number)
        return refusal(fileName, QStringLiteral("neplatná verze formátu"));
    if (number > currentVersion)
        return refusal(fileName, QStringLiteral("je z novější verze programu (verze formátu %1, tento program zná "
                                                "nejvýše %2)")
                                     .arg(version.toVariant().toString())
                                     .arg(currentVersion));
    if (const auto unknown = unknownKey(root, {formatKey, versionKey, postavaKey, runKey}))
        return refusal(fileName, *unknown);

    const QJsonValue postavaValue = root.value(postavaKey);
    if (!postavaValue.isObject())
        return refusal(fileName, postavaValue.isUndefined() ? QStringLiteral("chybí údaje postavy")
                                                            : QStringLiteral("údaje postavy nejsou objekt JSON"));
    const QJsonValue runValue = root.value(runKey);
    if (!runValue.isUndefined() && !runValue.isObject())
        return refusal(fileName, QStringLiteral("údaj „%1“ není objekt JSON").arg(runKey));

    SavedCharacter saved;
    const QJsonObject postava = postavaValue.toObject();
    if (postava.isEmpty())
        return refusal(fileName, QStringLiteral("postava nemá žádný údaj"));
    for (auto it = postava.constBegin(); it != postava.constEnd(); ++it) {
        const auto field = std::find_if(rules::postavaFields.begin(), rules::postavaFields.end(),
                                        [&](const rules::PostavaField& f) { return keyOf(f) == it.key(); });
        if (field == rules::postavaFields.end())
            return refusal(fileName, QStringLiteral("neznámý údaj postavy „%1“").arg(shownText(it.key())));
    }
    for (const rules::PostavaField& field : rules::postavaFields)
        if (!readText(postava, keyOf(field), saved.postava.*field.member))
            return refusal(fileName, notText(keyOf(field)));

    const QJsonObject run = runValue.toObject();
    if (const auto unknown = unknownKey(run, {raceKey, professionKey, levelKey}, runKey + QLatin1Char('.')))
        return refusal(fileName, *unknown);
    const std::pair<QLatin1StringView, std::string*> runFields[] = {
        {raceKey, &saved.run.race}, {professionKey, &saved.run.profession}, {levelKey, &saved.run.level}};
    for (const auto& [key, target] : runFields)
        if (!readText(run, key, *target))
            return refusal(fileName, QStringLiteral("údaj „%1.%2“ není text").arg(runKey, key));
    saved.run.name = saved.postava.Jmeno;

    return {std::move(saved), {}};
}

namespace {

// Why `path` cannot be opened for reading, from the system's own answer.
QString whyUnreadable(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        switch (errno) {
        case ELOOP:
            return QStringLiteral("symbolické odkazy tvoří smyčku");
        case EACCES:
            return QStringLiteral("chybí oprávnění ke vstupu do složky");
        case ENAMETOOLONG:
            return QStringLiteral("název je příliš dlouhý");
        case ENOENT:
            if (::lstat(name.constData(), &status) == 0)
                return QStringLiteral("odkaz vede na soubor, který neexistuje");
            [[fallthrough]];
        default:
            return QStringLiteral("soubor neexistuje");
        }
    }
    if (S_ISDIR(status.st_mode))
        return QStringLiteral("je to složka, ne soubor");
    // A pipe or a device could block or never end.
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("není to obyčejný soubor");
    if (::access(name.constData(), R_OK) != 0 && (errno == EACCES || errno == EPERM))
        return QStringLiteral("chybí oprávnění ke čtení");
    return {};
}

} // namespace

ReadResult readCharacterFile(const QString& path)
{
    if (const QString reason = whyUnreadable(path); !reason.isEmpty())
        return refusal(path, reason);
    if (QFileInfo(path).size() > largestFile)
        return refusal(path, QStringLiteral("je větší než 1 MiB"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString reason = whyUnreadable(path);
        return refusal(path, reason.isEmpty() ? QStringLiteral("soubor nelze přečíst") : reason);
    }
    // clang-format on
    // The file may have grown since it was measured.
    const QByteArray bytes = file.read(largestFile + 1);
    if (file.error() != QFileDevice::NoError)
        return refusal(path, QStringLiteral("soubor nelze přečíst"));
    return parseCharacter(bytes, path);
}

QString writeCharacterFile(const QString& path, const SavedCharacter& saved)
{
    return storage::saveAtomically(path, toBytes(saved));
}

} // namespace character
