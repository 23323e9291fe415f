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
#include "engine/models/model_names.h"
#include "engine/models/parameter_checks.h"
#include "project/kinds.h"
#include "project/model_lines.h"
#include "project/project.h"

namespace bermwise::engine {

using project::CompressionModel;
using project::ElementState;
using project::ParameterLine;

/// The numerical stress step of the derivatives: mv is taken over sigma' +- kHalfStressStep.
inline constexpr double kHalfStressStep = 0.00005;
inline constexpr double kStressStep = 0.0001;

/// Where an element's coefficient of consolidation below its yield stress comes from: never
/// the over-consolidated one, always, or when its layer's CrMode is 1.
enum class OverconsolidatedCv { Never, Always, WithCrMode };

/// Entries 1..n of the element tables the compressibility pass reads and writes, taken once
/// with their range checked, so that the loop over the elements reads them directly.
struct MvColumn {
    MvColumn(EngineState& st, int n)
        : propLayer(st.ElemPropLayer.Elements(n)),
          model(st.ElemModel.Elements(n)),
          state(st.ElemState.Elements(n)),
          consol(st.ElemConsol.Elements(n)),
          stress(st.ElemStress.Elements(n)),
          yield(st.ElemYield.Elements(n)),
          voidRatio(st.ElemVoid.Elements(n)),
          e0(st.ElemE0.Elements(n)),
          cc(st.ElemCc.Elements(n)),
          cs(st.ElemCs.Elements(n)),
          cr(st.ElemCr.Elements(n)),
          limOcr(st.ElemLimOcr.Elements(n)),
          cv(st.ElemCv.Elements(n)),
          cvs(st.ElemCvs.Elements(n)),
          initStress(st.ElemInitStress.Elements(n)),
          initYield(st.ElemInitYield.Elements(n)),
          mv(st.ElemMv.Elements(n)),
          perm(st.ElemPerm.Elements(n)) {}
    ElementRange<const std::int16_t> propLayer;
    ElementRange<const std::int16_t> model;
    ElementRange<const std::int16_t> state;
    ElementRange<const std::int16_t> consol;
    ElementRange<const double> stress;
    ElementRange<const double> yield;
    ElementRange<const double> voidRatio;
    ElementRange<const double> e0;
    ElementRange<const double> cc;
    ElementRange<const double> cs;
    ElementRange<const double> cr;
    ElementRange<const double> limOcr;
    ElementRange<const double> cv;
    ElementRange<const double> cvs;
    ElementRange<const double> initStress;
    ElementRange<const double> initYield;
    ElementRange<double> mv;
    ElementRange<double> perm;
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
/// range checked.
struct CompressionColumn {
    CompressionColumn(EngineState& st, const ElemTable<double>& ElemLoadPore,
                      ElemTable<double>& ElemDSettle, TableVoidRatios& voids, int n)
        : loadPore(ElemLoadPore.Elements(n)),
          pore(st.ElemPore.Elements(n)),
          stress(st.ElemStress.Elements(n)),
          yield(st.ElemYield.Elements(n)),
          thick(st.ElemThick.Elements(n)),
          mv(st.ElemMv.Elements(n)),
          e0(st.ElemE0.Elements(n)),
          cc(st.ElemCc.Elements(n)),
          cs(st.ElemCs.Elements(n)),
          cr(st.ElemCr.Elements(n)),
          limOcr(st.ElemLimOcr.Elements(n)),
          consol(st.ElemConsol.Elements(n)),
          propLayer(st.ElemPropLayer.Elements(n)),
          model(st.ElemModel.Elements(n)),
          dSettle(ElemDSettle.Elements(n)),
          keptStress(voids.Stress.Elements(n)),
          keptVoid(voids.Void.Elements(n)),
          keptTable(voids.Table.Elements(n)) {}
    ElementRange<const double> loadPore;
    ElementRange<const double> pore;
    ElementRange<const double> stress;
    ElementRange<const double> yield;
    ElementRange<const double> thick;
    ElementRange<const double> mv;
    ElementRange<const double> e0;
    ElementRange<const double> cc;
    ElementRange<const double> cs;
    ElementRange<const double> cr;
    ElementRange<const double> limOcr;
    ElementRange<const std::int16_t> consol;
    ElementRange<const std::int16_t> propLayer;
    ElementRange<const std::int16_t> model;
    ElementRange<double> dSettle;
    ElementRange<double> keptStress;
    ElementRange<double> keptVoid;
    ElementRange<const project::PairTable*> keptTable;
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

/// What one compression pass hands a model: element i's increment goes to c.dSettle(i).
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
        : stress(st.ElemStress.Elements(n)),
          settle(st.ElemSettle.Elements(n)),
          yield(st.ElemYield.Elements(n)),
          state(st.ElemState.Elements(n)),
          thick(st.ElemThick.Elements(n)),
          e0(st.ElemE0.Elements(n)),
          cr(st.ElemCr.Elements(n)),
          cs(st.ElemCs.Elements(n)),
          cc(st.ElemCc.Elements(n)),
          initYield(st.ElemInitYield.Elements(n)),
          initStress(st.ElemInitStress.Elements(n)),
          strain0(st.ElemStrain0.Elements(n)) {}
    ElementRange<double> stress;
    ElementRange<double> settle;
    ElementRange<double> yield;
    ElementRange<std::int16_t> state;
    ElementRange<const double> thick;
    ElementRange<const double> e0;
    ElementRange<const double> cr;
    ElementRange<const double> cs;
    ElementRange<const double> cc;
    ElementRange<const double> initYield;
    ElementRange<const double> initStress;
    ElementRange<const double> strain0;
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

/// The permeability of a consolidating element i from the reference permeability of its
/// layer's FlowType (1: K0; otherwise the mv of the normally consolidated line at the initial
/// yield stress, times cv and gw), followed along the void ratio ek by LambdaK.
inline double VoidRatioPermeability(const MvPass& p, int i, const project::ModelRecord& layer,
                                    double ek) {
    const MvColumn& c = p.c;
    double kr = 0;
    if (layer.FlowType == 1) {
        kr = layer.K0;
    } else {
        kr = kLog10E * c.cc(i) / (1 + c.e0(i)) / c.initYield(i) * c.cv(i) * p.gw;
    }
    if (layer.LambdaK == 0) return kr;
    return kr * Exp((ek - c.e0(i)) / layer.LambdaK);
}

/// What a layer's input check derives for the calculation beside the values the layer gives.
struct DerivedParameters {
    bool HasCvs = false;  ///< a Cvs derived for a layer that gives none
    float Cvs = 0;
};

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
    /// Every parameter of the layer its model cannot calculate with goes to checks, in the
    /// order of the checks (the first is what a calculation stops with); what the check
    /// derives goes to derived.
    static void CheckLayer(const project::ModelRecord& /*layer*/, LayerChecks& /*checks*/,
                           DerivedParameters& /*derived*/) {}
    /// The values the model calculates with that are almost certainly not meant, as warnings.
    static void WarnLayer(const project::ModelRecord& /*layer*/, LayerChecks& /*warnings*/) {}

