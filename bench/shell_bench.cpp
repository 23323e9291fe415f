// bench/shell_bench.cpp - the goal seeking and batch mode at the promised size: a project of
// 999 elements and 300 time steps, one calculation alone, reading and writing it alone, and
// batches of 1 to 20 entries over it.
//
// A batch entry with one calculation costs one read, one calculation and one write; the batch
// adds only its settings file and the log. "per_entry" of BM_Batch should therefore stay at
// BM_Calculation + BM_ReadWrite for every batch size (no work that grows with the number of
// entries, no state carried from one entry to the next).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/bench_scratch.h"
#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "engine/models/file_lines.h"
#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/startup.h"

namespace {

using namespace bermwise;

// Three clay layers of 10 m over a drained base, 997 divisions plus the two drained boundary
// elements: 999 elements. Three stages of 100 steps: fill placed, then left to consolidate.
project::ProjectData BenchProject() {
    project::ProjectData p;
    project::ResetProject(p);
    p.Layers.WaterLevel = 29.0F;
    p.Layers.BottomElevation = 0.0F;
    p.Layers.TopDrainage = 1;
    p.Layers.BottomDrainage = 1;
    const std::int32_t divisions[] = {333, 332, 332};
    for (int b = 0; b < 3; ++b) {
        project::ModelRecord layer;
        layer.Label = "clay " + std::to_string(b + 1);
        layer.TopElevation = 30.0F - 10.0F * static_cast<float>(b);
        layer.Divisions = divisions[b];
        layer.UnitWeight = 16.0F;
        layer.ModelType = 1;
        layer.Mv = 0.001F;
        layer.Cv = 50.0F;
        p.Layers.Models.Append(layer);
    }
    p.Layers.ModelCount = p.Layers.Models.Count();

    p.Process.Stages.Clear();
    const float days[] = {30.0F, 300.0F, 3000.0F};
    for (int s = 0; s < 3; ++s) {
        project::StageRecord stage;
        stage.Label = "stage " + std::to_string(s + 1);
        stage.Days = days[s];
        stage.TimeDivisions = 100;
        stage.ResultFlag = 1;
        if (s == 0) {
            project::LoadRecord fill;
            fill.Kind = 0;
            fill.UnitWeight = 18.0F;
            fill.Height = 3.0F;
            stage.Loads.Append(fill);
        }
        stage.LoadCount = stage.Loads.Count();
        p.Process.Stages.Append(stage);
    }
    p.Process.StageCount = p.Process.Stages.Count();
    return p;
}

struct Scratch : bench::BenchScratch {
    std::string projectPath;
    std::vector<std::string> projectLines;  // the file as first written, for every batch

    Scratch() : BenchScratch("bermwise-bench-"), projectPath((folder / "bench.kvp").string()) {
        const bool written =
            project::TryWriteProject(projectPath, BenchProject(), engine::ModelFileLines);
        if (!written) throw std::runtime_error("cannot write the bench project");
        projectLines = platform::Text().ReadLines(projectPath).value();
    }
    void Restore() {
        if (!platform::Text().ReplaceLines(projectPath, projectLines)) {
            throw std::runtime_error("cannot restore the bench project");
        }
    }
};

Scratch& TheScratch() {
    static Scratch scratch;
    return scratch;
}

void BM_Calculation(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    project::ProjectData project;
    project::ReadProject(scratch.projectPath, project, false);
    const std::string csv = (scratch.folder / "bench.csv").string();
    for (auto _ : state) {
        engine::RunCalculation(csv, project);
        benchmark::DoNotOptimize(engine::TheEngineState().SurfaceLevel);
    }
    const auto& st = engine::TheEngineState();
    if (st.EngineError != 0) state.SkipWithError("the bench project does not calculate");
    state.counters["elements"] = st.ElemCount;
    state.counters["steps"] = st.StepCount;
}
BENCHMARK(BM_Calculation)->Unit(benchmark::kMillisecond);

void BM_ReadWrite(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    // With the results of one calculation in it, as every batch entry writes it.
    project::ProjectData project;
    project::ReadProject(scratch.projectPath, project, false);
    engine::RunCalculation((scratch.folder / "bench.csv").string(), project);
    const std::string path = (scratch.folder / "readwrite.kvp").string();
    if (!project::TryWriteProject(path, project, engine::ModelFileLines))
        state.SkipWithError("cannot write");
    for (auto _ : state) {
        project::ProjectData read;
        project::ReadProject(path, read, false);
        if (!project::TryWriteProject(path, read, engine::ModelFileLines))
            state.SkipWithError("cannot write");
    }
}
BENCHMARK(BM_ReadWrite)->Unit(benchmark::kMillisecond);

void BM_Batch(benchmark::State& state) {
    Scratch& scratch = TheScratch();
    const auto entries = static_cast<int>(state.range(0));
    // One calculation per entry, never within the allowed error: each entry reads the project
    // as the one before wrote it, calculates once, corrects and writes it back.
    std::vector<std::string> settings = {"iteration = 1", "allow = 0"};
    for (int e = 1; e <= entries; ++e) {
        settings.push_back("level = 33");
        settings.push_back("kvfile = " + scratch.projectPath);
    }
    const std::string settingsPath = (scratch.folder / "batch.txt").string();
    if (!platform::Text().ReplaceLines(settingsPath, settings)) state.SkipWithError("settings");

    for (auto _ : state) {
        state.PauseTiming();
        scratch.Restore();  // every batch starts from the same fill height
        state.ResumeTiming();
        shell::EngineCalculation calculation;
        if (shell::Form_Load("-c " + settingsPath, calculation).outcome !=
            shell::LoadOutcome::BatchDone) {
            state.SkipWithError("the batch did not run");
        }
    }
    state.counters["per_entry"] = benchmark::Counter(
        static_cast<double>(entries),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetComplexityN(entries);
}
BENCHMARK(BM_Batch)
    ->Arg(1)
    ->Arg(5)
    ->Arg(10)
    ->Arg(20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
