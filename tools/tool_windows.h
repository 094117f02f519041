#pragma once

#include "formkit/on_demand_window.h"
#include "rules/random_source.h"
#include "tools/about_window.h"
#include "tools/dice_window.h"
#include "tools/experience_table_window.h"
#include "tools/help_window.h"
#include "tools/monster_window.h"

#include <QObject>
#include <QWidget>

namespace tools {

// Opens the side windows on demand, at most one of each; a window closed by
// its close button is gone and the next opening makes it afresh.
class ToolWindows : public QObject {
    Q_OBJECT

public:
    explicit ToolWindows(rules::RandomSource& random, QObject* parent = nullptr);

    // The open window, or nullptr.
    QWidget* dice() const { return dice_.get(); }
    QWidget* monster() const { return monster_.get(); }
    QWidget* experienceTable() const { return experienceTable_.get(); }
    QWidget* help() const { return help_.get(); }
    QWidget* about() const { return about_.get(); }

public slots:
    void showDice() { dice_.open(); }                       // Form9
    void showMonster() { monster_.open(); }                 // Form5
    void showExperienceTable() { experienceTable_.open(); } // Form6
    void showHelp() { help_.open(); }                       // Form8
    void showAbout() { about_.open(); }                     // Form3
    void closeAll();

private:
    rules::RandomSource& random_;
    formkit::OnDemandWindow<DiceWindow> dice_{formkit::Closing::Destroys, [this] { return new DiceWindow(random_); }};
    formkit::OnDemandWindow<MonsterWindow> monster_{formkit::Closing::Destroys,
                                                    [this] { return new MonsterWindow(random_); }};
    formkit::OnDemandWindow<ExperienceTableWindow> experienceTable_{formkit::Closing::Destroys,
                                                                    [] { return new ExperienceTableWindow; }};
    formkit::OnDemandWindow<HelpWindow> help_{formkit::Closing::Destroys, [] { return new HelpWindow; }};
    // Only ever hidden, so it keeps the place the user gave it.
    formkit::OnDemandWindow<AboutWindow> about_{formkit::Closing::Keeps, [] { return new AboutWindow; }};
};

} // namespace tools
