// engine/models/model_rules.h - what every compression model shares: the columns of element
// tables a pass reads and writes, the context each pass hands a model, and the rules a model
// keeps unless it gives its own. A model is a type in its own folder (engine/models/<model>/)
// that derives from ModelDefaults and hides the rules it changes; engine/models/registry.h is
// the one place that maps a model number to its type.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>

#include "engine/core/compression.h"
#include "engine/core/elementary.h"
#include "engine/core/engine_state.h"
#include "engine/core/error_codes.h"
#include "engine/core/floors.h"
#include "engine/core/pair_tables.h"
#include "project/kinds.h"
#include "project/project.h"

namespace bermwise::engine {

using project::CompressionModel;
using project::ElementState;

/// The numerical stress step of the derivatives: mv is taken over sigma' +- kHalfStressStep.
inline constexpr double kHalfStressStep = 0.00005;
inline constexpr double kStressStep = 0.0001;

/// Where an element's coefficient of consolidation below its yield stress comes from: never
/// the over-consolidated one, always, or when its layer's CrMode is 1.
enum class OverconsolidatedCv { Never, Always, WithCrMode };

/// Entries 1..n of the element tables the compressibility pass reads and writes, taken once
/// with their range checked (index 0 is element 1), so that the loop over the elements reads
/// them directly.
struct MvColumn {
    MvColumn(EngineState& st, int n)
        : propLayer(st.ElemPropLayer.First(n).data()),
          model(st.ElemModel.First(n).data()),
          state(st.ElemState.First(n).data()),
          consol(st.ElemConsol.First(n).data()),
          stress(st.ElemStress.First(n).data()),
          yield(st.ElemYield.First(n).data()),
          voidRatio(st.ElemVoid.First(n).data()),
          e0(st.ElemE0.First(n).data()),
          cc(st.ElemCc.First(n).data()),
          cs(st.ElemCs.First(n).data()),
          cr(st.ElemCr.First(n).data()),
          limOcr(st.ElemLimOcr.First(n).data()),
          cv(st.ElemCv.First(n).data()),
          cvs(st.ElemCvs.First(n).data()),
          initStress(st.ElemInitStress.First(n).data()),
          initYield(st.ElemInitYield.First(n).data()),
          mv(st.ElemMv.First(n).data()),
          perm(st.ElemPerm.First(n).data()) {}
    const std::int16_t* propLayer;
    const std::int16_t* model;
    const std::int16_t* state;
    const std::int16_t* consol;
    const double* stress;
    const double* yield;
    const double* voidRatio;
    const double* e0;
    const double* cc;
    const double* cs;
    const double* cr;
    const double* limOcr;
    const double* cv;
    const double* cvs;
    const double* initStress;
    const double* initYield;
    double* mv;
    double* perm;
};

/// What one compressibility and permeability pass hands a model.
struct MvPass {
    const EngineState& st;
    const MvColumn& c;
    const project::ProjectData& project;
    SegmentLogMemo& memo;
    double gw;  ///< unit weight of water
};

/// Entries 1..n of the tables the compression pass reads and writes, taken once with their
/// range checked (index 0 is element 1).
struct CompressionColumn {
    CompressionColumn(EngineState& st, const ElemTable<double>& ElemLoadPore,
                      ElemTable<double>& ElemDSettle, TableVoidRatios& voids, int n)
        : loadPore(ElemLoadPore.First(n).data()),
          pore(st.ElemPore.First(n).data()),
          stress(st.ElemStress.First(n).data()),
          yield(st.ElemYield.First(n).data()),
          thick(st.ElemThick.First(n).data()),
          mv(st.ElemMv.First(n).data()),
          e0(st.ElemE0.First(n).data()),
          cc(st.ElemCc.First(n).data()),
          cs(st.ElemCs.First(n).data()),
          cr(st.ElemCr.First(n).data()),
          limOcr(st.ElemLimOcr.First(n).data()),
          consol(st.ElemConsol.First(n).data()),
          propLayer(st.ElemPropLayer.First(n).data()),
          model(st.ElemModel.First(n).data()),
          dSettle(ElemDSettle.First(n).data()),
          keptStress(voids.Stress.First(n).data()),
          keptVoid(voids.Void.First(n).data()),
          keptTable(voids.Table.First(n).data()) {}
    const double* loadPore;
    const double* pore;
    const double* stress;
    const double* yield;
    const double* thick;
    const double* mv;
    const double* e0;
    const double* cc;
    const double* cs;
    const double* cr;
    const double* limOcr;
    const std::int16_t* consol;
    const std::int16_t* propLayer;
    const std::int16_t* model;
    double* dSettle;
    double* keptStress;
    double* keptVoid;
    const project::PairTable** keptTable;
};

/// The quantities every increment rule of one element shares. p2 is held as a 64-bit value
/// before it is compared with the yield stress.
struct StepIncrement {
    double dSigma;  ///< effective-stress increment of the step; positive is loading
    double p1;      ///< effective stress before the step
    double p2;      ///< effective stress after it
    double pc;      ///< present yield stress
    double h0;      ///< initial thickness
};

/// What one compression pass hands a model: element k's increment goes to c.dSettle[k].
struct IncrementPass {
    EngineState& st;
    const CompressionColumn& c;
    const project::ProjectData& project;
    SegmentLogMemo& memo;
    ElemTable<double>& ElemDSettle;
};

/// p2 floored where an unloading step would otherwise take the logarithm of a non-positive
/// stress.
inline double FlooredStress(double p2) { return p2 > kSmallestStress ? p2 : kSmallestStress; }

/// Entries 1..n of the tables the stress update after a step reads and writes.
struct StressColumn {
    StressColumn(EngineState& st, int n)
        : stress(st.ElemStress.First(n).data()),
          settle(st.ElemSettle.First(n).data()),
          yield(st.ElemYield.First(n).data()),
          state(st.ElemState.First(n).data()),
          thick(st.ElemThick.First(n).data()),
          e0(st.ElemE0.First(n).data()),
          cr(st.ElemCr.First(n).data()),
          cs(st.ElemCs.First(n).data()),
          cc(st.ElemCc.First(n).data()),
          initYield(st.ElemInitYield.First(n).data()),
          initStress(st.ElemInitStress.First(n).data()),
          strain0(st.ElemStrain0.First(n).data()) {}
    double* stress;
    double* settle;
    double* yield;
    std::int16_t* state;
    const double* thick;
    const double* e0;
    const double* cr;
    const double* cs;
    const double* cc;
    const double* initYield;
    const double* initStress;
    const double* strain0;
};

/// The consolidation yield stress a pass starts from, as the layer's PcMode gives it: the
/// yield stress itself (0), its margin over the stress (1) or the over-consolidation ratio (2);
/// any other mode starts at the stress.
inline double YieldFromPcMode(double stress, std::int16_t pcMode, double pcInput) {
    switch (pcMode) {
        case 0:
            return pcInput;
        case 1:
            return stress + pcInput;
        case 2:
            return pcInput * stress;
        default:
            return stress;
    }
}

/// The permeability of a consolidating element j from the reference permeability of its
/// layer's FlowType (1: K0; otherwise the mv of the normally consolidated line at the initial
/// yield stress, times cv and gw), followed along the void ratio ek by LambdaK.
inline double VoidRatioPermeability(const MvPass& p, int j, const project::ModelRecord& layer,
                                    double ek) {
    const MvColumn& c = p.c;
    double kr = 0;
    if (layer.FlowType == 1) {
        kr = layer.K0;
    } else {
        kr = kLog10E * c.cc[j] / (1 + c.e0[j]) / c.initYield[j] * c.cv[j] * p.gw;
    }
    if (layer.LambdaK == 0) return kr;
    return kr * Exp((ek - c.e0[j]) / layer.LambdaK);
}

/// The rules a model keeps unless it hides them with its own: no compression of its own (mv
/// and the element's tables stay as they are), the permeability from cv (FlowType 0) or from
/// the void ratio, no check, nothing to scale.
template <class Model>
struct ModelDefaults {
    /// Whether the element's Cv switches to Cvs below its yield stress.
    static constexpr OverconsolidatedCv kOverconsolidatedCv = OverconsolidatedCv::Never;

