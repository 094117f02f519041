// For tst_sheet_print: quits as "Konec" does, the event loop ending and the
// windows going, while the print still waits for a spooler that does not
// answer. Says "printing" once the print is under way.
#include "app/fonts.h"
#include "printing/print_task.h"
#include "tests/support/full_postava.h"
#include "ui/sheet_window.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    app::registerFontSubstitutes();
    ui::SheetWindow sheet;
    sheet.showPostava(fullPostava());
    sheet.printSheet();
    if (!sheet.findChild<printing::PrintTask*>()->busy())
        return 3;
    std::fputs("printing\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(0, &application, [] { QCoreApplication::exit(0); });
    return application.exec();
}
