// The program's own start-up, ended after the main window's first paint.
#include "app/run.h"
#include "bench/startup/first_paint_quit.h"

#include <QCoreApplication>

namespace {

void watchFirstPaint()
{
    qApp->installEventFilter(new FirstPaintQuit("Form1"));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(watchFirstPaint)

int main(int argc, char** argv)
{
    return app::run(argc, argv);
}
