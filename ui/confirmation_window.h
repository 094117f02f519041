#pragma once

#include <QWidget>

class QPushButton;

namespace ui {

// Form7: asks whether to show the finished sheet.
class ConfirmationWindow : public QWidget {
    Q_OBJECT

public:
    explicit ConfirmationWindow(QWidget* parent = nullptr);

signals:
    void viewRequested(); // "Podívat"
    void backRequested(); // "Zpět"

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* view_ = nullptr;
};

} // namespace ui
