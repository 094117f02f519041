/*
 * Builds the character sheet window: a Tisk and Zpět menu bar over a SheetArea that shows the
 * record, in a layout of fixed size. Tisk renders the area to a PDF and hands it to PrintTask, and
 * a busy cursor stays until its finished signal arrives. A failure or notice goes through
 * reportFailure, which emits printFailed and offers to save the page as a PDF. Closing and Zpět
 * only hide the window, so the same instance is kept for later showings.
 */
#include "ui/sheet_window.h"

#include "formkit/dialogs.h"
#include "formkit/form_kit.h"
#include "formkit/present_window.h"
#include "printing/print_task.h"
#include "sheet/sheet_area.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

SheetWindow::SheetWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form2");
    setWindowFlags(formkit::fixedWindowFlags(false));
    setWindowTitle(QString::fromUtf8(sheet::caption));
    setFont(formkit::fontFor(sheet::windowFont, font()));

    auto* menuBar = new QMenuBar(this);
    // Keeps the menu bar inside the window, even on platforms with a global menu bar.
    menuBar->setNativeMenuBar(false);
    menuBar->setFont(QApplication::font(menuBar)); // menus keep the desktop's font
    QAction* print = menuBar->addAction(QStringLiteral("&Tisk"));
    print->setObjectName("mnuTisk");
    QAction* back = menuBar->addAction(QStringLiteral("&Zpět"));
    back->setObjectName("mnuZpet");
    connect(print, &QAction::triggered, this, &SheetWindow::printSheet);
    printTask_ = new printing::PrintTask(this);
    connect(printTask_, &printing::PrintTask::finished, this, &SheetWindow::printDone);
    connect(back, &QAction::triggered, this, &QWidget::hide);

    client_ = new sheet::SheetArea(this);

    // The menu bar sits above the client area, not in it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // As the layout's menu bar it sits above the added widgets, so the sheet area starts below it.
    layout->setMenuBar(menuBar);
    layout->addWidget(client_);
    // The window is fixed at the layout's size: the sheet area plus the menu bar height.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Sized now, so that the first showing can centre it.
    layout->activate();
}

void SheetWindow::showPostava(const rules::Postava& postava)
{
    client_->showPostava(postava);
}

void SheetWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event stops Qt from closing the window; hiding keeps the object and its
    // contents.
    event->ignore();
    hide();
}

void SheetWindow::present()
{
    formkit::presentWindow(*this);
}

void SheetWindow::printSheet()
{
    // A second Tisk while a job is running is ignored, so only one job runs at a time.
    if (printTask_->busy())
        return;
    const QByteArray pdf = sheet::sheetPdf({client_}, windowTitle());
    // With one area given, an empty result means the page could not be rendered, so no job is
    // started.
    if (pdf.isEmpty()) {
        reportFailure(QStringLiteral("Tisk se nezdařil: stránku se nepodařilo vykreslit."));
        return;
    }
    printTask_->start(pdf, windowTitle());
    // printDone resets the cursor when the task reports back.
    setCursor(Qt::BusyCursor);
}

void SheetWindow::printDone(const printing::PrintOutcome& outcome)
{
    unsetCursor();
    if (!outcome.ok())
        reportFailure(outcome.message());
    else if (const QString notice = outcome.notice(); !notice.isEmpty())
        reportFailure(notice); // the page is not on paper, and a PDF may serve meanwhile
}

void SheetWindow::reportFailure(const QString& message)
{
    emit printFailed(message);
    QMessageBox* box = formkit::warningNote(this, QStringLiteral("Tisk"), message, "printFailureBox");
    // Added next to the box's Ok button. Making Ok the default means Enter only dismisses the box.
    QPushButton* savePdf = box->addButton(QStringLiteral("Uložit jako &PDF…"), QMessageBox::AcceptRole);
    savePdf->setObjectName("savePdfButton");
    box->setDefaultButton(QMessageBox::Ok);
    // finished fires for any way the box closes; savePdfRequested is emitted only when the save
    // button was the one clicked.
    connect(box, &QDialog::finished, this, [this, box, savePdf] {
        if (box->clickedButton() == savePdf)
            emit savePdfRequested();
    });
    formkit::openDialog(*box, *this, formkit::Blocking::Window);
}

} // namespace ui
