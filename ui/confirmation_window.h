#pragma once

#include <QWidget>

namespace ui {

// Form7: asks whether to show the finished sheet.
class ConfirmationWindow : public QWidget {
    Q_OBJECT

public:
    explicit ConfirmationWindow(QWidget* parent = nullptr);

signals:
    void viewRequested(); // "Podívat"
    void backRequested(); // "Zpět"
};

} // namespace ui
