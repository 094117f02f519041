#pragma once

#include "rules/random_source.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace tools {

// Opens the side windows on demand, at most one of each; a window closed by
// its close button is gone and the next opening makes it afresh.
class ToolWindows : public QObject {
    Q_OBJECT

public:
    explicit ToolWindows(rules::RandomSource& random, QObject* parent = nullptr);
    ~ToolWindows() override;

    // The open window, or nullptr.
    QWidget* dice() const { return dice_; }
    QWidget* monster() const { return monster_; }
    QWidget* experienceTable() const { return experienceTable_; }
    QWidget* help() const { return help_; }
    QWidget* about() const { return about_; }

public slots:
    void showDice();            // Form9
    void showMonster();         // Form5
    void showExperienceTable(); // Form6
    void showHelp();            // Form8
    void showAbout();           // Form3
    void closeAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A window with a close button is destroyed by it, and forgotten at once.
    QWidget* adopt(QWidget* window, bool closeButton);

    rules::RandomSource& random_;
    QPointer<QWidget> dice_, monster_, experienceTable_, help_, about_;
};

} // namespace tools
