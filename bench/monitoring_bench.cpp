// bench/monitoring_bench.cpp - the back-analysis of settlement-plate readings: two factors
// (permeability and compressibility, from 1) fitted to readings that the engine made with the
// factors 0.7 and 1.3, on the example project (readings every 10 days to day 200) and on the
// engine's benchmark project (999 elements, 500 steps; readings every 10 days to day 250). The
// counters give the calculations of one fit and the factors found; the time is that of a whole
// fit, the Jacobian's calculations on as many threads as the machine has.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/engine_bench_project.h"
#include "engine/control/calculation.h"
#include "monitoring/back_analysis.h"
#include "project/project.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"

namespace bermwise::bench {
namespace {

std::vector<monitoring::FactorEstimate> Truth(const project::ProjectData& p) {
    std::vector<int> layers;
    for (int b = 1; b <= p.Layers.Models.Count(); ++b)
        if (p.Layers.Models(b).ModelType != 0) layers.push_back(b);
    return {{monitoring::FitParameter::Permeability, layers, 0.7},
            {monitoring::FitParameter::Compressibility, layers, 1.3}};
}

std::vector<monitoring::Reading> Readings(const project::ProjectData& site, double last) {
    project::ProjectData p = monitoring::ApplyFactors(site, Truth(site));
    engine::StepHistory history;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    static_cast<void>(engine::CalculateProject("/bench/site.csv", p, options));
    std::vector<monitoring::Reading> readings;
    for (double t = 10; t <= last; t += 10)
        readings.push_back({t, monitoring::SettlementAtDay(history, t), 0});
    return readings;
}

void Fit(benchmark::State& state, const project::ProjectData& site, double last) {
    test::FakePlatform os;
    const std::vector<monitoring::Reading> readings = Readings(site, last);
    monitoring::FitResult fit;
    for (auto _ : state) {
        fit = monitoring::FitToReadings(site, "/bench/site.csv", readings, {});
        benchmark::DoNotOptimize(fit.rms);
    }
    if (fit.status != monitoring::FitStatus::Converged) {
        state.SkipWithError(fit.message.c_str());
        return;
    }
    state.counters["calculations"] = fit.calculations;
    state.counters["permeability"] = fit.factors[0].factor;
    state.counters["compressibility"] = fit.factors[1].factor;
}

void BM_FitExample(benchmark::State& state) {
    project::ProjectData site;
    {
        test::RealPlatform real;
        if (!project::ReadProject(BERMWISE_EXAMPLES "/embankment.kvp", site, false)) {
            state.SkipWithError("cannot read the example project");
            return;
        }
    }
    Fit(state, site, 200);
}
BENCHMARK(BM_FitExample)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FitBenchmarkProject(benchmark::State& state) { Fit(state, BenchProject(500, 0), 250); }
BENCHMARK(BM_FitBenchmarkProject)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
}  // namespace bermwise::bench

BENCHMARK_MAIN();
