// engine/models/drainage_layer/drainage_layer.h - the drainage layer (model 0): it drains
// freely and compresses at once with its mv, which no stress changes; nothing to check or scale.
#pragma once

#include "engine/models/model_rules.h"

namespace bermwise::engine {

struct DrainageLayerModel : ModelDefaults<DrainageLayerModel> {
    static constexpr CompressionModel kModel = CompressionModel::DrainageLayer;
    static constexpr ModelNames kNames = {.japanese = "排水層 (mv)",
                                          .english = "drainage layer (mv)"};
    /// The lines its block of a project file holds after mdl.
    static constexpr project::ParameterLines kFileLines = {ParameterLine::Hd, ParameterLine::Mv};

    /// Its strains are not counted from a void ratio of its own: the nominal one.
    static double InitialVoidRatio(const EngineState& /*st*/, int /*i*/,
                                   const project::ProjectData& /*project*/) {
        return 2.0;
    }

    /// Its mv is not checked (any value calculates), but a layer that swells under a fill or
    /// does not compress at all is seldom what was meant.
    static void WarnLayer(const project::ModelRecord& layer, LayerChecks& warnings) {
        const double mv = Widened(layer.Mv);
        if (mv < 0) warnings.Warn("mv", ValueText(mv), "負の値では荷重で膨張します");
        if (mv == 0) warnings.Warn("mv", ValueText(mv), "この層は沈下しません");
    }
};

}  // namespace bermwise::engine