    // ---- initial values ----
    /// The layer's material copied to element i of the column (ElemCv, ElemCvs are set
    /// already); pcMode and pcInput give the yield stress a pass starts from.
    static void SetMaterial(EngineState& /*st*/, int /*i*/, const project::ModelRecord& /*layer*/,
                            std::int16_t& /*pcMode*/, double& /*pcInput*/) {}
    /// The yield stress element i starts a pass with; it stands at its stress.
    static double InitialYield(const EngineState& st, int i, std::int16_t /*pcMode*/,
                               double /*pcInput*/) {
        return st.ElemStress(i);
    }
    /// A head the layer sets on the element's initial pore pressure.
    static void InitialHead(const EngineState& /*st*/, int /*i*/,
                            const project::ProjectData& /*project*/, double& /*head*/) {}
    /// The initial void ratio of element i at its initial stress; kept as it is.
    static double InitialVoidRatio(const EngineState& st, int i,
                                   const project::ProjectData& /*project*/) {
        return st.ElemE0(i);
    }
    /// The elastic strain element i starts with.
    static double InitialStrain(const EngineState& /*st*/, int /*i*/,
                                const project::ProjectData& /*project*/) {
        return 0;
    }

    // ---- input check ----
    /// The code of the layer's first failing parameter, 0 when every one passes.
    static std::int16_t CheckLayer(project::ModelRecord& /*layer*/) { return 0; }

