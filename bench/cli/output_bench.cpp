// What each output format costs per character, beside the rules that make one,
// and what printing one sheet costs: the yardsticks of the command line.
#include "character/character_file.h"
#include "character/sheet_text.h"
#include "cli/json_lines.h"
#include "rules/character_run.h"
#include "rules/mersenne_source.h"

#include <benchmark/benchmark.h>

namespace {

const rules::RunInput input{"<Jméno>", "Člověk", "Válečník", "6.úroveň"};

void runCharacter(benchmark::State& state)
{
    rules::MersenneSource random(42);
    for (auto _ : state)
        benchmark::DoNotOptimize(rules::runCharacter(input, std::nullopt, random));
}
BENCHMARK(runCharacter);

character::SavedCharacter oneCharacter()
{
    rules::MersenneSource random(42);
    return {rules::runCharacter(input, std::nullopt, random).postava, input};
}

void jsonLine(benchmark::State& state)
{
    const character::SavedCharacter saved = oneCharacter();
    for (auto _ : state)
        benchmark::DoNotOptimize(character::characterFile(saved, character::Layout::Compact));
}
BENCHMARK(jsonLine);

// What the command line writes for each character.
void jsonLineOfAStream(benchmark::State& state)
{
    const character::SavedCharacter saved = oneCharacter();
    cli::JsonLines lines;
    QByteArray line;
    for (auto _ : state) {
        line.resize(0);
        lines.append(saved, line);
        benchmark::DoNotOptimize(line);
    }
}
BENCHMARK(jsonLineOfAStream);

void plainText(benchmark::State& state)
{
    const character::SavedCharacter saved = oneCharacter();
    for (auto _ : state)
        benchmark::DoNotOptimize(character::sheetText(saved.postava));
}
BENCHMARK(plainText);

} // namespace

BENCHMARK_MAIN();
