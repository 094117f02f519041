#include "formkit/form_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

namespace formkit {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

QFont fontFor(const FontStyle& style, const QFont& fallback)
{
    QFont font = fallback;
    if (!style.face.empty())
        font.setFamily(QString::fromUtf8(style.face));
    if (style.points > 0)
        font.setPointSizeF(style.points);
    if (!style.face.empty() || style.points > 0)
        font.setBold(style.bold);
    return font;
}

QString spokenCaption(const QString& caption)
{
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" is a literal ampersand, a lone "&" marks the access key.
        if (caption[i] == u'&' && ++i == caption.size())
            break;
        spoken += caption[i];
    }
    return spoken.simplified();
}

void showResult(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

PictureControl::PictureControl(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void PictureControl::setPainter(Painter painter)
{
    painter_ = std::move(painter);
    paintAt(devicePixelRatioF());
}

void PictureControl::paintAt(qreal ratio)
{
    if (!painter_)
        return;
    paintedAt_ = ratio;
    setPixmap(painter_(ratio));
}

void PictureControl::paintEvent(QPaintEvent* event)
{
    if (devicePixelRatioF() != paintedAt_)
        paintAt(devicePixelRatioF());
    QLabel::paintEvent(event);
}

namespace {

// The pixels from one point to another, both included, whichever way it runs.
QRect spanning(QPoint a, QPoint b)
{
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

Qt::Alignment alignmentOf(Options options, Qt::Alignment vertical)
{
    return (options.testFlag(Option::Centred) ? Qt::AlignHCenter : Qt::AlignLeft) | vertical;
}

// The arrow button the style gives a list leaves the 65-px level list too
// little room for "1.úroveň"; a narrower one gives its width to the text.
class NarrowArrowStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override
    {
        QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField))
            return rect;
        constexpr int arrowWidth = 12;
        const int saved = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget).width() - arrowWidth;
        if (saved > 0) {
            if (sub == SC_ComboBoxArrow)
                rect.setLeft(rect.left() + saved);
            else
                rect.setRight(rect.right() + saved);
        }
        return rect;
    }
};

// No window but About has a default button, so Enter would reach no button
// at all: it presses the focused one, as Space does.
class PushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (!enter || (event->modifiers() & ~Qt::KeypadModifier)) {
            QPushButton::keyPressEvent(event);
            return;
        }
        if (!event->isAutoRepeat())
            click();
        event->accept();
    }
};

// The font goes on before the text: text laid out in any other font first
// costs a font of its own.
QWidget* makeControl(QWidget* parent, const ControlRow& row, const QFont& font)
{
    const QString text = QString::fromUtf8(row.text);
    switch (row.kind) {
    case Kind::Label: {
        auto* label = new QLabel(parent);
        label->setFont(font);
        label->setText(text);
        label->setAlignment(alignmentOf(row.options, Qt::AlignTop));
        label->setWordWrap(row.options.testFlag(Option::WordWrap));
        label->setTextFormat(Qt::PlainText);
        return label;
    }
    case Kind::TextBox: {
        auto* box = new QLineEdit(parent);
        box->setFont(font);
        box->setText(text);
        box->setAlignment(alignmentOf(row.options, Qt::AlignVCenter));
        box->setReadOnly(row.options.testFlag(Option::ReadOnly));
        box->setCursorPosition(0);
        return box;
    }
    case Kind::ComboBox: {
        auto* combo = new QComboBox(parent);
        auto* style = new NarrowArrowStyle;
        style->setParent(combo);
        combo->setStyle(style);
        combo->setFont(font);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        if (row.items) {
            for (std::string_view item : row.items())
                combo->addItem(QString::fromUtf8(item));
        }
        combo->setCurrentIndex(-1);
        combo->setEditText(text);
        // The default completer fills in entries while typing and swaps a text
        // that matches one but for case for that entry: texts count as typed.
        combo->setCompleter(nullptr);
        combo->lineEdit()->setCursorPosition(0);
        return combo;
    }
    case Kind::Button: {
        auto* button = new PushButton(parent);
        button->setFont(font);
        button->setText(text);
        // A focused auto-default button would become the default in a dialog.
        button->setAutoDefault(false);
        return button;
    }
    case Kind::Line: {
        auto* line = new LineControl(row.left, row.top, row.width, row.height, parent);
        line->setFont(font);
        return line;
    }
    case Kind::Picture: {
        auto* picture = new PictureControl(parent);
        picture->setFont(font);
        return picture;
    }
    }
    return nullptr;
}

