#include "app/application_icon.h"

#include <QGuiApplication>
#include <QIcon>

// Resources of a static library must be registered by hand, outside any namespace.
static void initResources()
{
    Q_INIT_RESOURCE(resources);
}

namespace app {

void setApplicationIcon()
{
    initResources();
    QIcon icon;
    // Files are read only when a size is asked for.
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tolem-%1.png").arg(size), QSize(size, size));
    QGuiApplication::setWindowIcon(icon);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Tolem"));
}

} // namespace app
