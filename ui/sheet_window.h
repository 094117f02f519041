#pragma once

#include "rules/postava.h"
#include "sheet/sheet_area.h"

#include <QWidget>

namespace printing {
class PrintTask;
struct PrintOutcome;
} // namespace printing

namespace ui {

// The character sheet, Form2: shows one Postava and prints it.
class SheetWindow : public QWidget {
    Q_OBJECT

public:
    explicit SheetWindow(QWidget* parent = nullptr); // hidden, showing a blank Postava

    // Everything below the menu bar: what is printed.
    sheet::SheetArea* clientArea() const { return client_; }
    QLineEdit* box(int number) const { return client_->box(number); }

public slots:
    // Puts the record's texts in the boxes, whether the window is visible or not.
    void showPostava(const rules::Postava& postava);
    // Shows the window: centred the first time, where the user left it later; raises it when visible.
    void present();
    // "&Tisk": the client area as shown, one page on the default printer. The
    // spooler is asked on another thread; a click while it is asked does nothing.
    void printSheet();

signals:
    // A print that did not happen, with the text the user is shown.
    void printFailed(const QString& message);
    // The user took the failure note's way forward.
    void savePdfRequested();

protected:
    // It has no close button; a close request from elsewhere acts like its "Zpět".
    void closeEvent(QCloseEvent* event) override;

private:
    void printDone(const printing::PrintOutcome& outcome);
    void reportFailure(const QString& message);

    sheet::SheetArea* client_ = nullptr;
    printing::PrintTask* printTask_ = nullptr;
};

} // namespace ui
