// bench/engine_bench.cpp - one calculation at the promised size: 999 elements in three layers
// (constant mv, Cc, e-log p table), 1000 time steps, without output and with output at every
// step, and the result writers on their own. Every benchmark also counts the allocations of one
// calculation, so that an allocation per time step shows as a count that grows with the steps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/allocation_counter.h"
#include "bench/engine_bench_project.h"
#include "bench/floor.h"
#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "project/project.h"

namespace bermwise::engine {
namespace {

using bench::BenchProject;

constexpr int kElements = 999;

// Text files whose replacements keep nothing: the cost of our writers without the disk's.
class NullSink final : public platform::TextSink {
public:
    void WriteLine(std::string_view line) override { bytes_ += line.size(); }
    void WriteLines(std::string_view lines) override { bytes_ += lines.size(); }
    bool Commit() override { return bytes_ > 0 || bytes_ == 0; }

private:
    std::size_t bytes_ = 0;
};

class NullTextFiles final : public platform::TextFiles {
public:
    std::optional<std::vector<std::string>> ReadLines(const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> ReadPrefix(const std::string&, std::size_t) override {
        return std::nullopt;
    }
    std::string DecodeAnsi(std::string_view bytes) override { return std::string(bytes); }
    std::unique_ptr<platform::TextSink> CreateReplacement(const std::string&) override {
        return std::make_unique<NullSink>();
    }
    bool ReplaceLines(const std::string&, std::span<const std::string>) override { return true; }
    int AnsiByteLength(std::string_view text) override { return static_cast<int>(text.size()); }
};

// Installs the text files that receive the CSV: the real code page 932 backend writing to a
// temporary folder, or one that keeps nothing.
struct Files {
    explicit Files(bool real) : scope_(Services(real)) {
        if (real) {
            folder_ = std::filesystem::temp_directory_path() / "bermwise_engine_bench";
            std::filesystem::create_directories(folder_);
        }
    }
    ~Files() {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }
    [[nodiscard]] std::string Csv() const {
        return folder_.empty() ? "/null/bench.csv" : (folder_ / "bench.csv").string();
    }

private:
    platform::Services Services(bool real) {
        platform::Services set = posix_.services();
        if (!real) set.text = &null_;
        return set;
    }
    platform::posix::PosixPlatform posix_{0, nullptr};
    NullTextFiles null_;
    std::filesystem::path folder_;
    platform::ScopedServices scope_;
};

void Calculate(benchmark::State& state, int resultFlag, bool realFiles, int elements, int steps) {
    Files files(realFiles);
    const std::string csv = files.Csv();
    long long allocationsPerRun = 0;
    for (auto _ : state) {
        state.PauseTiming();
        project::ProjectData p = BenchProject(steps, resultFlag, elements);
        const long long before = bench::AllocationCount();
        state.ResumeTiming();
        RunCalculation(csv, p);
        state.PauseTiming();
        allocationsPerRun = bench::AllocationCount() - before;
        if (TheEngineState().EngineError != 0 || TheEngineState().ElemCount != elements)
            state.SkipWithError("the calculation failed");
        benchmark::DoNotOptimize(TheEngineState().SurfaceLevel);
        p = {};  // freed outside the timing
        state.ResumeTiming();
    }
    const double elementSteps = static_cast<double>(elements) * steps;
    state.counters["per_element_step"] = benchmark::Counter(
        elementSteps, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (resultFlag != 0) {
        // 11 values per element in the CSV and 8 in the result section, every step.
        state.counters["per_value"] = benchmark::Counter(
            elementSteps * (11 + 8),
            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    state.counters["allocations"] = static_cast<double>(allocationsPerRun);
}

int Steps(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_CalculationWithoutOutput(benchmark::State& state) {
    Calculate(state, 0, false, kElements, Steps(state));
}
void BM_CalculationWithOutputToDisk(benchmark::State& state) {
    Calculate(state, 2, true, kElements, Steps(state));
}
void BM_CalculationWithOutputDiscarded(benchmark::State& state) {
    Calculate(state, 2, false, kElements, Steps(state));
}

// Full output (a CSV block every step, to disk) of columns of any depth, arguments elements
// and steps; BM_FloorOf at the same sizes is what it is measured against.
void BM_FullOutput(benchmark::State& state) {
    Calculate(state, 2, true, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

// The CSV blocks and the result section of every step of a finished calculation, on their own;
// a second argument, when given, is the number of threads that form the CSV's blocks (else the
// file's own choice).
void ResultWriters(benchmark::State& state, bool realFiles) {
    const int steps = static_cast<int>(state.range(0));
    const bool threadsGiven = state.range(1) >= 0;
    Files files(realFiles);
    project::ProjectData p = BenchProject(steps, 2);
    RunCalculation(files.Csv(), p);
    if (TheEngineState().EngineError != 0) state.SkipWithError("the calculation failed");
    long long laterAllocations = 0;
    for (auto _ : state) {
        ResultFile file;
        if (!file.Open(files.Csv())) state.SkipWithError("no result file");
        if (threadsGiven) file.UseThreads(static_cast<unsigned>(state.range(1)));
        WriteResultHeader(TheEngineState(), file, 1, p);
        std::int16_t outputs = 0;
        long long afterFirst = 0;
        for (int s = 1; s <= steps; ++s) {
            const auto step = static_cast<std::int16_t>(s);
            WriteStepResult(TheEngineState(), step, file, 30.0, p);
            RecordStepResult(TheEngineState(), step, outputs, 30.0, p);
            if (s == 1) afterFirst = bench::AllocationCount();
        }
        laterAllocations = bench::AllocationCount() - afterFirst;
        benchmark::DoNotOptimize(file.Close());
    }
    // What the steps after the first output allocate: the first sets aside every later step.
    state.counters["allocations_after_first_step"] = static_cast<double>(laterAllocations);
    state.counters["per_value"] = benchmark::Counter(
        static_cast<double>(kElements) * steps * (11 + 8),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ResultWritersToDisk(benchmark::State& state) { ResultWriters(state, true); }
void BM_ResultWritersDiscarded(benchmark::State& state) { ResultWriters(state, false); }

// The floor at the same size, timed in the same run: see bench/floor.h.
void Floor(benchmark::State& state, int elements, int steps) {
    for (auto _ : state) benchmark::DoNotOptimize(bench::RunFloor(elements, steps));
    state.counters["per_element_step"] = benchmark::Counter(
        static_cast<double>(elements) * steps,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Floor(benchmark::State& state) { Floor(state, kElements, Steps(state)); }
void BM_FloorOf(benchmark::State& state) {
    Floor(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

BENCHMARK(BM_Floor)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculationWithoutOutput)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculationWithOutputToDisk)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalculationWithOutputDiscarded)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultWritersToDisk)->Args({1000, -1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResultWritersDiscarded)
    ->Args({1000, -1})
    ->Args({1000, 0})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorOf)
    ->Args({50, 10000})
    ->Args({999, 1000})
    ->Args({999, 10000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullOutput)
    ->Args({50, 1000})
    ->Args({50, 10000})
    ->Args({999, 1000})
    ->Args({999, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bermwise::engine

BENCHMARK_MAIN();
