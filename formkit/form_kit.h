#pragma once

// Hand-built fixed-size windows: layouts are tables of controls in twips,
// built by one loop.

#include "formkit/control_row.h"
#include "formkit/twips.h"

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>
#include <string_view>

class QMessageBox;

namespace formkit {

QRect twipsRect(int left, int top, int width, int height);

QFont fontFor(const FontStyle& style, const QFont& fallback);

// A caption as a screen reader should say it: no access-key marks, no padding.
QString spokenCaption(const QString& caption);

// The controls buildControls made, by objectName.
class Controls {
public:
    Controls(const QWidget* parent, QHash<QString, QWidget*> byName) : parent_(parent), byName_(std::move(byName)) {}

    // The control `name`, which must be a T: a table and the code that uses it
    // disagreeing is a programming error, and ends the program naming both.
    template <typename T>
    T* get(const QString& name) const
    {
        QWidget* control = byName_.value(name);
        if (auto* typed = qobject_cast<T*>(control))
            return typed;
        fail(name, control, T::staticMetaObject.className());
    }

    auto begin() const { return byName_.cbegin(); }
    auto end() const { return byName_.cend(); }

private:
    [[noreturn]] void fail(const QString& name, const QWidget* found, const char* wanted) const;

    const QWidget* parent_;
    QHash<QString, QWidget*> byName_;
};

// Creates every control of `rows` as a child of `parent`, in table order.
Controls buildControls(QWidget* parent, std::span<const ControlRow> rows);

// Makes `window` the fixed window `form` describes, then builds its controls.
Controls buildForm(QWidget* window, const Form& form, std::span<const ControlRow> rows);

// Gives a label that shows a changing result its new text; the value goes to
// assistive technology as the description of the label, whose name stays the
// same ("Výsledek").
void showResult(QLabel* label, const QString& text);

// A picture painted for the device pixel ratio it is shown at, afresh when
// that changes (the window moved to another screen).
class PictureControl : public QLabel {
    Q_OBJECT

public:
    // Paints the picture at its natural size in logical pixels, at `ratio`
    // device pixels to each.
    using Painter = std::function<QPixmap(qreal ratio)>;

    explicit PictureControl(QWidget* parent = nullptr);
    void setPainter(Painter painter);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintAt(qreal ratio);

    Painter painter_;
    qreal paintedAt_ = 0; // the ratio the pixmap was painted for
};

// A one-pixel solid line between two points, as its own widget.
class LineControl : public QWidget {
    Q_OBJECT

public:
    // Points in twips in the parent's coordinates.
    LineControl(int x1, int y1, int x2, int y2, QWidget* parent);
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint from_, to_; // pixels, in the parent's coordinates
};

// Fixed single border, no minimise or maximise; with or without the close
// button (without it there is no system menu either). `clientPixels` is the
// client area; the caller adds any menu bar height.
Qt::WindowFlags fixedWindowFlags(bool closeButton);
void makeFixedWindow(QWidget* window, const QString& caption, QSize clientPixels, bool closeButton);

// A warning with an "OK" button over `parent`, in the desktop's font, gone
// once answered. Its text is plain: names in it are whatever someone typed.
// The caller adds any other button, then shows it with openDialog(), never
// exec()s it: the program goes on while the note is up.
QMessageBox* warningNote(QWidget* parent, const QString& title, const QString& message, const char* name);

} // namespace formkit
