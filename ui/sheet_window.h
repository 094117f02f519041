#pragma once

#include "rules/postava.h"

#include <QWidget>

namespace ui {

// The character sheet, Form2: shows one Postava and prints it.
class SheetWindow : public QWidget {
    Q_OBJECT

public:
    explicit SheetWindow(QWidget* parent = nullptr); // hidden, showing a blank Postava

public slots:
    // Puts the record's texts in the boxes, whether the window is visible or not.
    void showPostava(const rules::Postava& postava);
    // Shows the window: centred the first time, where the user left it later; raises it when visible.
    void present();
};

} // namespace ui
