// bench/batch_jobs_bench.cpp - the batch on several threads: 1, 4, 8 and 16 entries, each a
// distinct copy of the engine's 999-element benchmark project (300 steps, results at the end of
// each stage), one calculation per entry, with jobs = 1 and with one job per hardware thread.
//
// Wall time is the batch's; "per_entry" is wall time / entries, so the speed-up of a batch size
// is per_entry(jobs = 1) / per_entry(hardware). "per_calculation" is the mean time of one
// calculation inside the batch, to set beside BM_LoneCalculation: calculations that run side by
// side should each take about as long as one alone.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_scratch.h"
#include "bench/engine_bench_project.h"
#include "engine/control/calculation.h"
#include "engine/models/file_lines.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/startup.h"

namespace {

using namespace bermwise;

constexpr int kSteps = 300;
constexpr int kLargestBatch = 16;

// The time of every calculation, summed over the threads that run them.
struct CalculationTimes {
    std::atomic<std::int64_t> nanoseconds{0};
    std::atomic<std::int64_t> count{0};
};

// The engine, timed: every new calculation for a worker is timed into the same totals.
class TimedCalculation final : public shell::Calculation {
public:
    explicit TimedCalculation(CalculationTimes& times) : times_(times) {}
    void Run(const std::string& csvPath, project::ProjectData& project) noexcept override {
        const auto start = std::chrono::steady_clock::now();
        engine_.Run(csvPath, project);
        const auto took = std::chrono::steady_clock::now() - start;
        times_.nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(took).count();
        ++times_.count;
    }
    [[nodiscard]] std::int16_t EngineError() const noexcept override {
        return engine_.EngineError();
    }
    [[nodiscard]] double SurfaceLevel() const noexcept override { return engine_.SurfaceLevel(); }
    void MarkShellFailure() noexcept override { engine_.MarkShellFailure(); }
    [[nodiscard]] std::unique_ptr<Calculation> NewCalculation() const override {
        return std::make_unique<TimedCalculation>(times_);
    }

private:
    CalculationTimes& times_;
    shell::EngineCalculation engine_;
};

// Sixteen project files of their own (so sixteen result files), written once; every batch
// starts from their first form.
struct Scratch : bench::BenchScratch {
    std::vector<std::string> projects;
    std::vector<std::string> projectLines;

    Scratch() : BenchScratch("bermwise-jobs-bench-") {
        project::ProjectData p = bench::BenchProject(kSteps, 1);
        for (int e = 1; e <= kLargestBatch; ++e) {
            projects.push_back((folder / ("site" + std::to_string(e) + ".kvp")).string());
            if (!project::TryWriteProject(projects.back(), p, engine::ModelFileLines))
                throw std::runtime_error("cannot write a bench project");
        }
        projectLines = platform::Text().ReadLines(projects.front()).value();
    }
    void Restore(int entries) {
        for (int e = 0; e < entries; ++e) {
            if (!platform::Text().ReplaceLines(projects[static_cast<std::size_t>(e)], projectLines))
                throw std::runtime_error("cannot restore a bench project");
        }
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

void BM_LoneCalculation(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    project::ProjectData read;
    project::ReadProject(scratch.projects.front(), read, false);
    const std::string csv = (scratch.folder / "lone.csv").string();
    std::int16_t error = 0;
    for (auto _ : state) {
        state.PauseTiming();
        project::ProjectData p = read;
        state.ResumeTiming();
        error = engine::CalculateProject(csv, p).EngineError;
    }
    if (error != 0) state.SkipWithError("the bench project does not calculate");
}
BENCHMARK(BM_LoneCalculation)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): entries; range(1): jobs, 0 for one per hardware thread (the key left out).
void BM_BatchJobs(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    const auto entries = static_cast<int>(state.range(0));
    const auto jobs = static_cast<int>(state.range(1));
    // One calculation per entry, never within the allowed error: read, calculate, correct,
    // write back.
    std::vector<std::string> settings = {"iteration = 1", "allow = 0"};
    if (jobs > 0) settings.push_back("jobs = " + std::to_string(jobs));
    for (int e = 0; e < entries; ++e) {
        settings.push_back("level = 33");
        settings.push_back("kvfile = " + scratch.projects[static_cast<std::size_t>(e)]);
    }
    const std::string settingsPath = (scratch.folder / "batch.txt").string();
    if (!platform::Text().ReplaceLines(settingsPath, settings)) state.SkipWithError("settings");

    CalculationTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        scratch.Restore(entries);
        state.ResumeTiming();
        TimedCalculation calculation(times);
        if (shell::Form_Load("-c " + settingsPath, calculation).outcome !=
            shell::LoadOutcome::BatchDone)
            state.SkipWithError("the batch did not run");
    }
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(entries),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (times.count > 0) {
        state.counters["per_calculation_ms"] =
            static_cast<double>(times.nanoseconds) / static_cast<double>(times.count) / 1e6;
    }
    state.counters["threads"] =
        jobs > 0 ? jobs : static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(BM_BatchJobs)
    ->ArgsProduct({{1, 4, 8, kLargestBatch}, {1, 0}})
    ->Args({kLargestBatch, kLargestBatch})  // one thread per entry, whatever the machine has
    ->ArgNames({"entries", "jobs"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
