#include "ui/sheet_window.h"

#include "printing/print_task.h"
#include "ui/form_kit.h"
#include "ui/present_window.h"
#include "ui/sheet_layout.h"
#include "ui/sheet_page.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QPalette blackOnWhite(QPalette palette)
{
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    return palette;
}

// The layout is made for other faces: a stand-in that runs a little wider
// must not cut a caption off, so the label grows right and down instead.
void growToCaption(QLabel* label)
{
    const QSize needed = label->sizeHint();
    label->resize(std::max(label->width(), needed.width()), std::max(label->height(), needed.height()));
}

} // namespace

SheetWindow::SheetWindow(QWidget* parent) : QWidget(parent)
{
    setObjectName("Form2");
    setWindowFlags(fixedWindowFlags(false));
    setWindowTitle(QStringLiteral("Vaše postava"));
    setFont(fontFor(sheet::windowFont, font()));

    auto* menuBar = new QMenuBar(this);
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

    client_ = new QWidget(this);
    client_->setObjectName("clientArea");
    client_->setFixedSize(px(sheet::clientWidthTwips), px(sheet::clientHeightTwips));
    client_->setAutoFillBackground(true);
    client_->setPalette(blackOnWhite(client_->palette()));

    // The menu bar sits above the client area, not in it.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(menuBar);
    layout->addWidget(client_);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    const Controls controls = buildControls(client_, sheet::controls);
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        boxes_[n - 1] = controls.get<QLineEdit>(QStringLiteral("Text%1").arg(n));
    for (QWidget* control : controls) {
        if (auto* label = qobject_cast<QLabel*>(control))
            growToCaption(label);
    }

    showPostava(rules::Postava{});
    // Sized now, so that the first showing can centre it.
    layout->activate();
}

void SheetWindow::showPostava(const rules::Postava& postava)
{
    for (int n = 1; n <= rules::Postava::fieldCount; ++n) {
        QLineEdit* box = boxes_[n - 1];
        box->setText(QString::fromStdString(postava.field(n)));
        box->setCursorPosition(0); // a long text shows its beginning
    }
}

void SheetWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
    hide();
}

void SheetWindow::present()
{
    presentWindow(*this);
}

void SheetWindow::printSheet()
{
    if (printTask_->busy())
        return;
    const QByteArray pdf = sheetPdf({client_}, windowTitle());
    if (pdf.isEmpty()) {
        reportFailure(QStringLiteral("Tisk se nezdařil: stránku se nepodařilo vykreslit."));
        return;
    }
    printTask_->start(pdf, windowTitle());
    setCursor(Qt::BusyCursor);
}

void SheetWindow::printDone(const printing::PrintOutcome& outcome)
{
    unsetCursor();
    if (!outcome.ok())
        reportFailure(outcome.message());
}

void SheetWindow::reportFailure(const QString& message)
{
    emit printFailed(message);
    // open(), not exec(): the program goes on while the note is up. Plain
    // text: a printer's name is whatever its administrator typed.
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tisk"), message, QMessageBox::Ok, this);
    box->setObjectName("printFailureBox");
    box->setTextFormat(Qt::PlainText);
    box->setFont(QApplication::font(box));
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* savePdf = box->addButton(QStringLiteral("Uložit jako PDF…"), QMessageBox::AcceptRole);
    savePdf->setObjectName("savePdfButton");
    box->setDefaultButton(QMessageBox::Ok);
    connect(box, &QDialog::finished, this, [this, box, savePdf] {
        if (box->clickedButton() == savePdf)
            emit savePdfRequested();
    });
    box->open();
}

} // namespace ui
