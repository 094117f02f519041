#include "tools/tool_windows.h"

#include "tools/about_window.h"
#include "tools/dice_window.h"
#include "tools/experience_table_window.h"
#include "tools/help_window.h"
#include "tools/monster_window.h"
#include "ui/present_window.h"

#include <QEvent>

namespace tools {

ToolWindows::ToolWindows(rules::RandomSource& random, QObject* parent) : QObject(parent), random_(random) {}

ToolWindows::~ToolWindows()
{
    closeAll();
}

QWidget* ToolWindows::adopt(QWidget* window, bool closeButton)
{
    if (closeButton) {
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->installEventFilter(this);
    }
    return window;
}

void ToolWindows::showDice()
{
    if (!dice_)
        dice_ = adopt(new DiceWindow(random_), true);
    ui::presentWindow(*dice_);
}

void ToolWindows::showMonster()
{
    if (!monster_)
        monster_ = adopt(new MonsterWindow(random_), true);
    ui::presentWindow(*monster_);
}

void ToolWindows::showExperienceTable()
{
    if (!experienceTable_)
        experienceTable_ = adopt(new ExperienceTableWindow, true);
    ui::presentWindow(*experienceTable_);
}

void ToolWindows::showHelp()
{
    if (!help_)
        help_ = adopt(new HelpWindow, true);
    ui::presentWindow(*help_);
}

void ToolWindows::showAbout()
{
    // Made once and only ever hidden, so it keeps the place the user gave it.
    if (!about_)
        about_ = adopt(new AboutWindow, false);
    ui::presentWindow(*about_);
}

void ToolWindows::closeAll()
{
    for (QPointer<QWidget>* window : {&dice_, &monster_, &experienceTable_, &help_, &about_})
        delete window->data();
}

// A closed window is only deleted later; forget it at once so that the next
// opening does not show a window on its way out.
bool ToolWindows::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close) {
        for (QPointer<QWidget>* window : {&dice_, &monster_, &experienceTable_, &help_})
            if (*window == watched)
                *window = nullptr;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tools
