// tests/engine/project_builder.h - small projects built in code for the engine's tests: a
// project with the host's defaults, layers of each model, stages and their loads.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/core/engine_state.h"
#include "project/project.h"

namespace bermwise::engine::testing {

/// A project with the host's defaults and no layers or stages: water unit weight 9.8, water
/// level 0, drained top and bottom, harmonic-mean assembly, submergence passes off.
inline project::ProjectData NewProject() {
    project::ProjectData p;
    p.Property.WaterUnitWeight = 9.8f;
    p.Property.FloatIterations = 5;
    p.Property.FloatTolerance = 0.001f;
    p.Property.FloatFactor = 1.0f;
    p.Property.SolverMethod = 1;
    p.Layers.TopDrainage = 1;
    p.Layers.BottomDrainage = 1;
    return p;
}

/// A layer of the given model with its top, number of elements and unit weight; the other
/// parameters are zero and set by the test.
inline project::ModelRecord Layer(int model, float top, int divisions, float unitWeight = 18.0f) {
    project::ModelRecord layer;
    layer.Label = "layer";
    layer.ModelType = model;
    layer.TopElevation = top;
    layer.Divisions = divisions;
    layer.UnitWeight = unitWeight;
    return layer;
}

/// A constant-mv layer (model 1).
inline project::ModelRecord Model1Layer(float top, int divisions, float mv, float cv,
                                        float unitWeight = 18.0f) {
    project::ModelRecord layer = Layer(1, top, divisions, unitWeight);
    layer.Mv = mv;
    layer.Cv = cv;
    return layer;
}

/// A Cc layer (model 3) or Cc' layer (model 4) with its yield stress given as an OCR.
inline project::ModelRecord CcLayer(int model, float top, int divisions, float e0, float cc,
                                    float cs, float ocr, float cvc, float unitWeight = 18.0f) {
    project::ModelRecord layer = Layer(model, top, divisions, unitWeight);
    layer.E0 = e0;
    layer.Cc = cc;
    layer.Cs = cs;
    layer.Cvc = cvc;
    layer.Cvs = cvc;
    layer.PcMode = 2;
    layer.Pc = ocr;
    return layer;
}

/// A table layer: model 2 (pairs p - mv) or model 5 (pairs p - e).
inline project::ModelRecord TableLayer(int model, float top, int divisions,
                                       const std::vector<std::pair<float, float>>& pairs, float cvc,
                                       float unitWeight = 18.0f) {
    project::ModelRecord layer = Layer(model, top, divisions, unitWeight);
    layer.Cvc = cvc;
    layer.Cvs = cvc;
    for (const auto& [p, v] : pairs) {
        layer.PTable.P.Append(p);
        layer.PTable.Value.Append(v);
        ++layer.PTable.Count;
    }
    return layer;
}

/// A layer of the given model whose parameters pass every input check, its top at 10 m in two
/// elements (models 1, 2 and 5 as named; any other number a Cc-family layer of that number).
inline project::ModelRecord ValidLayer(int model) {
    switch (model) {
        case 1:
            return Model1Layer(10, 2, 0.001f, 10);
        case 2:
            return TableLayer(2, 10, 2, {{10, 0.01f}, {100, 0.001f}}, 10);
        case 5:
            return TableLayer(5, 10, 2, {{10, 2.0f}, {100, 1.5f}}, 10);
        default:
            return CcLayer(model, 10, 2, 2, 0.6f, 0.06f, 1.2f, 100);
    }
}

inline void AddLayer(project::ProjectData& p, project::ModelRecord layer) {
    p.Layers.Models.Append(std::move(layer));
    p.Layers.ModelCount = p.Layers.Models.Count();
}

inline project::LoadRecord FillLoad(float height, float unitWeight, bool byElevation = false) {
    project::LoadRecord load;
    load.Kind = 0;
    load.Height = height;
    load.UnitWeight = unitWeight;
    load.ByElevation = byElevation ? kTrue : kFalse;
    return load;
}

inline project::LoadRecord RemovalLoad(float height, float unitWeight) {
    project::LoadRecord load = FillLoad(height, unitWeight);
    load.Kind = 1;
    return load;
}

inline project::LoadRecord HeadLoad(int drainageLayer, float head) {
    project::LoadRecord load;
    load.Kind = 2;
    load.Layer = drainageLayer;
    load.Height = head;
    return load;
}

inline void AddStage(project::ProjectData& p, float days, int divisions, int resultFlag,
                     std::initializer_list<project::LoadRecord> loads = {}) {
    project::StageRecord stage;
    stage.Label = "stage";
    stage.Days = days;
    stage.TimeDivisions = divisions;
    stage.ResultFlag = resultFlag;
    for (const project::LoadRecord& load : loads) stage.Loads.Append(load);
    stage.LoadCount = stage.Loads.Count();
    p.Process.Stages.Append(std::move(stage));
    p.Process.StageCount = p.Process.Stages.Count();
}

}  // namespace bermwise::engine::testing
