#pragma once

#include <QWidget>

namespace ui {

// Form7: asks whether to show the finished sheet. Its close button destroys
// it; whoever shows it next makes a fresh one.
class ConfirmationWindow : public QWidget {
    Q_OBJECT

public:
    explicit ConfirmationWindow(QWidget* parent = nullptr);

signals:
    void viewRequested(); // "Podívat"
    void backRequested(); // "Zpět"
    // Closed for good; the object goes away once control is back in the event loop.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace ui
