// One print of the character sheet: the page drawn into the PDF that the
// spooler is sent. The yardstick for a page of the command line's PDF.
#include "app/fonts.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"
#include "sheet/sheet_area.h"
#include "sheet/sheet_layout.h"
#include "sheet/sheet_page.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace {

void printOneSheet(benchmark::State& state)
{
    rules::MersenneSource random(42);
    sheet::SheetArea area;
    area.showPostava(rules::runCharacter({"<Jméno>", "Člověk", "Válečník", "6.úroveň"}, std::nullopt, random).postava);
    for (auto _ : state)
        benchmark::DoNotOptimize(sheet::sheetPdf({&area}, QString::fromUtf8(sheet::caption)));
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
