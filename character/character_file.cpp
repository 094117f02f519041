#include "character/character_file.h"

#include "character/atomic_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QJsonValue>
#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <cmath>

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
constexpr qint64 largestFile = 1024 * 1024;

// The record's field names, field 1 first.
// clang-format off
constexpr std::array<QLatin1StringView, rules::Postava::fieldCount> fieldNames{
    QLatin1StringView("Jmeno"), QLatin1StringView("Povolani"), QLatin1StringView("Subpovolani"),
    QLatin1StringView("Zivoty"), QLatin1StringView("Magenergie"), QLatin1StringView("Sila"),
    QLatin1StringView("SilaBonus"), QLatin1StringView("Odolnost"), QLatin1StringView("OdolnostBonus"),
    QLatin1StringView("Obratnost"), QLatin1StringView("ObratnostBonus"), QLatin1StringView("Rasa"),
    QLatin1StringView("Uroven"), QLatin1StringView("Inteligence"), QLatin1StringView("InteligenceBonus"),
    QLatin1StringView("Charisma"), QLatin1StringView("CharismaBonus"), QLatin1StringView("Pohyblivost"),
    QLatin1StringView("PohyblivostBonus"), QLatin1StringView("Velikost"), QLatin1StringView("Vyska"),
    QLatin1StringView("Vaha"), QLatin1StringView("Zkusenost"), QLatin1StringView("Penize"),
    QLatin1StringView("Nosnost"), QLatin1StringView("OC"), QLatin1StringView("PohyblivostMirne"),
    QLatin1StringView("PohyblivostMirneBonus"), QLatin1StringView("PohyblivostStredni"),
    QLatin1StringView("PohyblivostStredniBonus"), QLatin1StringView("PohyblivostVelke"),
    QLatin1StringView("PohyblivostVelkeBonus"), QLatin1StringView("PostrehObjektyNahodny"),
    QLatin1StringView("PostrehObjektyHledani"), QLatin1StringView("PostrehMechanNahodny"),
    QLatin1StringView("PostrehMechanHledani"),
};
// clang-format on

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
    std::array<int, rules::Postava::fieldCount> fieldAt{};
};

const PostavaTemplate& postavaTemplate()
{
    static const PostavaTemplate made = [] {
        PostavaTemplate t;
        for (QLatin1StringView name : fieldNames)
            t.object.insert(name, QString());
        std::size_t position = 0;
        for (auto it = t.object.constBegin(); it != t.object.constEnd(); ++it, ++position) {
            const auto found = std::find(fieldNames.begin(), fieldNames.end(), it.key());
            t.fieldAt[position] = int(found - fieldNames.begin()) + 1;
        }
        return t;
    }();
    return made;
}

QString shownName(const QString& fileName)
{
    return QDir::toNativeSeparators(fileName);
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

} // namespace

QJsonObject toJson(const SavedCharacter& saved)
{
    const PostavaTemplate& shape = postavaTemplate();
    QJsonObject postava = shape.object;
    std::size_t position = 0;
    for (auto it = postava.begin(); it != postava.end(); ++it, ++position)
        *it = jsonText(saved.postava.field(shape.fieldAt[position]));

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

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = decoder(text);
    if (decoder.hasError())
        return refusal(fileName, QStringLiteral("text není v kódování UTF-8"));

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return refusal(fileName, QStringLiteral("není to platný JSON (chyba na řádku %1)")
                                     .arg(text.first(qMin(qsizetype(parseError.offset), text.size())).count('\n') + 1));
    if (!document.isObject())
        return refusal(fileName, QStringLiteral("není to soubor postavy"));

    const QJsonObject root = document.object();
    if (root.value(formatKey) != QJsonValue(formatName))
        return refusal(fileName, QStringLiteral("není to soubor postavy (chybí „format“: „%1“)").arg(formatName));

    const QJsonValue version = root.value(versionKey);
    const double number = version.toDouble(-1);
    if (!version.isDouble() || number < 1 || std::floor(number) != number)
        return refusal(fileName, QStringLiteral("neplatná verze formátu"));
    if (number > currentVersion)
        return refusal(fileName, QStringLiteral("je z novější verze programu (verze formátu %1, tento program zná "
                                                "nejvýše %2)")
                                     .arg(version.toVariant().toString())
                                     .arg(currentVersion));

    const QJsonValue postavaValue = root.value(postavaKey);
    if (!postavaValue.isObject())
        return refusal(fileName, postavaValue.isUndefined() ? QStringLiteral("chybí údaje postavy")
                                                            : QStringLiteral("údaje postavy nejsou objekt JSON"));
    const QJsonValue runValue = root.value(runKey);
    if (!runValue.isUndefined() && !runValue.isObject())
        return refusal(fileName, QStringLiteral("údaj „%1“ není objekt JSON").arg(runKey));

    SavedCharacter saved;
    const QJsonObject postava = postavaValue.toObject();
    for (int n = 1; n <= rules::Postava::fieldCount; ++n) {
        const QLatin1StringView key = fieldNames[std::size_t(n - 1)];
        if (!readText(postava, key, saved.postava.field(n)))
            return refusal(fileName, notText(key));
    }

    const QJsonObject run = runValue.toObject();
    // clang-format off
    const std::pair<QLatin1StringView, std::string*> runFields[] = {
        {raceKey, &saved.run.race}, {professionKey, &saved.run.profession}, {levelKey, &saved.run.level}};
    for (const auto& [key, target] : runFields)
        if (!readText(run, key, *target))
            return refusal(fileName, QStringLiteral("údaj „%1.%2“ není text").arg(runKey, key));
    saved.run.name = saved.postava.Jmeno;

    return {std::move(saved), {}};
}

ReadResult readCharacterFile(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return refusal(path, QStringLiteral("soubor neexistuje"));
    if (info.isDir())
        return refusal(path, QStringLiteral("je to složka, ne soubor"));
    // A pipe or a device could block or never end.
    if (!info.isFile())
        return refusal(path, QStringLiteral("není to obyčejný soubor"));
    if (info.size() > largestFile)
        return refusal(path, QStringLiteral("je větší než 1 MiB"));

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!file.exists())
            return refusal(path, QStringLiteral("soubor neexistuje"));
        return refusal(path, file.error() == QFileDevice::PermissionsError
                                 ? QStringLiteral("chybí oprávnění ke čtení")
                                 : QStringLiteral("soubor nelze přečíst"));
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
    return saveAtomically(path, toBytes(saved));
}

QString suggestedFileName(const QString& characterName, QStringView ext)
{
    QString name;
    name.reserve(characterName.size());
    for (QChar c : characterName)
        if (c != u'/' && c != u'\\' && c.category() != QChar::Other_Control)
            name.append(c);
    name = name.trimmed();
    // A leading dot would hide the file.
    while (name.startsWith(u'.'))
        name = name.sliced(1).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("postava");

    // File names hold at most 255 bytes; cut at a whole character.
    const qsizetype room = 255 - 1 - ext.toUtf8().size();
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char32_t c = name.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        bytes += pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes > room) {
            name.truncate(i);
            name = name.trimmed();
            break;
        }
        if (pair)
            ++i;
    }
    return name + u'.' + ext.toString();
}

QString suggestedFileName(const QString& characterName, QLatin1StringView ext)
{
    return suggestedFileName(characterName, QStringView(QString(ext)));
}

} // namespace character
