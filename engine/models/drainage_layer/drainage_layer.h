// engine/models/drainage_layer/drainage_layer.h - the drainage layer (model 0): it drains
// freely and compresses at once with its mv, which no stress changes; nothing to check or scale.
#pragma once

#include "engine/models/model_rules.h"

namespace bermwise::engine {

struct DrainageLayerModel : ModelDefaults<DrainageLayerModel> {
    static constexpr CompressionModel kModel = CompressionModel::DrainageLayer;
    /// The lines its block of a project file holds after mdl.
    static constexpr project::ParameterLines kFileLines = {ParameterLine::Hd, ParameterLine::Mv};

    /// Its strains are not counted from a void ratio of its own: the nominal one.
    static double InitialVoidRatio(const EngineState& /*st*/, int /*i*/,
                                   const project::ProjectData& /*project*/) {
        return 2.0;
    }
};

}  // namespace bermwise::engine