    // ---- mv and permeability at the present stress ----
    /// mv of element i at its present state; er is the void ratio its strains count from.
    static double Compressibility(const MvPass& p, int i, const project::ModelRecord& /*layer*/,
                                  double /*er*/) {
        return p.c.mv(i);
    }
    /// Permeability of consolidating element i from the mv just computed.
    static double Permeability(const MvPass& p, int i, const project::ModelRecord& layer,
                               double mv) {
        const MvColumn& c = p.c;
        if (layer.FlowType == 0) {
            const double cvc = c.cv(i);
            double k = cvc * mv * p.gw;
            if (UsesOverconsolidatedCv(layer) && c.stress(i) < c.yield(i)) k = c.cvs(i) * k / cvc;
            return k;
        }
        return VoidRatioPermeability(p, i, layer, c.voidRatio(i));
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
    /// Writes the compression of consolidating element i in this step to p.c.dSettle(i); the
    /// default leaves the entry as it was.
    static void Increment(const IncrementPass& /*p*/, int /*i*/, const StepIncrement& /*x*/,
                          const project::ModelRecord& /*layer*/) {}
    /// After the step's stresses and states are updated: what the model changes of element i.
    static void AfterStep(const StressColumn& /*c*/, int /*i*/) {}

    // ---- factors ----
    /// Scales the layer's compressibility by f (f is not 1).
    static void ScaleCompressibility(project::ModelRecord& /*layer*/, double /*f*/) {}
    /// Scales the layer's consolidation yield stress by f (f is not 1).
    static void ScaleYield(project::ModelRecord& /*layer*/, double /*f*/) {}
};

/// A compression model: a type with its number, the lines of its block in a project file (no
/// default: a model that gave none would lose its parameters when a project is written) and its
/// names (no default: a report would show its layers by number only), that derives from
/// ModelDefaults of itself.
template <class Model>
concept CompressionModelRules = std::derived_from<Model, ModelDefaults<Model>> && requires {
    { Model::kModel } -> std::convertible_to<CompressionModel>;
    { Model::kFileLines } -> std::convertible_to<project::ParameterLines>;
    { Model::kNames } -> std::convertible_to<ModelNames>;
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
