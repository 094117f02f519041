#include "tools/tool_windows.h"

namespace tools {

ToolWindows::ToolWindows(rules::RandomSource& random, QObject* parent) : QObject(parent), random_(random) {}

ToolWindows::~ToolWindows()
{
    closeAll();
}

// The windows themselves arrive with their own changes; until then the menu
// entries open nothing.
void ToolWindows::showDice() {}
void ToolWindows::showMonster() {}
void ToolWindows::showExperienceTable() {}
void ToolWindows::showHelp() {}
void ToolWindows::showAbout() {}

void ToolWindows::closeAll()
{
    for (QPointer<QWidget>* window : {&dice_, &monster_, &experienceTable_, &help_, &about_})
        delete window->data();
}

} // namespace tools
