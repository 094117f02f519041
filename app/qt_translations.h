#pragma once

class QCoreApplication;

namespace app {

// Qt's own texts (context menus, standard buttons, dialogs) in Czech,
// whatever the locale.
void installCzechQtTexts(QCoreApplication& application);

} // namespace app
