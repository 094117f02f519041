#pragma once

// A window's layout as a table: one row per control, in twips. Plain C++, so
// that a generator for another front end can read the tables as well.

#include <span>
#include <string_view>

namespace formkit {

enum class Kind {
    Label,    // QLabel, transparent background
    TextBox,  // QLineEdit
    ComboBox, // editable QComboBox without completion, narrow arrow; `items` gives its entries
    Button,   // QPushButton, not a default button; Enter presses it when it has the focus
    Line,     // LineControl: geometry is (x1, y1, x2, y2), not a box
    Picture,  // PictureControl: shows a pixmap at its natural size
};

struct FontStyle {
    std::string_view face; // empty: the window's font
    double points = 0;
    bool bold = false;
};

// Options that apply to some kinds only.
enum class Option : unsigned {
    Centred = 1u << 0,  // label or text box text centred
    WordWrap = 1u << 1, // label wraps at spaces
    Fitting = 1u << 2,  // label sizes itself to its caption
    ReadOnly = 1u << 3, // text box
    // Label or button whose caption never changes and whose face has every
    // glyph of it: no other font is looked up for missing glyphs.
    FixedCaption = 1u << 4,
};

class Options {
public:
    constexpr Options() = default;
    constexpr Options(Option option) : bits_(unsigned(option)) {}

    constexpr bool testFlag(Option option) const { return (bits_ & unsigned(option)) != 0; }
    friend constexpr Options operator|(Options a, Options b) { return Options(a.bits_ | b.bits_); }
    bool operator==(const Options&) const = default;

private:
    constexpr explicit Options(unsigned bits) : bits_(bits) {}

    unsigned bits_ = 0;
};

constexpr Options operator|(Option a, Option b)
{
    return Options(a) | Options(b);
}

// A combo box's entries, from wherever they have their home.
using ItemList = std::span<const std::string_view> (*)();

// A fixed window: its form name (its objectName), caption, client area in
// twips, whether it has a close button, and its font (empty: the desktop's).
struct Form {
    std::string_view name;
    std::string_view caption;
    int width, height;
    bool closeButton;
    FontStyle font{};
};

struct ControlRow {
    std::string_view name; // objectName
    Kind kind;
    std::string_view text;
    int left, top, width, height; // twips; for a line x1, y1, x2, y2
    FontStyle font{};
    Options options{};
    ItemList items = nullptr; // combo box entries
    // What a screen reader calls the control; empty: a label or button goes by
    // its caption, and a label that shows results should name itself here.
    std::string_view accessible{};
};

} // namespace formkit
