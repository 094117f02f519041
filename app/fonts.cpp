#include "app/fonts.h"

#include <QFont>
#include <QStringList>

namespace app {

void registerFontSubstitutes()
{
    // Listed in order of preference; the first one installed wins.
    QFont::insertSubstitutions("Times New Roman", {"Liberation Serif"});
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans"});
    QFont::insertSubstitutions("Lucida Console", {"DejaVu Sans Mono", "Liberation Mono"});
    QFont::insertSubstitutions("Comic Sans MS", {"Comic Neue"});
}

} // namespace app
