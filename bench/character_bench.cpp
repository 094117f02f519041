// One complete character against a floor of the same draws and string copies.
#include "rules/completion.h"
#include "rules/generation.h"
#include "rules/mersenne_source.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

namespace {

// A fixed input, so every iteration builds the same kind of character.
const rules::RunInput input{"Bořek", "Člověk", "Válečník", "6.úroveň"};

void characterComplete(benchmark::State& state)
{
    // A fixed seed makes runs repeatable; the generator is kept across iterations, so each one
    // draws new values.
    rules::MersenneSource random(42);
    for (auto _ : state) {
        auto run = rules::rollPostava(input, random);
        rules::completeSheet(run.postava, input, random);
        benchmark::DoNotOptimize(run);
    }
}
BENCHMARK(characterComplete);

// Nine draws of the same generator and 36 short strings assigned.
void floorDrawsAndStrings(benchmark::State& state)
{
    rules::MersenneSource random(42);
    // Built once, outside the timed loop, so only the assignments are measured.
    static const std::array<std::string, 36> texts = [] {
        std::array<std::string, 36> t;
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = std::to_string(100 + i);
        return t;
    }();
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 9; ++i)
            sum += random.draw();
        rules::Postava postava;
        // Fields are numbered from 1; for example, field 1 gets "100" from texts[0].
        for (int n = 1; n <= rules::Postava::fieldCount; ++n)
            postava.field(n) = texts[static_cast<std::size_t>(n - 1)];
        // Keeps the sum and the sheet from being optimised away.
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(postava);
    }
}
BENCHMARK(floorDrawsAndStrings);

} // namespace

// Supplies main, which runs both benchmarks.
BENCHMARK_MAIN();
