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

    static std::int16_t CheckLayer(const project::ModelRecord& layer, DerivedParameters& derived) {
        std::int16_t code = 0;
        // Cvc matters only when the permeability comes from it (FlowType 0); otherwise its
        // failure is overwritten by the checks that follow.
        if ((code = CheckValue(Widened(layer.Cvc), "CVC", false)) != 0 && layer.FlowType == 0)
            return code;
        // Without a Cs the derivation has no value; the Cs check below reports it.
        if (DerivesCvs(layer)) {
            derived.HasCvs = true;
            derived.Cvs = DerivedCvs(layer);
        }
        if ((code = CheckValue(Widened(layer.Cc), "CC", false)) != 0) return code;
        if ((code = CheckValue(Widened(layer.Cs), "CS", false)) != 0) return code;
        if ((code = CheckValue(Widened(layer.E0), "E0", true)) != 0) return code;
        if (layer.SecondaryMode == 1) {
            if ((code = CheckValue(Widened(layer.Alpha), "ALP", false)) != 0) return code;
            if ((code = CheckValue(Widened(layer.V0), "V0", false)) != 0) return code;
        }
        if (layer.CrMode == 1 && (code = CheckValue(Widened(layer.Cr), "CR", false)) != 0)
            return code;
        if (layer.FlowType == 1 && (code = CheckValue(layer.K0, "K0", false)) != 0) return code;
        return 0;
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
