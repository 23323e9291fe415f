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
    // The element count is checked once against the tables (First); the loop then reads and
    // writes the entries directly, in the same order of operations as entry by entry.
    const int n = st.ElemCount;
    if (n <= 0) return;  // no element: nothing to check or update, as before
    const StressColumn c(st, n);
    double* const loadPore = ElemLoadPore.First(n).data();
    const double* const pore = st.ElemPore.First(n).data();
    const double* const dSettle = ElemDSettle.First(n).data();
    const std::int16_t* const consol = st.ElemConsol.First(n).data();
    double* const voidRatio = st.ElemVoid.First(n).data();
    const std::int16_t* const model = st.ElemModel.First(n).data();
    for (int k = 0; k < n; ++k) {
        c.stress[k] = c.stress[k] + loadPore[k] - pore[k];
        c.settle[k] = c.settle[k] + dSettle[k];
        loadPore[k] = pore[k];

        if (consol[k] == 1) {
            if (c.yield[k] <= c.stress[k]) {
                c.yield[k] = c.stress[k];
                c.state[k] = NumberOf(ElementState::NormallyConsolidated);
            } else if (c.yield[k] - c.stress[k] < kYieldTolerance) {
                c.state[k] = NumberOf(ElementState::NormallyConsolidated);
            } else {
                c.state[k] = NumberOf(dSettle[k] < 0 ? ElementState::Swelling
                                                     : ElementState::OverConsolidated);
            }
        } else if (c.yield[k] < c.stress[k]) {
            c.yield[k] = c.stress[k];
        }

        if (c.thick[k] > kSmallestThickness)
            voidRatio[k] = voidRatio[k] - (c.e0[k] + 1) * dSettle[k] / c.thick[k];

        WithModel(model[k], [&](auto m) { decltype(m)::AfterStep(c, k); });
    }
}

void UpdateCurrentThickness(EngineState& st, const ElemTable<double>& ElemDSettle,
                            const project::ProjectData& project) {
    // The element range is checked once; the layer records keep their checked access.
    const int n = st.ElemCount;
    if (n <= 0) return;
    const std::int16_t* const propLayer = st.ElemPropLayer.First(n).data();
    double* const curThick = st.ElemCurThick.First(n).data();
    const double* const dSettle = ElemDSettle.First(n).data();
    int lastLayer = 0;  // elements of a layer come in a run: its record is looked up once
    bool follows = false;
    for (int k = 0; k < n; ++k) {
        const int layer = propLayer[k];
        if (layer <= 0) continue;
        if (layer != lastLayer) {
            follows = project.Layers.Models(layer).Ech != 0;
            lastLayer = layer;
        }
        if (!follows) continue;
        const double t = curThick[k] - dSettle[k];
        curThick[k] = t >= kSmallestThickness ? t : kSmallestThickness;
    }
}

void UpdateSettlement(EngineState& st, int s, Table<double>& StepSettle) {
    double total = 0;
    if (st.ElemCount > 0) {  // the range checked once; summed from the bottom up as always
        const double* const settle = st.ElemSettle.First(st.ElemCount).data();
        for (int k = st.ElemCount - 1; k >= 0; --k) total += settle[k];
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

void SolveInitialSteadyState(EngineState& st, BandMatrix& FlowMatrix, Table<double>& FlowRhs,
                             int bandwidth, int halfBandwidth, ElemTable<double>& ElemLoadPore,
                             ElemTable<double>& ElemDSettle, ElemTable<std::int16_t>& ElemPcMode,
                             ElemTable<double>& ElemPcInput, ElemTable<double>& /*ElemHeadPress*/,
                             const project::ProjectData& project) {
    if (project.Property.InitialStressSolve == 0) return;
    UpdateMvAndPermeability(st, project);
    for (int i = 1; i <= st.ElemCount; ++i) {
        if (st.ElemConsol(i) == 1) {
            st.ElemPerm(i) = st.ElemPerm(i) * kSteadyFactor;
        } else {
            ElemLoadPore(i) = 0;
        }
    }
    const double gw = project.Property.WaterUnitWeight;
    AssembleFlowEquations(st, FlowMatrix, FlowRhs, bandwidth, halfBandwidth, kSteadyFactor, gw,
                          project.Property.SolverMethod);
    SolveBandSystem(FlowMatrix, FlowRhs, st.ElemCount, halfBandwidth);
    for (int j = 1; j <= st.ElemCount; ++j) {
        st.ElemPore(j) = FlowRhs(j);
        switch (ElemPcMode(j)) {
            case 0:
                st.ElemYield(j) = ElemPcInput(j);
                break;
            case 2:
                st.ElemYield(j) =
                    (st.ElemYield(j) / ElemPcInput(j) - st.ElemPore(j)) * ElemPcInput(j);
                break;
            default:
                st.ElemYield(j) = st.ElemYield(j) - st.ElemPore(j);
                break;
        }
    }
    // The steady state moves pressures, not soil: the last step of a previous pass must not
    // reach the stress update as a compression.
    for (int i = 1; i <= st.ElemCount; ++i) ElemDSettle(i) = 0;
    UpdateStressState(st, ElemLoadPore, ElemDSettle);
}

}  // namespace bermwise::engine