    // ---- mv and permeability at the present stress ----
    /// mv of element k at its present state; er is the void ratio its strains count from.
    static double Compressibility(const MvPass& p, int k, const project::ModelRecord& /*layer*/,
                                  double /*er*/) {
        return p.c.mv[k];
    }
    /// Permeability of consolidating element j from the mv just computed.
    static double Permeability(const MvPass& p, int j, const project::ModelRecord& layer,
                               double mv) {
        const MvColumn& c = p.c;
        if (layer.FlowType == 0) {
            const double cvc = c.cv[j];
            double k = cvc * mv * p.gw;
            if (UsesOverconsolidatedCv(layer) && c.stress[j] < c.yield[j]) k = c.cvs[j] * k / cvc;
            return k;
        }
        return VoidRatioPermeability(p, j, layer, c.voidRatio[j]);
    }
    static bool UsesOverconsolidatedCv(const project::ModelRecord& layer) {
        switch (Model::kOverconsolidatedCv) {
            case OverconsolidatedCv::Always:
                return true;
            case OverconsolidatedCv::WithCrMode:
                return layer.CrMode == 1;
            case OverconsolidatedCv::Never:
                break;
        }
        return false;
    }

    // ---- the step ----
    /// Writes the compression of consolidating element k in this step to p.c.dSettle[k]; the
    /// default leaves the entry as it was.
    static void Increment(const IncrementPass& /*p*/, int /*k*/, const StepIncrement& /*x*/,
                          const project::ModelRecord& /*layer*/) {}
    /// After the step's stresses and states are updated: what the model changes of element k.
    static void AfterStep(const StressColumn& /*c*/, int /*k*/) {}

    // ---- factors ----
    /// Scales the layer's compressibility by f (f is not 1).
    static void ScaleCompressibility(project::ModelRecord& /*layer*/, double /*f*/) {}
    /// Scales the layer's consolidation yield stress by f (f is not 1).
    static void ScaleYield(project::ModelRecord& /*layer*/, double /*f*/) {}
};

/// A compression model: a type with its number that derives from ModelDefaults of itself.
template <class Model>
concept CompressionModelRules = std::derived_from<Model, ModelDefaults<Model>> && requires {
    { Model::kModel } -> std::convertible_to<CompressionModel>;
};

/// The scaled value of a parameter the host keeps as a 32-bit float: the product is rounded
/// back to that width, so a scaled project is written and read back as the value it
/// calculated with. A factor of exactly 1 leaves it as it is.
inline void ScaleParameter(float& value, double factor) {
    if (factor != 1) value = static_cast<float>(static_cast<double>(value) * factor);
}
inline void ScaleParameter(double& value, double factor) {
    if (factor != 1) value *= factor;
}

}  // namespace bermwise::engine