void nameForAssistiveTechnology(QWidget* control, const ControlRow& row)
{
    QString name = QString::fromUtf8(row.accessible);
    if (name.isEmpty() && (row.kind == Kind::Label || row.kind == Kind::Button))
        name = spokenCaption(QString::fromUtf8(row.text));
    // A caption set later (an empty button) speaks for itself.
    if (name.isEmpty())
        return;
    control->setAccessibleName(name);
    // The editable part of a list is what a screen reader lands on and types into.
    if (auto* combo = qobject_cast<QComboBox*>(control))
        combo->lineEdit()->setAccessibleName(name);
}

} // namespace

void Controls::fail(const QString& name, const QWidget* found, const char* wanted) const
{
    const QString window = parent_->window()->objectName();
    if (found) {
        qFatal("%s: control %s is a %s, not a %s", qPrintable(window), qPrintable(name),
               found->metaObject()->className(), wanted);
    } else {
        qFatal("%s: no control named %s (wanted a %s)", qPrintable(window), qPrintable(name), wanted);
    }
    std::abort();
}

Controls buildControls(QWidget* parent, std::span<const ControlRow> rows)
{
    QHash<QString, QWidget*> controls;
    for (const ControlRow& row : rows) {
        QFont font = fontFor(row.font, parent->font());
        if (row.options.testFlag(Option::FixedCaption))
            font.setStyleStrategy(QFont::NoFontMerging);
        QWidget* control = makeControl(parent, row, font);
        control->setObjectName(QString::fromUtf8(row.name));
        nameForAssistiveTechnology(control, row);
        if (row.kind != Kind::Line) {
            control->setGeometry(twipsRect(row.left, row.top, row.width, row.height));
            if (row.options.testFlag(Option::Fitting))
                control->resize(control->sizeHint());
        }
        controls.insert(control->objectName(), control);
    }
    return Controls(parent, std::move(controls));
}

Controls buildForm(QWidget* window, const Form& form, std::span<const ControlRow> rows)
{
    window->setObjectName(QString::fromUtf8(form.name));
    if (!form.font.face.empty() || form.font.points > 0)
        window->setFont(fontFor(form.font, window->font()));
    makeFixedWindow(window, QString::fromUtf8(form.caption), QSize(px(form.width), px(form.height)), form.closeButton);
    return buildControls(window, rows);
}

LineControl::LineControl(int x1, int y1, int x2, int y2, QWidget* parent)
    : QWidget(parent), from_(px(x1), px(y1)), to_(px(x2), px(y2))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(spanning(from_, to_));
}

void LineControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QColor colour = palette().color(QPalette::WindowText);
    const QPoint from = from_ - pos(), to = to_ - pos();
    // A straight run covers whole logical pixels, at any pixel ratio.
    if (from.x() == to.x() || from.y() == to.y()) {
        painter.fillRect(spanning(from, to), colour);
        return;
    }
    // A pen is centred on its points, which lie on pixel corners: at a ratio
    // above 1 it would straddle two rows of logical pixels. From the pixels'
    // centres it covers the same ones a ratio of 1 fills.
    if (painter.device()->devicePixelRatioF() > 1)
        painter.translate(0.5, 0.5);
    painter.setPen(QPen(colour, 1));
    painter.drawLine(from, to);
}

Qt::WindowFlags fixedWindowFlags(bool closeButton)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (closeButton)
        flags |= Qt::WindowCloseButtonHint;
    return flags;
}

void makeFixedWindow(QWidget* window, const QString& caption, QSize clientPixels, bool closeButton)
{
    window->setWindowFlags(fixedWindowFlags(closeButton));
    window->setWindowTitle(caption);
    window->setFixedSize(clientPixels);
}

QMessageBox* warningNote(QWidget* parent, const QString& title, const QString& message, const char* name)
{
    auto* box = new QMessageBox(QMessageBox::Warning, title, message, QMessageBox::Ok, parent);
    box->setObjectName(name);
    box->setTextFormat(Qt::PlainText);
    box->setFont(QApplication::font(box));
    box->setAttribute(Qt::WA_DeleteOnClose);
    return box;
}

} // namespace formkit
