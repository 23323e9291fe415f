// bench/engine_ext_bench.cpp - the engine's benchmark project (999 elements in three layers of
// models 1, 3 and 5, 1000 steps, no output) as it is, and with vertical drains in the first
// layer (333 drain cells) and the creep rate form in the second. per_element_step is the time
// of one element in one step; with the extensions it must stay within twice the plain engine's
// budget of 100 ns, that is 200 ns.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/engine_bench_project.h"
#include "engine/control/calculation.h"
#include "project/project.h"
#include "tests/support/fakes.h"
#include "text/flag.h"

namespace bermwise::bench {
namespace {

constexpr int kSteps = 1000;

project::ProjectData ExtendedProject() {
    project::ProjectData p = BenchProject(kSteps, 0);
    project::ModelRecord& drained = p.Layers.Models(1);
    drained.Drains = text::kTrue;
    drained.DrainPitch = 1.5f;
    drained.DrainRadius = 0.05f;
    drained.DrainPattern = 1;
    // The rate form does its work in every step of a yielded element, the closed form only
    // evaluates a logarithm more; the rate form is the dearer of the two.
    project::ModelRecord& creeping = p.Layers.Models(2);
    creeping.SecondaryMode = 2;
    creeping.Alpha = 0.02f;
    creeping.V0 = 1e-9f;
    return p;
}

void Calculate(benchmark::State& state, const project::ProjectData& read) {
    test::FakePlatform os;
    const engine::EngineState& st = engine::TheEngineState();
    for (auto _ : state) {
        state.PauseTiming();
        project::ProjectData p = read;
        state.ResumeTiming();
        engine::RunCalculation("/bench/site.csv", p);
        benchmark::DoNotOptimize(st.SurfaceLevel);
    }
    if (st.EngineError != 0) {
        state.SkipWithError(
            ("the calculation failed with " + std::to_string(st.EngineError)).c_str());
        return;
    }
    state.counters["drain_cells"] = st.DrainCount;
    state.counters["per_element_step"] = benchmark::Counter(
        static_cast<double>(st.ElemCount) * st.StepCount,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PlainProject(benchmark::State& state) { Calculate(state, BenchProject(kSteps, 0)); }
void BM_DrainsAndCreep(benchmark::State& state) { Calculate(state, ExtendedProject()); }

BENCHMARK(BM_PlainProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrainsAndCreep)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bermwise::bench

BENCHMARK_MAIN();
