#pragma once

class QCoreApplication;

namespace app {

// Qt's own texts (context menus, standard buttons, dialogs) and the
// default locale in Czech, whatever the machine's locale.
void installCzechQtTexts(QCoreApplication& application);

} // namespace app
