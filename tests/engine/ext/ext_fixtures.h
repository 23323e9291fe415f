// tests/engine/ext/ext_fixtures.h - small builders for the drain, creep, stress-file and
// self-weight tests: a blank engine state, a hand-made element column and layers built in code.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "engine/core/drains.h"
#include "engine/core/engine_state.h"
#include "engine/core/flow_equations.h"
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
inline project::ModelRecord MakeLayer(float top, int modelType) { return Layer(modelType, top, 0); }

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

/// One drained element per cell: element e of permeability k and mv, with a cell factor R.
inline void SetCell(EngineState& st, int k, int e, double R, double perm, double mv) {
    st.ElemPerm(e) = perm;
    st.ElemMv(e) = mv;
    st.DrainElem.Resize(k);
    st.DrainElemLayer.Resize(k);
    st.DrainFactor.Resize(k);
    st.DrainElem(k) = static_cast<std::int16_t>(e);
    st.DrainElemLayer(k) = 1;
    st.DrainFactor(k) = R;
    st.DrainCount = static_cast<std::int16_t>(k);
}

/// A drain cell consolidating one thin element alone (its vertical drainage negligible): a
/// square pattern of pitch 1.5 m (cell diameter de = 1.13 x 1.5 m), drain radius de / n,
/// permeability 1e-4 m/day, mv 1e-3 m²/kN, water 9.8 kN/m³ (ch = k / (mv gw)), an excess
/// pressure of 10 at every point at first, stepped by dt days until Th = ch t / de² reaches
/// thEnd. permFactor scales the permeability (so ch) as the cell is given it, the steps and Th
/// staying those of the stated one, for checks that a wrong ch shows.
struct DrainCellRun {
    double ratio = 0;             ///< de over the drain radius as stored (32-bit)
    std::vector<double> th;       ///< Th after each step
    std::vector<double> degrees;  ///< the cell's degree of consolidation after each step
};

inline DrainCellRun RunDrainCell(double n, double thEnd, double dt = 0.5, double permFactor = 1) {
    const double gw = 9.8;
    const double perm = 1e-4;  // [m/day]
    const double mv = 1e-3;    // [m^2/kN]
    const double ch = perm / (mv * gw);
    EngineState& st = FreshEngineState();
    SetColumn(st, 0.1, {{1, 0.1, 1, 1}});
    project::ModelRecord layer = MakeLayer(0.1f, 1);
    layer.DrainPitch = 1.5f;
    layer.DrainPattern = 1;
    const double de = 1.13 * static_cast<double>(layer.DrainPitch);
    layer.DrainRadius = static_cast<float>(de / n);
    DrainCellRun run;
    run.ratio = de / static_cast<double>(layer.DrainRadius);
    SetCell(st, 1, 1, DrainFactorOf(layer), perm * permFactor, mv);
    st.DrainPoreA.Resize(1);
    const double u0 = 10.0;
    for (int j = 1; j <= 30; ++j) st.DrainPoreA(j, 1) = u0;
    BandMatrix K(61, 3);
    Table<double> rhs(61);
    const int steps = static_cast<int>(thEnd * de * de / ch / dt);
    for (int s = 1; s <= steps; ++s) {
        ApplyDrains(st, dt, K, rhs, gw);
        run.th.push_back(ch * s * dt / (de * de));
        run.degrees.push_back(1.0 - st.ElemPore(1) / u0);
    }
    return run;
}

}  // namespace bermwise::engine::testing
