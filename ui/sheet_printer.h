#pragma once

// Prints a widget as it stands on screen, at its size on a 96 dpi screen, as
// one page and without a dialog.

#include <QString>

class QPrinter;
class QWidget;

namespace ui {

struct PrintResult {
    bool ok = false;
    QString reason; // why it failed, in Czech; empty when it worked

    // "Tisk se nezdařil: …" for the user; empty when it worked.
    QString message() const;
};

// On the system's default printer; `jobName` names the job in the queue.
PrintResult printOnDefaultPrinter(QWidget* area, const QString& jobName);

// On `printer`, which the caller has set up (printer name or output file).
PrintResult printWidget(QWidget* area, QPrinter& printer);

} // namespace ui
