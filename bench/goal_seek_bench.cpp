// bench/goal_seek_bench.cpp - one goal seek of the engine's benchmark project (999 elements in
// three layers of models 1, 3 and 5, 500 steps, no output) to 0.001 m, by the full correction
// and by the safeguarded secant. The target lies 2 m above the surface the project's own fill
// reaches. "calculations" is what one goal seek needs; the time is that of a whole goal seek
// (reading the project, the calculations, writing it back), files in memory.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine_bench_project.h"
#include "engine/models/file_lines.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "tests/support/fakes.h"

namespace bermwise::bench {
namespace {

constexpr int kSteps = 500;
constexpr char kPath[] = "/bench/site.kvp";
constexpr double kOffset = 2.0;  // [m] above the surface of the project as it is

void BM_GoalSeek(benchmark::State& state, shell::SeekMethod method) {
    test::FakePlatform os;
    if (!project::TryWriteProject(kPath, BenchProject(kSteps, 0), engine::ModelFileLines)) {
        state.SkipWithError("cannot write the bench project");
        return;
    }
    const std::vector<std::string> original = os.text.Lines(kPath);

    shell::EngineCalculation calculation;
    shell::EntrySetting entry{kPath, 0.0F};
    shell::SeekSettings seek;
    seek.allowedError = 0.001F;
    seek.maxIterations = 1;
    project::ProjectData project;
    // The surface of the fill as it is.
    const double surface = shell::RunEntry(entry, seek, calculation, project).surface;
    entry.target = static_cast<float>(surface + kOffset);
    seek.maxIterations = 100;
    seek.method = method;

    shell::EntryOutcome outcome;
    for (auto _ : state) {
        state.PauseTiming();
        os.text.PutLines(kPath, original);  // every goal seek starts from the same fill
        state.ResumeTiming();
        outcome = shell::RunEntry(entry, seek, calculation, project);
    }
    if (outcome.status != shell::EntryStatus::Converged) {
        state.SkipWithError(("the goal seek did not converge: " + outcome.message).c_str());
        return;
    }
    state.counters["calculations"] = outcome.calculations;
    state.counters["per_calculation"] =
        benchmark::Counter(outcome.calculations, benchmark::Counter::kIsIterationInvariantRate |
                                                     benchmark::Counter::kInvert);
}

BENCHMARK_CAPTURE(BM_GoalSeek, fixed, shell::SeekMethod::Fixed)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_GoalSeek, secant, shell::SeekMethod::Secant)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bermwise::bench

BENCHMARK_MAIN();
