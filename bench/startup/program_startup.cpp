// The program's own start-up, ended after the main window's first paint, or
// after the first paint of the window TOLEM_BENCH_WINDOW names (a party window
// opened from the command line's file).
#include "app/run.h"
#include "bench/startup/first_paint_quit.h"

#include <QCoreApplication>

namespace {

void watchFirstPaint()
{
    const QString named = qEnvironmentVariable("TOLEM_BENCH_WINDOW");
    qApp->installEventFilter(new FirstPaintQuit(named.isEmpty() ? QStringLiteral("Form1") : named));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)

int main(int argc, char** argv)
{
    return app::run(argc, argv);
}
