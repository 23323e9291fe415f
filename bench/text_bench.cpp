// Number text and code page 932 throughput at the sizes we write: result files of about 40 MB,
// mostly ASCII numbers with some Japanese labels.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "platform/cp932/cp932.h"
#include "platform/posix/posix_platform.h"
#include "tests/support/temp_dir.h"
#include "text/number_text.h"

namespace {

using bermwise::platform::Cp932;

// The fixed seed gives each formatting benchmark the same 4096 numbers in every run, so their
// times can be set side by side. Both signs occur, and magnitudes go up to 1e7 (a mantissa near 10
// times 10^6).
std::vector<double> SampleValues() {
    std::mt19937_64 random(42);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-6, 6);
    // The count must stay a power of two, because the benchmarks wrap their index with the mask
    // 4095.
    std::vector<double> values(4096);
    for (double& v : values) v = mantissa(random) * std::pow(10.0, exponent(random));
    return values;
}

void BM_FormatReal(benchmark::State& state) {
    const std::vector<double> values = SampleValues();
    std::string out;
    out.reserve(64);
    std::size_t i = 0;
    for (auto _ : state) {
        // Clearing keeps the reserved capacity, so the loop times the formatting and not an
        // allocation, as long as the number fits in 64 characters.
        out.clear();
        // The mask wraps the index without a division: 4095 & 4095 is 4095, and 4096 & 4095 is 0
        // again.
        bermwise::text::AppendFormatReal(out, values[i++ & 4095], 3, true);
        benchmark::DoNotOptimize(out.data());
    }
    // One number is formed per iteration, so the item rate reads as numbers per second.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatReal);

void BM_FormatScientific(benchmark::State& state) {
    const std::vector<double> values = SampleValues();
    std::string out;
    out.reserve(64);
    std::size_t i = 0;
    for (auto _ : state) {
        out.clear();
        bermwise::text::AppendFormatScientific(out, values[i++ & 4095]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_FormatScientific);

// The result file's writer forms its numbers straight into its line buffer.
void BM_WriteFormatScientific(benchmark::State& state) {
    const std::vector<double> values = SampleValues();
    char line[bermwise::text::kScientificRoom];
    std::size_t i = 0;
    for (auto _ : state) {
        char* end = bermwise::text::WriteFormatScientific(line, values[i++ & 4095]);
        benchmark::DoNotOptimize(end);
        // Keeping only the end pointer would not keep the characters; the clobber makes the
        // compiler treat the stores into the line buffer as read.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_WriteFormatScientific);

/// A result-file-like text of about 40 MB: lines of scientific numbers, one label in ten.
std::vector<std::string> ResultLines() {
    std::vector<std::string> lines;
    std::size_t size = 0;
    // The limit is 40 * 2^20 = 41943040 bytes, tested before each line, so the last line may run
    // past it.
    for (int i = 0; size < 40u << 20; ++i) {
        // The first column cycles through 1 to 999: i = 998 gives 999 and i = 999 gives 1 again.
        std::string line = std::to_string(i % 999 + 1);
        for (int column = 0; column < 8; ++column) {
            line += ',';
            // Row and column both scale the value: the first line runs from 0.001234 to 0.009872.
            bermwise::text::AppendFormatScientific(line, (i + 1) * 0.001234 * (column + 1));
        }
        if (i % 10 == 0) line += ",\"粘性土 第2層 ｿﾌﾄ\"";
        // Two bytes are added for a line end. The size must be taken before the line is moved
        // away.
        size += line.size() + 2;
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text.append(line).append("\n");
    return text;
}

void BM_Cp932Encode(benchmark::State& state) {
    const std::string text = Joined(ResultLines());
    const Cp932& codec = Cp932::Instance();
    std::string bytes;
    // The encoded form of this text is no longer than its UTF-8 form, so the buffer does not grow
    // inside the timed loop.
    bytes.reserve(text.size());
    for (auto _ : state) {
        bytes.clear();
        codec.Encode(text, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Cp932Encode)->Unit(benchmark::kMillisecond);

void BM_Cp932Decode(benchmark::State& state) {
    const Cp932& codec = Cp932::Instance();
    std::string bytes;
    codec.Encode(Joined(ResultLines()), bytes);
    std::string text;
    // A half-width katakana grows from one byte to three, but the text is mostly ASCII, so twice
    // the size is ample.
    text.reserve(bytes.size() * 2);
    for (auto _ : state) {
        text.clear();
        codec.Decode(bytes, text);
        benchmark::DoNotOptimize(text.data());
    }
    // The rate counts code page 932 bytes here, whereas the encoder's counts UTF-8 bytes.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_Cp932Decode)->Unit(benchmark::kMillisecond);

/// Whole files on the temporary folder: encode, write, sync and rename; read, split, decode.
void BM_ReplaceLines(benchmark::State& state) {
    const std::vector<std::string> lines = ResultLines();
    std::size_t bytes = 0;
    // This counts the lines as held in memory plus two bytes each, while the reading benchmark
    // below takes the size of the file itself.
    for (const std::string& line : lines) bytes += line.size() + 2;
    bermwise::test::TempDir dir;
    bermwise::platform::posix::PosixTextFiles files;
    for (auto _ : state) {
        if (!files.ReplaceLines(dir.File("result.csv"), lines)) state.SkipWithError("not written");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReplaceLines)->Unit(benchmark::kMillisecond);

void BM_ReadLines(benchmark::State& state) {
    bermwise::test::TempDir dir;
    bermwise::platform::posix::PosixTextFiles files;
    if (!files.ReplaceLines(dir.File("result.csv"), ResultLines())) {
        state.SkipWithError("not written");
        return;
    }
    const std::size_t bytes = bermwise::test::ReadBytes(dir.File("result.csv")).size();
    for (auto _ : state) {
        // The lines are destroyed at the end of each pass, so freeing them is part of the time.
        auto lines = files.ReadLines(dir.File("result.csv"));
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

/// A file of about `megabytes` MB of result lines ending in one line-end form (0 CR LF, 1 LF,
/// 2 lone CR), read by the single-threaded reader (ReadLines) and by the one that splits large
/// files into parts (ReadTextLines): every form must cost the same, in time linear in the size.
void BM_ReadLineEnds(benchmark::State& state) {
    // The order must match the first argument of the registration below, which is used as the
    // index.
    static constexpr std::string_view kEnds[] = {"\r\n", "\n", "\r"};
    const std::string_view end = kEnds[state.range(0)];
    const std::size_t size = static_cast<std::size_t>(state.range(1)) << 20;
    const Cp932& codec = Cp932::Instance();
    std::string bytes;
    for (const std::string& line : ResultLines()) {
        // At 8 MB this stops at the first line that reaches the size. At 40 MB the lines run out
        // first, since the labels shrink when encoded, so the file ends slightly smaller.
        if (bytes.size() >= size) break;
        // The loop relies on the encoder appending to the buffer; the line end then follows its
        // line.
        codec.Encode(line, bytes);
        bytes.append(end);
    }
    bermwise::test::TempDir dir;
    const std::string file = dir.File("result.csv");
    bermwise::test::WriteBytes(file, bytes);
    bermwise::platform::posix::PosixTextFiles files;
    const bool views = state.range(2) != 0;
    for (auto _ : state) {
        if (views) {
            auto lines = files.ReadTextLines(file);
            benchmark::DoNotOptimize(lines);
        } else {
            auto lines = files.ReadLines(file);
            benchmark::DoNotOptimize(lines);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
// The product gives 3 * 2 * 2 = 12 runs, one for each mix of line end, size and reader.
BENCHMARK(BM_ReadLineEnds)
    ->ArgNames({"end", "MB", "views"})
    ->ArgsProduct({{0, 1, 2}, {8, 40}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
