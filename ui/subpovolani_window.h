#pragma once

#include <QWidget>

class QPushButton;

namespace ui {

// Form4: offers the two sub-professions of a sixth-level character.
class SubpovolaniWindow : public QWidget {
    Q_OBJECT

public:
    enum Button { Upper, Lower };

    explicit SubpovolaniWindow(QWidget* parent = nullptr);

    void setCaptions(const QString& upper, const QString& lower);

signals:
    void chosen(ui::SubpovolaniWindow::Button button);

protected:
    // No close button: only a choice makes it go away.
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* upper_ = nullptr;
    QPushButton* lower_ = nullptr;
};

} // namespace ui
