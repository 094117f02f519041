/*
 * Turns tables of ControlSpec rows, measured in twips, into child widgets. buildControls walks the
 * table in order, makeControl picks the widget class by kind and applies that kind's options, and
 * the loop then sets the name, font and pixel geometry on each widget. Lines are LineControl
 * widgets that size themselves to the box around their two endpoints. The remaining functions give
 * top-level windows fixed flags and a fixed size, and centre them on their screen.
 */
#include "ui/form_kit.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace ui {

QRect twipsRect(int left, int top, int width, int height)
{
    // Each value is truncated on its own by px: twipsRect(360, 0, 975, 375) gives x 24, y 0, width
    // 65, height 25.
    return QRect(px(left), px(top), px(width), px(height));
}

QFont fontFor(const FontSpec& spec, const QFont& fallback)
{
    QFont font = fallback;
    if (!spec.face.empty())
        font.setFamily(qs(spec.face));
    if (spec.points > 0)
        font.setPointSizeF(spec.points);
    // Boldness changes only when the spec sets a face or a size, so {"", 0, true} leaves the
    // fallback font exactly as it is.
    if (!spec.face.empty() || spec.points > 0)
        font.setBold(spec.bold);
    return font;
}

namespace {

Qt::Alignment alignmentOf(unsigned options)
{
    return ((options & Centred) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

QWidget* makeControl(QWidget* parent, const ControlSpec& spec)
{
    const QString text = qs(spec.text);
    switch (spec.kind) {
    case Kind::Label: {
        auto* label = new QLabel(text, parent);
        // Labels align to the top rather than the vertical centre used by text boxes, so wrapped
        // text starts at the top edge.
        label->setAlignment(((spec.options & Centred) ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
        label->setWordWrap(spec.options & WordWrap);
        label->setAutoFillBackground(spec.options & Opaque);
        // Captions are always shown literally and never read as rich text.
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(text, parent);
        box->setAlignment(alignmentOf(spec.options));
        box->setReadOnly(spec.options & ReadOnly);
        // Puts the caret at the start, so text longer than the box shows its beginning.
        box->setCursorPosition(0);
        return box;
    }
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        // NoInsert stops typed text from being added as a new entry.
        combo->setInsertPolicy(QComboBox::NoInsert);
        const QString items = qs(spec.items);
        // Skipped for an empty string, because splitting "" would give one empty entry.
        if (!items.isEmpty())
            combo->addItems(items.split('\n'));
        // No entry is selected, so the edit field shows the spec's text (such as a placeholder)
        // rather than the first item.
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
        return combo;
    }
    case Kind::Button:
        return new QPushButton(text, parent);
    case Kind::Line:
        // Receives the raw twips and converts them itself.
        return new LineControl(spec.left, spec.top, spec.width, spec.height, parent);
    case Kind::Picture: {
        auto* picture = new QLabel(parent);
        picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return picture;
    }
    }
    return nullptr;
}

} // namespace

QHash<QString, QWidget*> buildControls(QWidget* parent, std::span<const ControlSpec> specs)
{
    QHash<QString, QWidget*> controls;
    for (const ControlSpec& spec : specs) {
        QWidget* control = makeControl(parent, spec);
        control->setObjectName(qs(spec.name));
        control->setFont(fontFor(spec.font, parent->font()));
        // A line's four numbers are endpoints, and LineControl has already set its own geometry
        // from them.
        if (spec.kind != Kind::Line) {
            control->setGeometry(twipsRect(spec.left, spec.top, spec.width, spec.height));
            // resize keeps the top-left corner from setGeometry and changes only the size, to the
            // size hint.
            if (spec.options & Fitting)
                control->resize(control->sizeHint());
        }
        // A duplicate name replaces the earlier hash entry, but the earlier widget stays a child
        // of parent.
        controls.insert(control->objectName(), control);
    }
    return controls;
}

LineControl::LineControl(int x1, int y1, int x2, int y2, QWidget* parent)
    : QWidget(parent), from_(px(x1), px(y1)), to_(px(x2), px(y2))
{
    // Stops the line's bounding box from catching clicks meant for controls underneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // normalized() lets the endpoints come in either order: (50,5)–(10,5) gives the same box as
    // (10,5)–(50,5).
    setGeometry(QRect(from_, to_).normalized().adjusted(0, 0, 1, 1));
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    // The endpoints are stored in parent coordinates; subtracting pos() maps them into this
    // widget's own coordinates.
    painter.drawLine(from_ - pos(), to_ - pos());
}

Qt::WindowFlags fixedWindowFlags(bool closeButton)
{
    // CustomizeWindowHint drops the default decorations, so only the title and, when requested,
    // the close button remain, with no minimise or maximise.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton)
        flags |= Qt::WindowCloseButtonHint;
    return flags;
}

void makeFixedWindow(QWidget* window, const QString& caption, QSize clientPixels, bool closeButton)
{
    window->setWindowFlags(fixedWindowFlags(closeButton));
    window->setWindowTitle(caption);
    // Equal minimum and maximum sizes make the window impossible to resize.
    window->setFixedSize(clientPixels);
}

void centreOnScreen(QWidget* window)
{
    // Uses the primary screen when the window has no screen of its own, and leaves the window
    // where it is when there is no screen at all.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Centres the whole frame, including decorations, not just the client area.
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

} // namespace ui
