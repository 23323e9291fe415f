// bench/engine_bench_project.h - the engine's benchmark project, shared by the benchmarks of
// the plain engine and of its extensions: 999 elements in three layers (constant mv, Cc, e-log p
// table) under a fill, over a given number of steps.
#pragma once

#include <utility>

#include "project/project.h"

namespace bermwise::bench {

/// One layer of the benchmark project of the given model.
inline project::ModelRecord BenchLayer(int model, float top, int divisions) {
    project::ModelRecord layer;
    layer.Label = "層";
    layer.ModelType = model;
    layer.TopElevation = top;
    layer.Divisions = divisions;
    layer.UnitWeight = 18;
    layer.Cvc = 50;
    layer.Cvs = 500;
    switch (model) {
        case 1:
            layer.Mv = 0.001f;
            layer.Cv = 50;
            break;
        case 3:
            layer.E0 = 2;
            layer.Cc = 0.6f;
            layer.Cs = 0.06f;
            layer.PcMode = 2;
            layer.Pc = 1.2f;
            break;
        default:
            for (const auto& [p, e] : {std::pair{10.0f, 2.2f}, {100.0f, 1.8f}, {1000.0f, 1.3f}}) {
                layer.PTable.P.Append(p);
                layer.PTable.Value.Append(e);
            }
            layer.PTable.Count = 3;
            break;
    }
    return layer;
}

// 999 elements by default: two boundary elements and 333, 333 and 331 in the three layers (for
// another count a third each, the rest in the last); a fill of 3 m placed over the first tenth
// of the steps, then consolidation.
inline project::ProjectData BenchProject(int steps, int resultFlag, int elements = 999) {
    const int third = elements / 3;
    project::ProjectData p;
    p.Property.WaterUnitWeight = 9.8f;
    p.Property.SolverMethod = 1;
    p.Property.FloatIterations = 1;
    p.Layers.TopDrainage = 1;
    p.Layers.BottomDrainage = 1;
    p.Layers.WaterLevel = 30;
    p.Layers.Models.Append(BenchLayer(1, 30, third));
    p.Layers.Models.Append(BenchLayer(3, 20, third));
    p.Layers.Models.Append(BenchLayer(5, 10, elements - 2 - 2 * third));
    p.Layers.ModelCount = 3;
    for (int j = 0; j < 2; ++j) {
        project::StageRecord stage;
        stage.TimeDivisions = j == 0 ? steps / 10 : steps - steps / 10;
        stage.Days = static_cast<float>(stage.TimeDivisions);
        stage.ResultFlag = resultFlag;
        if (j == 0) {
            project::LoadRecord fill;
            fill.Height = 3;
            fill.UnitWeight = 19;
            stage.Loads.Append(fill);
            stage.LoadCount = 1;
        }
        p.Process.Stages.Append(stage);
    }
    p.Process.StageCount = 2;
    return p;
}

}  // namespace bermwise::bench
