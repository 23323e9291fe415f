// tests/engine/ext/ext_fixtures.h - small builders for the drain, creep, stress-file and
// self-weight tests: a blank engine state, a hand-made element column and layers built in code.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>

#include "engine/core/engine_state.h"
#include "project/project.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine::testing {

/// The process's engine state, emptied: every table as at process start.
inline EngineState& FreshEngineState() {
    static const std::unique_ptr<const EngineState> blank = std::make_unique<EngineState>();
    EngineState& st = TheEngineState();
    st = *blank;
    return st;
}

/// One element of a hand-made column, listed from the top down.
struct ColumnElement {
    int layer;         ///< ElemLayer and ElemPropLayer
    double thickness;  ///< [m]; 0 for a boundary element
    int consol;        ///< ElemConsol
    int model;         ///< ElemModel
};

/// Lays the elements out downwards from elevation top: ElemCount, layers, thicknesses, NodeZ
/// (with the bottom node), ElemMidZ, ElemConsol and ElemModel; everything else stays as it was.
inline void SetColumn(EngineState& st, double top, std::initializer_list<ColumnElement> elements) {
    int i = 0;
    double z = top;
    for (const ColumnElement& e : elements) {
        ++i;
        st.ElemLayer(i) = static_cast<std::int16_t>(e.layer);
        st.ElemPropLayer(i) = static_cast<std::int16_t>(e.layer);
        st.ElemThick(i) = e.thickness;
        st.ElemCurThick(i) = e.thickness;
        st.NodeZ(i) = z;
        st.ElemMidZ(i) = z - e.thickness / 2.0;
        st.ElemConsol(i) = static_cast<std::int16_t>(e.consol);
        st.ElemModel(i) = static_cast<std::int16_t>(e.model);
        st.ElemState(i) = static_cast<std::int16_t>(e.consol == 1 ? 3 : 1);
        z -= e.thickness;
    }
    st.ElemCount = static_cast<std::int16_t>(i);
    st.NodeZ(i + 1) = z;
}

/// A layer from its top elevation with a model type, no set divisions and the unit weight 18.
inline project::ModelRecord MakeLayer(float top, int modelType) {
    return Layer(modelType, top, 0);
}

/// A project holding these layers above the bottom elevation, water unit weight 9.8.
inline project::ProjectData MakeProject(std::initializer_list<project::ModelRecord> layers,
                                        float bottom) {
    project::ProjectData project;
    project.Property.WaterUnitWeight = 9.8f;
    for (const project::ModelRecord& layer : layers) project.Layers.Models.Append(layer);
    project.Layers.ModelCount = project.Layers.Models.Count();
    project.Layers.BottomElevation = bottom;
    return project;
}

/// Barron's drain function F(n) of the ideal drain (no smear, no well resistance), n the cell
/// diameter over the drain diameter: U = 1 - exp(-8 Th / F(n)).
inline double BarronF(double n) {
    return n * n / (n * n - 1.0) * std::log(n) - (3.0 * n * n - 1.0) / (4.0 * n * n);
}

}  // namespace bermwise::engine::testing
