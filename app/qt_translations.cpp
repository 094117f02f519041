#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

void installCzechQtTexts(QCoreApplication& application)
{
    // Whatever the machine's locale: the names of file types, for one.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia));
    auto* translator = new QTranslator(&application);
    // A missing file leaves Qt's English texts: the windows still work.
    if (translator->load(QStringLiteral("qtbase_cs"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        application.installTranslator(translator);
    else
        delete translator;
}

} // namespace app
