#include "character/sheet_text.h"

#include "character/byte_room.h"
#include "character/sheet_text_lines.h"

namespace character {

void appendSheetTextUtf8(QByteArray& out, const rules::Postava& postava)
{
    ByteRoom room(out, qsizetype(text::mostBytes(postava)));
    text::writeSheetText(room, postava);
}

QByteArray sheetTextUtf8(const rules::Postava& postava)
{
    QByteArray text;
    appendSheetTextUtf8(text, postava);
    return text;
}

QString sheetText(const rules::Postava& postava)
{
    return QString::fromUtf8(sheetTextUtf8(postava));
}

} // namespace character
