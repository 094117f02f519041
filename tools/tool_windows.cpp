/*
 * closeAll destroys all five window holders; only the dice and monster windows use the random
 * source.
 */
#include "tools/tool_windows.h"

namespace tools {

ToolWindows::ToolWindows(rules::RandomSource& random, QObject* parent) : QObject(parent), random_(random)
{}

void ToolWindows::closeAll()
{
    dice_.destroy();
    monster_.destroy();
    experienceTable_.destroy();
    help_.destroy();
    about_.destroy();
}

} // namespace tools
