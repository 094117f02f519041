#pragma once

namespace app {

// The icon of every window, and the desktop entry the windows belong to.
void setApplicationIcon();

} // namespace app
