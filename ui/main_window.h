#pragma once

#include "rules/generation.h"

#include <QMainWindow>

class QComboBox;
class QLineEdit;

namespace ui {

// Form1: the start-up window with the four inputs of a generation, its
// buttons and the tool menus. It only reports what the user asks for.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);

    // The four texts exactly as the boxes hold them now.
    rules::RunInput runInput() const;
    // Puts the four texts in the boxes, as if the user had typed them.
    void setRunInput(const rules::RunInput& input);

signals:
    void generateClicked();
    void aboutClicked();
    // "Konec", and any close request the window receives (it has no close button).
    void quitClicked();
    void diceRequested();
    void experienceTableRequested();
    void monsterRequested();
    void helpRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();

    QLineEdit* name_ = nullptr;
    QComboBox* race_ = nullptr;
    QComboBox* profession_ = nullptr;
    QComboBox* level_ = nullptr;
};

} // namespace ui
