#include "app/utf8_locale.h"

#include <QByteArray>
#include <QtGlobal>

#include <array>
#include <clocale>
#include <langinfo.h>
#include <strings.h>

namespace app {

namespace {

// Present on every Debian system, known to Xlib.
constexpr const char* utf8Locale = "C.UTF-8";

// Every category but the character type, as the environment names them.
constexpr std::array otherCategories{"LC_NUMERIC",  "LC_TIME",    "LC_COLLATE", "LC_MONETARY",
                                     "LC_MESSAGES", "LC_PAPER",   "LC_NAME",    "LC_ADDRESS",
                                     "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

bool characterTypeIsUtf8()
{
    const char* codeset = nl_langinfo(CODESET);
    return strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0;
}

} // namespace

// Qt's own texts are UTF-8 whatever the locale; Xlib writes the older window
// title property in the character type's encoding, and under "C" (no LANG at
// all) "Vaše postava" reaches the window manager as "VaÅ¡e postava".
void ensureUtf8CharacterType()
{
    if (std::setlocale(LC_ALL, "")) {
        if (characterTypeIsUtf8())
            return;
        // LC_ALL would outvote LC_CTYPE: it gives way to each other category by name.
        if (const QByteArray all = qgetenv("LC_ALL"); !all.isEmpty()) {
            for (const char* category : otherCategories)
                qputenv(category, all);
            qunsetenv("LC_ALL");
        }
        qputenv("LC_CTYPE", utf8Locale);
    }
    // A locale that is named but not installed leaves every category at "C";
    // the UTF-8 one then serves them all.
    if (!std::setlocale(LC_ALL, "")) {
        qputenv("LC_ALL", utf8Locale);
        std::setlocale(LC_ALL, "");
    }
}

} // namespace app
