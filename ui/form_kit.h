#pragma once

// Hand-built fixed-size windows: layouts are tables of controls in twips,
// built by one loop.

#include <QFont>
#include <QHash>
#include <QRect>
#include <QString>
#include <QWidget>

#include <span>
#include <string_view>

namespace ui {

// 1440 twips to the inch, 15 to a pixel at 96 dpi.
constexpr int twipsPerPixel = 15;
constexpr int px(int twips) { return twips / twipsPerPixel; }
QRect twipsRect(int left, int top, int width, int height);

enum class Kind {
    Label,      // QLabel, transparent background
    TextBox,    // QLineEdit
    ComboBox,   // editable QComboBox; `items` holds its entries, one per line
    Button,     // QPushButton
    Line,       // LineControl: geometry is (x1, y1, x2, y2), not a box
    Picture,    // QLabel that shows a pixmap at its natural size
};

struct FontSpec {
    std::string_view face; // empty: the window's font
    double points = 0;
    bool bold = false;
};

// Options that apply to some kinds only.
enum Option : unsigned {
    None = 0,
    Centred = 1u << 0,   // label or text box text centred
    WordWrap = 1u << 1,  // label wraps at spaces
    Fitting = 1u << 2,   // label sizes itself to its caption
    ReadOnly = 1u << 3,  // text box
    Opaque = 1u << 4,    // label paints its own background
};

struct ControlSpec {
    std::string_view name; // objectName
    Kind kind;
    std::string_view text;
    int left, top, width, height; // twips; for a line x1, y1, x2, y2
    FontSpec font{};
    unsigned options = None;
    std::string_view items{}; // combo box entries, '\n'-separated
};

QFont fontFor(const FontSpec& spec, const QFont& fallback);

// Creates every control of `specs` as a child of `parent`, in table order,
// and returns them by name.
QHash<QString, QWidget*> buildControls(QWidget* parent, std::span<const ControlSpec> specs);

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
// button (without it there is no system menu either). `clientTwips` is the
// client area; the caller adds any menu bar height.
Qt::WindowFlags fixedWindowFlags(bool closeButton);
void makeFixedWindow(QWidget* window, const QString& caption, QSize clientPixels, bool closeButton);

// Moves a top-level window to the centre of the screen it is on.
void centreOnScreen(QWidget* window);

inline QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

} // namespace ui
