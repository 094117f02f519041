// Opening hostile and huge character files: the reader and the text sheet
// on the files an attacker or a careless user could hand the program, the
// desktop's sheet showing the long valid ones, and a 50 MB file through the
// desktop's path. Every file is made here; the refusal's length is a counter.
#include "character/character_file.h"
#include "character/sheet_text.h"
#include "sheet/sheet_area.h"
#include "storage/character_storage.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string mark = "\xCC\x81"; // U+0301, a combining acute accent

std::string repeated(const std::string& piece, std::size_t times)
{
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

character::SavedCharacter sample()
{
    character::SavedCharacter saved;
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        saved.postava.field(n) = std::to_string(n);
    saved.run = {"1", "Elf", "Zloděj", "1.úroveň"};
    return saved;
}

// A whole character file with one more key at the top.
std::string withTopKey(const std::string& key)
{
    std::string file = character::characterFile(sample());
    file.insert(2, "    \"" + key + "\": \"\",\n");
    return file;
}

std::string withName(const std::string& name)
{
    character::SavedCharacter saved = sample();
    saved.postava.Jmeno = name;
    return character::characterFile(saved);
}

std::string inEveryField(const std::string& text)
{
    character::SavedCharacter saved = sample();
    for (int n = 1; n <= rules::Postava::fieldCount; ++n)
        saved.postava.field(n) = text;
    return character::characterFile(saved);
}

enum Hostile { unknownKeyOfMarks, abKey, abText, marksInName, marksInEveryField };

const std::string& hostileFile(int which)
{
    static const std::string files[] = {
        withTopKey(repeated(mark, 450'000)),  // 900 KB key
        withTopKey(repeated("ab ", 300'000)), // 900 KB key
        repeated("ab ", 300'000),             // 900 KB, not JSON
        withName(repeated(mark, 300'000)),    // valid, 600 KB name
        inEveryField(repeated(mark, 9'000)),  // valid, 18 KB in each of 36 fields
    };
    return files[which];
}

void readFile(benchmark::State& state)
{
    const std::string& file = hostileFile(int(state.range(0)));
    std::size_t message = 0;
    for (auto _ : state) {
        const character::ReadResult read = character::parseCharacter(file, "útok.tolem");
        message = read.error.size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["file_bytes"] = double(file.size());
    state.counters["message_bytes"] = double(message);
}
BENCHMARK(readFile)
    ->ArgName("file")
    ->Arg(unknownKeyOfMarks)
    ->Arg(abKey)
    ->Arg(abText)
    ->Arg(marksInName)
    ->Arg(marksInEveryField)
    ->Unit(benchmark::kMillisecond);

void sheetText(benchmark::State& state)
{
    const auto read = character::parseCharacter(hostileFile(int(state.range(0))), "x.tolem");
    for (auto _ : state)
        benchmark::DoNotOptimize(character::sheetText(read.character->postava));
}
BENCHMARK(sheetText)->ArgName("file")->Arg(marksInName)->Arg(marksInEveryField)->Unit(benchmark::kMillisecond);

// The desktop's sheet taking the character and painting it.
void desktopSheet(benchmark::State& state)
{
    const auto read = character::parseCharacter(hostileFile(int(state.range(0))), "x.tolem");
    sheet::SheetArea area;
    area.resize(area.sizeHint());
    for (auto _ : state) {
        area.showPostava(rules::Postava{});
        area.showPostava(read.character->postava);
        benchmark::DoNotOptimize(area.grab());
    }
}
BENCHMARK(desktopSheet)->ArgName("file")->Arg(marksInName)->Arg(marksInEveryField)->Unit(benchmark::kMillisecond);

// 50 MB on disk, through the desktop's and the command line's path.
void fiftyMegabytes(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("velký.tolem"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            state.SkipWithError("no temporary file");
        const QByteArray chunk(1024 * 1024, ' ');
        for (int i = 0; i < 50; ++i)
            file.write(chunk);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::readCharacterFile(path));
}
BENCHMARK(fiftyMegabytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
