#pragma once

namespace app {

// The whole program: start-up, the event loop, the end. Returns the exit code.
int run(int argc, char** argv);

} // namespace app
