#include "formkit/dialogs.h"

#include <QDialog>
#include <QPointer>

namespace formkit {

void openDialog(QDialog& dialog, QWidget& window, Blocking blocking)
{
    dialog.setWindowModality(blocking == Blocking::Window ? Qt::WindowModal : Qt::NonModal);
    // Connected first, so that a dialog the answer opens next comes after it and keeps the focus.
    QObject::connect(&dialog, &QDialog::finished, &window, [owner = QPointer<QWidget>(&window)] {
        if (owner && owner->isVisible()) {
            owner->raise();
            owner->activateWindow();
        }
    });
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

} // namespace formkit
