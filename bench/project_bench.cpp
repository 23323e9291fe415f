// bench/project_bench.cpp - reading and writing a project file whose [RESULT] holds the largest
// results a calculation gives: 999 elements x 500 output steps x 8 quantities (about 4 million
// numbers, some 40 MB of text), through the real code page 932 files.
//
//   build/release/bench/project_bench              (TMPDIR chooses the folder of the files)
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "engine/models/file_lines.h"
#include "project/project.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace bermwise;
using project::ProjectData;
using project::Table;

constexpr int kElements = 999;
constexpr int kSteps = 500;
constexpr int kItems = 8;
constexpr double kNumbers = double{kElements} * kSteps * kItems;

// Values of every magnitude the writer meets: fixed forms with three to five decimals and the
// exponent form for the small and the large ones.
float SampleValue(int step, int element, int item) {
    const double scale = std::pow(10.0, (element + item) % 9 - 4);
    return static_cast<float>(std::sin(0.37 * element + 0.11 * step + item) * scale);
}

ProjectData LargeProject() {
    ProjectData p;
    project::ResetProject(p);
    project::ModelRecord clay;
    clay.Label = "粘土";
    clay.ModelType = 1;
    clay.Divisions = kElements;
    clay.UnitWeight = 16;
    p.Layers.ModelCount = 1;
    p.Layers.Models.Append(clay);

    project::ResultSection& r = p.Results;
    r.Divisions.Count = kElements;
    for (int i = 1; i <= kElements + 1; ++i) {
        r.Divisions.Depth.Append(-0.02F * static_cast<float>(i - 1));
        r.Divisions.ModelNo.Append(1);
    }
    r.Items.Count = kItems;
    for (const char* name :
         {"沈下量", "収縮量", "ひずみ", "ヘッド", "間隙水圧", "有効応力", "圧密降伏応力", "△Cu"}) {
        r.Items.Name.Append(name);
        r.Items.Code.Append(1);
    }
    r.StepCount = kSteps;
    for (int s = 1; s <= kSteps; ++s) {
        project::ResultStep step;
        step.Time = static_cast<float>(s) * 0.75F;
        step.Displacement = -0.001F * static_cast<float>(s);
        step.Bank = 3.0F - 0.001F * static_cast<float>(s);
        step.BankHeight = 3.0F;
        step.Values.Shape(kElements, kItems);
        for (int i = 1; i <= kElements; ++i) {
            for (int c = 1; c <= kItems; ++c) step.Values(i)(c) = SampleValue(s, i, c);
        }
        r.Steps.Append(std::move(step));
    }
    return p;
}

struct Files {
    test::RealPlatform platform;
    test::TempDir dir;
    std::string source = dir.File("large.kvp");
    std::string target = dir.File("copy.kvp");
    Files() {
        if (!project::TryWriteProject(source, LargeProject(), engine::ModelFileLines)) std::abort();
    }
};

Files& TheFiles() {
    static Files files;
    return files;
}

void Report(benchmark::State& state) {
    state.counters["numbers"] =
        benchmark::Counter(kNumbers, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadProject(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        ProjectData p;
        if (!project::ReadProject(f.source, p, false)) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.Results.Steps(kSteps).Values(kElements)(kItems));
    }
    Report(state);
}

void BM_WriteProject(benchmark::State& state) {
    Files& f = TheFiles();
    ProjectData p;
    if (!project::ReadProject(f.source, p, false)) state.SkipWithError("read failed");
    for (auto _ : state) {
        if (!project::TryWriteProject(f.target, p, engine::ModelFileLines))
            state.SkipWithError("write failed");
    }
    Report(state);
}

// The figure that counts: a run reads the project at its start and writes it at its end.
void BM_ReadAndWriteProject(benchmark::State& state) {
    Files& f = TheFiles();
    for (auto _ : state) {
        ProjectData p;
        if (!project::ReadProject(f.source, p, false)) state.SkipWithError("read failed");
        if (!project::TryWriteProject(f.target, p, engine::ModelFileLines))
            state.SkipWithError("write failed");
    }
    Report(state);
}

BENCHMARK(BM_ReadProject)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_WriteProject)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_ReadAndWriteProject)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
