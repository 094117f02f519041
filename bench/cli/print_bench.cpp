// One print of the character sheet, into a PDF file through the print path:
// the yardstick for a page of the command line's PDF.
#include "app/fonts.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "ui/sheet_printer.h"
#include "ui/sheet_window.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void printOneSheet(benchmark::State& state)
{
    rules::MersenneSource random(42);
    ui::SheetWindow sheet;
    sheet.showPostava(rules::runCharacter({"<Jméno>", "Člověk", "Válečník", "6.úroveň"}, std::nullopt, random));
    QTemporaryDir dir;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("sheet.pdf")));
        benchmark::DoNotOptimize(ui::printWidget(sheet.clientArea(), printer));
    }
}
BENCHMARK(printOneSheet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::registerFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
