// bench/uncertain_seek_bench.cpp - the probabilistic goal seek of the example project (the
// ground of the README's uncertain-parameters example) with 1000 Latin-hypercube samples, on
// every processor of the machine and on one thread: the same calculations, the same answer.
// "calculations" is what one seek needs, "calculations_per_second" their rate; the ratio of
// the two runs' times is the speed-up of the samples spread over the processors.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "apps/bermwise-cli/probabilistic_seek.h"
#include "bench/bench_scratch.h"

namespace bermwise::bench {
namespace {

constexpr char kGround[] =
    "compressibility = lognormal 0.25\n"
    "permeability = lognormal 0.5 1,3\n"
    "yield = lognormal 0.2\n"
    "boundary 2 = normal 0.3\n"
    "correlation = compressibility permeability 0.5\n";

void BM_ProbabilisticSeek(benchmark::State& state) {
    BenchScratch scratch("bermwise-uncertain-bench");
    const std::filesystem::path project = scratch.folder / "embankment.kvp";
    const std::filesystem::path ground = scratch.folder / "ground.txt";
    std::filesystem::copy_file(std::filesystem::path(BERMWISE_EXAMPLES) / "embankment.kvp",
                               project);
    std::ofstream(ground) << kGround;

    cli::ProbabilisticSeekRequest request;
    request.project = project.string();
    request.uncertainFile = ground.string();
    request.target = 3.0F;
    request.allow = 0.01F;
    request.max = 20;
    request.samples = 1000;
    request.seed = 1;
    request.threads = static_cast<unsigned>(state.range(0));  // 0: every processor

    cli::ProbabilisticSeekOutcome outcome;
    for (auto _ : state) outcome = cli::RunProbabilisticSeek(request);
    if (outcome.end != cli::SeekEnd::Converged) {
        state.SkipWithError(("the seek did not converge: " + outcome.message).c_str());
        return;
    }
    const auto calculations = static_cast<double>(outcome.calculations);
    state.counters["threads"] = request.threads == 0 ? uncertainty::AllThreads() : request.threads;
    state.counters["calculations"] = calculations;
    state.counters["calculations_per_second"] =
        benchmark::Counter(calculations, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["height"] = outcome.history.back().height;
}

// One after the other, on four threads, then on every processor.
BENCHMARK(BM_ProbabilisticSeek)->Arg(1)->Arg(4)->Arg(0)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace bermwise::bench

BENCHMARK_MAIN();
