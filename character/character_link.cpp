#include "character/character_link.h"

#include "character/link_deflate.h"

namespace character {

namespace {

QString linkRefusal(const QString& reason)
{
    return QStringLiteral("Odkaz nelze otevřít: %1.").arg(reason);
}

} // namespace

std::string characterLink(std::string_view address, const SavedCharacter& saved)
{
    const QByteArray file = toBytes(saved, QJsonDocument::Compact);
    return deflatedLink(address, std::string_view(file.constData(), std::size_t(file.size())));
}

ReadResult readCharacterLink(std::string_view link)
{
    const LinkContent content = linkContent(link, std::size_t(largestFile) + 1);
    if (!content.reason.empty())
        return {std::nullopt, linkRefusal(QString::fromStdString(content.reason))};
    ReadResult read = parseCharacter(QByteArray::fromStdString(content.bytes), QString());
    if (!read.character)
        read.error = linkRefusal(read.error.section(QStringLiteral(": "), 1).chopped(1));
    return read;
}

} // namespace character
