/*
 * Matches typed names against a list of allowed ones, ignoring case, diacritics and surrounding
 * spaces, and joins such a list for messages.
 */
#include "cli/names.h"

#include <QStringList>

namespace cli {

namespace {

// NFD turns each accented letter into its base letter plus non-spacing marks, and dropping the
// marks before case folding makes " Čaroděj" and "CARODEJ" the same key.
QString folded(const QString& text)
{
    const QString decomposed = text.trimmed().normalized(QString::NormalizationForm_D);
    QString bare;
    bare.reserve(decomposed.size());
    for (const QChar c : decomposed)
        if (c.category() != QChar::Mark_NonSpacing)
            bare.append(c);
    return bare.toCaseFolded();
}

} // namespace

std::optional<std::string_view> matchName(const QString& typed, std::span<const std::string_view> choices)
{
    const QString key = folded(typed);
    for (const std::string_view choice : choices)
        if (folded(QString::fromUtf8(choice)) == key)
            return choice;
    return std::nullopt;
}

QString listed(std::span<const std::string_view> choices)
{
    QStringList texts;
    for (const std::string_view choice : choices)
        texts.append(QString::fromUtf8(choice));
    return texts.join(QStringLiteral(", "));
}

} // namespace cli
