#pragma once

#include "rules/postava.h"

#include <QWidget>

#include <array>

class QLineEdit;
class QRect;

namespace sheet {

// The character sheet's client area: 36 boxes showing one Postava, with the
// labels and lines around them, black on white. What the sheet window shows
// below its menu bar, and what a printed page or a PDF holds.
class SheetArea : public QWidget {
    Q_OBJECT

public:
    explicit SheetArea(QWidget* parent = nullptr); // showing a blank Postava

    QLineEdit* box(int number) const { return boxes_.at(number - 1); }

    // Puts the record's texts in the boxes, whether the area is visible or not.
    void showPostava(const rules::Postava& postava);

private:
    std::array<QLineEdit*, rules::Postava::fieldCount> boxes_{};
};

// Where a box draws its text, within the box: inside its frame and margins,
// two pixels in.
QRect textRect(const QLineEdit& box);

} // namespace sheet
