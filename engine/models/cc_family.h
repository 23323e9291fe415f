// engine/models/cc_family.h - what the Cc and Cc' models share: a consolidation yield stress
// from PcMode, the indices Cc and Cs, the over-consolidated coefficient Cvs below the yield
// stress, the check of their parameters, the time-dependent forms (SecondaryMode) and the
// scaling of Cc, Cs, Cr and Pc.
#pragma once

#include "engine/models/model_rules.h"
#include "engine/models/parameter_checks.h"

namespace bermwise::engine {

template <class Model>
struct CcFamily : ModelDefaults<Model> {
    static constexpr OverconsolidatedCv kOverconsolidatedCv = OverconsolidatedCv::Always;
    /// The lines their block of a project file holds after mdl.
    static constexpr project::ParameterLines kFileLines = {
        ParameterLine::Hd,       ParameterLine::E0,        ParameterLine::Cc,
        ParameterLine::Cs,       ParameterLine::Cvc,       ParameterLine::Cvs,
        ParameterLine::PcMode,   ParameterLine::Pc,        ParameterLine::CrMode,
        ParameterLine::Cr,       ParameterLine::Secondary, ParameterLine::Alpha,
        ParameterLine::V0,       ParameterLine::LimitOcr,  ParameterLine::Csepsi,
        ParameterLine::FlowType, ParameterLine::K0,        ParameterLine::LambdaK,
        ParameterLine::Subm,     ParameterLine::CalcType,  ParameterLine::Drain};

    /// The yield stress input and the indices; the model sets its void ratio after this.
    static void SetMaterial(EngineState& st, int i, const project::ModelRecord& layer,
                            std::int16_t& pcMode, double& pcInput) {
        pcMode = layer.PcMode;
        if (layer.PcMode >= 0 && layer.PcMode <= 2) pcInput = layer.Pc;
        st.ElemCc(i) = layer.Cc;
        st.ElemCs(i) = layer.Cs;
        if (DerivesCvs(layer)) st.ElemCvs(i) = DerivedCvs(layer);
    }
    static double InitialYield(const EngineState& st, int i, std::int16_t pcMode, double pcInput) {
        return YieldFromPcMode(st.ElemStress(i), pcMode, pcInput);
    }

    /// Cvs for a layer that gives none (Cvs 0 or less): Cc / Cs times Cvc, as the host keeps it,
    /// a 32-bit float. Without a Cs there is none.
    static bool DerivesCvs(const project::ModelRecord& layer) {
        return layer.Cvs <= 0 && layer.Cs != 0;
    }
    static float DerivedCvs(const project::ModelRecord& layer) {
        return static_cast<float>(Widened(layer.Cc) / Widened(layer.Cs) * Widened(layer.Cvc));
    }

    static void CheckLayer(const project::ModelRecord& layer, LayerChecks& checks,
                           DerivedParameters& derived) {
        // Cvc matters only when the permeability comes from it (FlowType 0).
        if (layer.FlowType == 0) checks.Value(Widened(layer.Cvc), "CVC", false, "cvc");
        // Without a Cs the derivation has no value; the Cs check below reports it. A layer
        // already refused is not calculated, and derives nothing.
        if (checks.Passed() && DerivesCvs(layer)) {
            derived.HasCvs = true;
            derived.Cvs = DerivedCvs(layer);
        }
        checks.Value(Widened(layer.Cc), "CC", false, "cc");
        checks.Value(Widened(layer.Cs), "CS", false, "cs");
        checks.Value(Widened(layer.E0), "E0", true, "e0");
        if (layer.SecondaryMode == 1) {
            checks.Value(Widened(layer.Alpha), "ALP", false, "alp");
            checks.Value(Widened(layer.V0), "V0", false, "v0");
        }
        if (layer.CrMode == 1) checks.Value(Widened(layer.Cr), "CR", false, "cr");
        if (layer.FlowType == 1) checks.Value(layer.K0, "K0", false, "k0");
    }

    /// A void ratio of 0 counts every strain from no pores at all, and a swelling index above
    /// the compression index makes unloading stiffer than loading backwards.
    static void WarnLayer(const project::ModelRecord& layer, LayerChecks& warnings) {
        if (Widened(layer.E0) == 0)
            warnings.Warn("e0", ValueText(Widened(layer.E0)), "間隙のない土として計算されます");
        if (layer.Cs > layer.Cc) {
            warnings.Warn("cs", ValueText(Widened(layer.Cs)),
                          "cc = " + ValueText(Widened(layer.Cc)) + " より大きい膨潤指数です");
        }
    }

    /// The increment of the step: the model's own without creep (SecondaryMode 0), the closed
    /// form (1) or the rate form (any other value).
    static void Increment(const IncrementPass& p, int i, const StepIncrement& x,
                          const project::ModelRecord& layer) {
        if (layer.SecondaryMode == 0) {
            p.c.dSettle(i) = Model::IncrementWithoutCreep(p, i, x, layer);
        } else if (layer.SecondaryMode == 1) {
            ClosedFormCompression(p.st, i, x.dSigma, p.ElemDSettle, p.project, Model::kStrainLines);
        } else {
            RateFormCompression(p.st, i, x.dSigma, p.ElemDSettle, p.project, Model::kStrainLines);
        }
    }

    /// Cc, Cs and the recompression index Cr, so that the final settlement of a layer that
    /// compresses along one line scales with the factor.
    static void ScaleCompressibility(project::ModelRecord& layer, double f) {
        ScaleParameter(layer.Cc, f);
        ScaleParameter(layer.Cs, f);
        ScaleParameter(layer.Cr, f);
    }
    /// Pc as the layer gives it: the yield stress itself, its margin or the ratio.
    static void ScaleYield(project::ModelRecord& layer, double f) { ScaleParameter(layer.Pc, f); }
};

}  // namespace bermwise::engine
