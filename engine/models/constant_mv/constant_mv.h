// engine/models/constant_mv/constant_mv.h - the constant-mv model (model 1): one mv and one
// coefficient of consolidation Cv, whatever the stress.
#pragma once

#include "engine/models/model_rules.h"
#include "engine/models/parameter_checks.h"

namespace bermwise::engine {

struct ConstantMvModel : ModelDefaults<ConstantMvModel> {
    static constexpr CompressionModel kModel = CompressionModel::ConstantMv;
    static constexpr ModelNames kNames = {.japanese = "mv 一定", .english = "constant mv"};
    /// The lines its block of a project file holds after mdl.
    static constexpr project::ParameterLines kFileLines = {ParameterLine::Mv, ParameterLine::Cv,
                                                           ParameterLine::Drain};

    static void SetMaterial(EngineState& st, int i, const project::ModelRecord& layer,
                            std::int16_t& /*pcMode*/, double& /*pcInput*/) {
        st.ElemMv(i) = layer.Mv;
        st.ElemCv(i) = layer.Cv;
    }
    /// Its strains are not counted from a void ratio of its own: the nominal one.
    static double InitialVoidRatio(const EngineState& /*st*/, int /*i*/,
                                   const project::ProjectData& /*project*/) {
        return 2.0;
    }

    static void CheckLayer(const project::ModelRecord& layer, LayerChecks& checks,
                           DerivedParameters& /*derived*/) {
        checks.Value(Widened(layer.Mv), "MV", false, "mv");
        checks.Value(Widened(layer.Cv), "CV", false, "cv");
    }

    static void Increment(const IncrementPass& p, int i, const StepIncrement& x,
                          const project::ModelRecord& /*layer*/) {
        p.c.dSettle(i) = x.h0 * p.c.mv(i) * x.dSigma;
    }

    static void ScaleCompressibility(project::ModelRecord& layer, double f) {
        ScaleParameter(layer.Mv, f);
    }
};

}  // namespace bermwise::engine
