// The floor: a bare Qt program showing one empty window of the main window's size.
#include "bench/startup/first_paint_quit.h"
#include "forest/main_window_geometry.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.installEventFilter(new FirstPaintQuit("bare"));
    QMainWindow window;
    window.setObjectName("bare");
    window.menuBar()->addMenu("&Nástroje");
    window.setCentralWidget(new QWidget);
    window.centralWidget()->setFixedSize(forest::mainClientSize);
    window.show();
    return application.exec();
}
