#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace app {

void installCzechQtTexts(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    // A missing file leaves Qt's English texts: the windows still work.
    if (translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(translator);
    else
        delete translator;
}

} // namespace app
