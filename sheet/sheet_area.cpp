#include "sheet/sheet_area.h"

#include "formkit/form_kit.h"
#include "sheet/sheet_layout.h"

#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace sheet {

namespace {

QPalette blackOnWhite(QPalette palette)
{
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

// The layout is made for other faces: a stand-in that runs a little wider
// must not cut a caption off, so the label grows right and down instead.
void growToCaption(QLabel* label)
{
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()), std::max(label->height(), needed.height()));
}

} // namespace

SheetArea::SheetArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("clientArea");
    setFont(formkit::fontFor(windowFont, font()));
    setFixedSize(formkit::px(clientWidthTwips), formkit::px(clientHeightTwips));
    setAutoFillBackground(true);
    setPalette(blackOnWhite(palette()));

    const formkit::Controls controls = formkit::buildControls(this, sheet::controls);
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        boxes_[n - 1] = controls.get<QLineEdit>(QStringLiteral("Text%1").arg(n));
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(box(tabOrder[i - 1]), box(tabOrder[i]));
    for (QWidget* control : controls) {
        if (auto* label = qobject_cast<QLabel*>(control))
            growToCaption(label);
    }
    showPostava(rules::Postava{});
}

namespace {

// More than the widest box shows of the narrowest characters. A box lays out
// all of its text, which for hundreds of thousands of combining marks read
// from a file takes seconds; the rest of a longer text is never seen.
constexpr qsizetype shownMost = 256;

QString boxText(const std::string& value)
{
    QString text = QString::fromStdString(value);
    if (text.size() > shownMost) {
        const bool splitsPair = text[shownMost - 1].isHighSurrogate();
        text.truncate(shownMost - (splitsPair ? 1 : 0));
        text += u'…';
    }
    return text;
}

} // namespace

void SheetArea::showPostava(const rules::Postava& postava)
{
    for (int n = 1; n <= rules::Postava::fieldCount; ++n) {
        QLineEdit* box = boxes_[n - 1];
        box->setText(boxText(postava.field(n)));
        box->setCursorPosition(0); // a long text shows its beginning
    }
}

QRect textRect(const QLineEdit& box)
{
    QStyleOptionFrame frame;
    frame.initFrom(&box);
    frame.rect = box.rect();
    frame.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, &box) : 0;
    const QRect contents = box.style()->subElementRect(QStyle::SE_LineEditContents, &frame, &box);
    return contents.marginsRemoved(box.textMargins()).adjusted(2, 0, -2, 0);
}

} // namespace sheet
