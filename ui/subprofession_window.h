#pragma once

#include <QWidget>

class QPushButton;

namespace ui {

// Form4: offers the two sub-professions of a sixth-level character.
class SubprofessionWindow : public QWidget {
    Q_OBJECT

public:
    enum Button { Upper, Lower };

    explicit SubprofessionWindow(QWidget* parent = nullptr);

    void setCaptions(const QString& upper, const QString& lower);

signals:
    void chosen(ui::SubprofessionWindow::Button button);

protected:
    // No close button: only a choice makes it go away.
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* upper_ = nullptr;
    QPushButton* lower_ = nullptr;
};

} // namespace ui
