#include "character/shown_text.h"

namespace character {

QString shownText(QStringView text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (c.category() != QChar::Other_Control) {
            shown.append(c);
        } else if (code == u'\n') {
            shown.append(QLatin1String("\\n"));
        } else if (code == u'\t') {
            shown.append(QLatin1String("\\t"));
        } else if (code == u'\r') {
            shown.append(QLatin1String("\\r"));
        } else if (code < 0x80) {
            shown.append(QStringLiteral("\\x") + QString::number(code, 16).toUpper().rightJustified(2, u'0'));
        } else {
            shown.append(QStringLiteral("\\u") + QString::number(code, 16).toUpper().rightJustified(4, u'0'));
        }
    }
    return shown;
}

} // namespace character
