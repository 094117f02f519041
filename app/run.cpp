#include "app/run.h"

#include "app/application_icon.h"
#include "app/fonts.h"
#include "app/platform_random.h"
#include "app/program.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

namespace app {

namespace {

// Qt aborts without a display; say what to do instead.
bool displayAvailable(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(variable))
            return true;
    return false;
}

constexpr const char* noDisplayMessage =
    "Tolem: není k dispozici žádná obrazovka (DISPLAY ani WAYLAND_DISPLAY nejsou nastaveny).\n"
    "Spusťte program v grafickém prostředí, nebo na stroji bez obrazovky přes xvfb-run:\n"
    "    xvfb-run -a build/default/app/tolem\n"
    "Tolem: no display available (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
    "Start it in a graphical session, or on a machine without a screen through xvfb-run:\n"
    "    xvfb-run -a build/default/app/tolem\n";

} // namespace

int run(int argc, char** argv)
{
    if (!displayAvailable(argc, argv)) {
        std::fputs(noDisplayMessage, stderr);
        return 2;
    }

    QApplication application(argc, argv);
    registerFontSubstitutes();
    setApplicationIcon();

    PlatformRandom random;
    Program program(random);
    // "Konec" ends at once: no window gets asked whether it may close.
    QObject::connect(&program, &Program::quitRequested, &application, [] { QCoreApplication::exit(0); });
    program.start();
    return application.exec();
}

} // namespace app
