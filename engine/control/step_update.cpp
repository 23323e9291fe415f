// engine/control/step_update.cpp - the element state after each time step, and the steady
// initial pore pressures some projects ask for.
#include <cmath>
#include <cstdint>

#include "engine/control/calculation.h"
#include "engine/core/compression.h"
#include "engine/core/elementary.h"
#include "engine/core/floors.h"
#include "engine/core/flow_equations.h"
#include "engine/models/registry.h"
#include "project/kinds.h"

namespace bermwise::engine {
namespace {

using project::ElementState;
using project::NumberOf;

// The steady state: permeabilities so large and a step so long that storage does not count.
constexpr double kSteadyFactor = 1e11;

}  // namespace

void UpdateStressState(EngineState& st, ElemTable<double>& ElemLoadPore,
                       const ElemTable<double>& ElemDSettle) {
    // The element count is checked once against the tables (Elements); the loop then reads and
    // writes the entries directly, in the same order of operations as entry by entry.
    const int n = st.ElemCount;
    if (n <= 0) return;  // no element: nothing to check or update
    const StressColumn c(st, n);
    const ElementRange<double> loadPore = ElemLoadPore.Elements(n);
    const ElementRange<const double> pore = st.ElemPore.Elements(n);
    const ElementRange<const double> dSettle = ElemDSettle.Elements(n);
    const ElementRange<const std::int16_t> consol = st.ElemConsol.Elements(n);
    const ElementRange<double> voidRatio = st.ElemVoid.Elements(n);
    const ElementRange<const std::int16_t> model = st.ElemModel.Elements(n);
    for (int i = 1; i <= n; ++i) {
        c.stress(i) = c.stress(i) + loadPore(i) - pore(i);
        c.settle(i) = c.settle(i) + dSettle(i);
        loadPore(i) = pore(i);

        if (consol(i) == 1) {
            if (c.yield(i) <= c.stress(i)) {
                c.yield(i) = c.stress(i);
                c.state(i) = NumberOf(ElementState::NormallyConsolidated);
            } else if (c.yield(i) - c.stress(i) < kYieldTolerance) {
                c.state(i) = NumberOf(ElementState::NormallyConsolidated);
            } else {
                c.state(i) = NumberOf(dSettle(i) < 0 ? ElementState::Swelling
                                                     : ElementState::OverConsolidated);
            }
        } else if (c.yield(i) < c.stress(i)) {
            c.yield(i) = c.stress(i);
        }

        if (c.thick(i) > kSmallestThickness)
            voidRatio(i) = voidRatio(i) - (c.e0(i) + 1) * dSettle(i) / c.thick(i);

        WithModel(model(i), [&](auto m) { decltype(m)::AfterStep(c, i); });
    }
}

void UpdateCurrentThickness(EngineState& st, const ElemTable<double>& ElemDSettle,
                            const project::ProjectData& project) {
    // The element range is checked once; the layer records keep their checked access.
    const int n = st.ElemCount;
    if (n <= 0) return;
    const ElementRange<const std::int16_t> propLayer = st.ElemPropLayer.Elements(n);
    const ElementRange<double> curThick = st.ElemCurThick.Elements(n);
    const ElementRange<const double> dSettle = ElemDSettle.Elements(n);
    int lastLayer = 0;  // elements of a layer come in a run: its record is looked up once
    bool follows = false;
    for (int i = 1; i <= n; ++i) {
        const int layer = propLayer(i);
        if (layer <= 0) continue;
        if (layer != lastLayer) {
            follows = project.Layers.Models(layer).Ech != 0;
            lastLayer = layer;
        }
        if (!follows) continue;
        const double t = curThick(i) - dSettle(i);
        curThick(i) = t >= kSmallestThickness ? t : kSmallestThickness;
    }
}

void UpdateSettlement(EngineState& st, int s, Table<double>& StepSettle) {
    double total = 0;
    if (st.ElemCount > 0) {  // the range checked once; summed from the bottom up as always
        const ElementRange<const double> settle = st.ElemSettle.Elements(st.ElemCount);
        for (int i = st.ElemCount; i >= 1; --i) total += settle(i);
    }
    StepSettle(s) = total;
    // The first step's settlement is not taken off the surface; the host does the same.
    if (s >= 2) st.SurfaceLevel = st.SurfaceLevel - StepSettle(s) + StepSettle(s - 1);
}

void ComputeBuoyLoad(const EngineState& st, int s, const Table<double>& StepSettle,
                     Table<double>& BuoyLoadNew, const project::ProjectData& project) {
    if (s >= 2 && static_cast<float>(st.SurfaceLevel) > project.Layers.WaterLevel) {
        BuoyLoadNew(s) = -(StepSettle(s) - StepSettle(s - 1)) * project.Property.FloatFactor;
    } else {
        BuoyLoadNew(s) = 0;
    }
}

void SolveInitialSteadyState(const StepContext& step) {
    EngineState& st = step.st;
    PassTables& t = step.tables;
    const project::ProjectData& project = step.project;
    if (project.Property.InitialStressSolve == 0) return;
    UpdateMvAndPermeability(st, project);
    for (int i = 1; i <= st.ElemCount; ++i) {
        if (st.ElemConsol(i) == 1) {
            st.ElemPerm(i) = st.ElemPerm(i) * kSteadyFactor;
        } else {
            t.ElemLoadPore(i) = 0;
        }
    }
    const double gw = project.Property.WaterUnitWeight;
    AssembleFlowEquations(st, {t.FlowMatrix, t.FlowRhs, kFlowBandColumns, kFlowBandDiagonal},
                          {kSteadyFactor, gw}, project.Property.SolverMethod);
    SolveBandSystem(t.FlowMatrix, t.FlowRhs, st.ElemCount, kFlowBandDiagonal);
    for (int j = 1; j <= st.ElemCount; ++j) {
        st.ElemPore(j) = t.FlowRhs(j);
        switch (t.ElemPcMode(j)) {
            case 0:
                st.ElemYield(j) = t.ElemPcInput(j);
                break;
            case 2:
                st.ElemYield(j) =
                    (st.ElemYield(j) / t.ElemPcInput(j) - st.ElemPore(j)) * t.ElemPcInput(j);
                break;
            default:
                st.ElemYield(j) = st.ElemYield(j) - st.ElemPore(j);
                break;
        }
    }
    // The steady state moves pressures, not soil: the last step of a previous pass must not
    // reach the stress update as a compression.
    for (int i = 1; i <= st.ElemCount; ++i) t.ElemDSettle(i) = 0;
    UpdateStressState(st, t.ElemLoadPore, t.ElemDSettle);
}

}  // namespace bermwise::engine
