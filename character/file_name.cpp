#include "character/file_name.h"

#include "rules/vocabulary.h"

#include <QRegularExpression>

namespace character {

namespace {

const QString neutralName = QStringLiteral("postava");

// What FAT and NTFS refuse in a name, besides control characters.
bool refused(QChar c)
{
    return QStringView(u"<>:\"/\\|?*").contains(c);
}

bool breaksText(QChar c)
{
    return c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line
           || c.category() == QChar::Separator_Paragraph;
}

// A refused run between two words joins them with a dash ("AC/DC"); anywhere
// else, and for a line break or a tab, it is a space.
QString replaceRefused(const QString& name)
{
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        if (!refused(name[i]) && !breaksText(name[i])) {
            out.append(name[i++]);
            continue;
        }
        bool onlyRefused = true;
        const qsizetype start = i;
        for (; i < name.size() && (refused(name[i]) || breaksText(name[i])); ++i)
            onlyRefused = onlyRefused && refused(name[i]);
        const bool betweenWords = start > 0 && i < name.size() && !name[start - 1].isSpace() && !name[i].isSpace();
        if (onlyRefused && betweenWords)
            out.append(u'-');
        else if (!out.isEmpty() && !out.back().isSpace() && i < name.size() && !name[i].isSpace())
            out.append(u' ');
    }
    return out;
}

// A leading dot hides a file and a leading dash reads as an option; Windows
// drops a trailing dot or space.
QString trimEnds(QString name)
{
    static const QRegularExpression ends(QStringLiteral("^[\\s.-]+|[\\s.]+$"));
    return name.remove(ends);
}

// Windows keeps these names for devices, whatever follows the first dot.
bool deviceName(const QString& name)
{
    static const QRegularExpression devices(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])\\s*(\\..*)?$"),
                                            QRegularExpression::CaseInsensitiveOption);
    return devices.match(name).hasMatch();
}

// File names hold at most 255 bytes; cut at a whole character.
QString cutToBytes(QString name, qsizetype room)
{
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char32_t c = name.at(i).unicode();
        const bool pair = QChar::isHighSurrogate(c) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate();
        bytes += pair ? 4 : c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
        if (bytes > room) {
            name.truncate(i);
            return trimEnds(name);
        }
        if (pair)
            ++i;
    }
    return name;
}

} // namespace

QString suggestedFileName(const QString& characterName, QStringView ext)
{
    QString name = characterName == QString::fromUtf8(rules::noName.data(), qsizetype(rules::noName.size()))
                       ? QString()
                       : trimEnds(replaceRefused(characterName));
    if (deviceName(name))
        name += u' ' + neutralName;
    if (name.isEmpty())
        name = neutralName;
    return cutToBytes(name, 255 - 1 - ext.toUtf8().size()) + u'.' + ext.toString();
}

} // namespace character
