// engine/control/step_update.cpp - the element state after each time step, and the steady
// initial pore pressures some projects ask for.
#include <cmath>

#include "engine/control/calculation.h"
#include "engine/core/elementary.h"
#include "engine/core/flow_equations.h"
#include "engine/core/compression.h"

namespace bermwise::engine {
namespace {

// Yield stress and stress closer than this count as equal; also the smallest thickness and the
// floor of the Cc model's effective stress.
constexpr double kTolerance = 0.0001;
// The steady state: permeabilities so large and a step so long that storage does not count.
constexpr double kSteadyFactor = 1e11;

}  // namespace

void UpdateStressState(EngineState& st, ElemTable<double>& ElemLoadPore,
                       const ElemTable<double>& ElemDSettle) {
    for (int i = 1; i <= st.ElemCount; ++i) {
        st.ElemStress(i) = st.ElemStress(i) + ElemLoadPore(i) - st.ElemPore(i);
        st.ElemSettle(i) = st.ElemSettle(i) + ElemDSettle(i);
        ElemLoadPore(i) = st.ElemPore(i);

        if (st.ElemConsol(i) == 1) {
            if (st.ElemYield(i) <= st.ElemStress(i)) {
                st.ElemYield(i) = st.ElemStress(i);
                st.ElemState(i) = 3;
            } else if (st.ElemYield(i) - st.ElemStress(i) < kTolerance) {
                st.ElemState(i) = 3;
            } else {
                st.ElemState(i) = ElemDSettle(i) < 0 ? -2 : 2;
            }
        } else if (st.ElemYield(i) < st.ElemStress(i)) {
            st.ElemYield(i) = st.ElemStress(i);
        }

        if (st.ElemThick(i) > kTolerance)
            st.ElemVoid(i) = st.ElemVoid(i) - (st.ElemE0(i) + 1) * ElemDSettle(i) / st.ElemThick(i);

        if (st.ElemModel(i) == 3 && st.ElemCr(i) >= 0 && st.ElemState(i) == 2) {
            // An over-consolidated Cc element whose total strain lies beyond the elastic strain
            // up to its initial yield stress has hardened: its yield stress moves with it.
            const double e1 = st.ElemE0(i) + 1;
            const double elastic =
                st.ElemCs(i) / e1 * Log(st.ElemInitYield(i) / st.ElemInitStress(i)) * kLog10E;
            const double total = st.ElemSettle(i) / st.ElemThick(i) + st.ElemStrain0(i);
            const double hardened =
                st.ElemInitYield(i) * Exp(e1 * (total - elastic) / (st.ElemCc(i) * kLog10E));
            if (hardened > st.ElemYield(i)) st.ElemYield(i) = hardened;
        }
        if (st.ElemModel(i) == 3 && st.ElemStress(i) <= 0)
            st.ElemStress(i) =
                st.ElemInitStress(i) < kTolerance ? st.ElemInitStress(i) : kTolerance;
    }
}

void UpdateCurrentThickness(EngineState& st, const ElemTable<double>& ElemDSettle,
                            const project::ProjectData& project) {
    for (int i = 1; i <= st.ElemCount; ++i) {
        const int layer = st.ElemPropLayer(i);
        if (layer <= 0 || project.Layers.Models(layer).Ech == 0) continue;
        const double t = st.ElemCurThick(i) - ElemDSettle(i);
        st.ElemCurThick(i) = t >= kTolerance ? t : kTolerance;
    }
}

void UpdateSettlement(EngineState& st, int s, Table<double>& StepSettle) {
    double total = 0;
    for (int i = st.ElemCount; i >= 1; --i) total += st.ElemSettle(i);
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
