// engine/io/input_checks.cpp - the messages of the error codes and the input checks run before
// every calculation.
#include <string>

#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "engine/models/registry.h"

namespace bermwise::engine {
namespace {

// The element limit's message names the size of the element tables.
static_assert(kElementLimit == 1000);

// The checks of one layer, in their order; 0 when it passes.
std::int16_t CheckLayer(const project::ModelRecord& layer, float waterUnitWeight, bool selfWeight,
                        DerivedParameters& derived) {
    if (!selfWeight && layer.UnitWeight < waterUnitWeight) return Code(ErrorCode::UnitWeight);
    std::int16_t code = 0;
    if (layer.Drains != 0) {
        if ((code = CheckValue(Widened(layer.DrainPitch), "D", false)) != 0) return code;
        if ((code = CheckValue(Widened(layer.DrainRadius), "DW", false)) != 0) return code;
    }
    return WithModel(layer.ModelType,
                     [&](auto model) { return decltype(model)::CheckLayer(layer, derived); });
}

}  // namespace

std::string ErrorMessage(int code) { return std::string(MessageOf(code)); }

std::string ErrorMessage(const EngineState& st) {
    if (st.EngineError == Code(ErrorCode::ResultFile) && st.ResultFileCut)
        return kResultFileCutMessage;
    return ErrorMessage(st.EngineError);
}

std::int16_t CheckLayerElevations(const project::ProjectData& project) {
    const project::LayerSection& layers = project.Layers;
    if (layers.ModelCount <= 0) return Code(ErrorCode::NoLayers);
    std::int16_t code = 0;
    for (int i = 1; i <= layers.ModelCount - 1; ++i) {
        if (!(layers.Models(i).TopElevation > layers.Models(i + 1).TopElevation))
            code = Code(ErrorCode::LayerElevation);
    }
    if (!(layers.Models(layers.ModelCount).TopElevation > layers.BottomElevation))
        code = Code(ErrorCode::BottomElevation);
    return code;
}

void CheckInput(EngineState& st, const project::ProjectData& project, const SelfWeightDefs& defs) {
    st.DerivedCvsOfLayers.clear();
    if (!(project.Property.WaterUnitWeight > 0)) {
        st.EngineError = Code(ErrorCode::WaterUnitWeight);
        return;
    }
    if (const std::int16_t code = CheckLayerElevations(project); code != 0) {
        st.EngineError = code;
        return;
    }
    const bool selfWeight = defs.CalcSelfWeight != 0;
    for (int i = 1; i <= project.Layers.ModelCount; ++i) {
        DerivedParameters derived;
        const std::int16_t code = CheckLayer(project.Layers.Models(i),
                                             project.Property.WaterUnitWeight, selfWeight, derived);
        // What the check derived stands even when a later check of the layer fails.
        if (derived.HasCvs) st.DerivedCvsOfLayers.push_back({i, derived.Cvs});
        if (code != 0) {
            st.EngineError = code;
            return;
        }
    }
    // A stage of negative length would run time backwards: every later step would consolidate
    // over a negative interval. A stage of no length is a load applied at once, and stays.
    for (int j = 1; j <= project.Process.StageCount; ++j) {
        if (project.Process.Stages(j).Days < 0) {
            st.EngineError = Code(ErrorCode::StageDays);
            return;
        }
    }
    for (int j = 2; j <= defs.DepositCount; ++j) {
        if (!(defs.Deposits(j - 1).DueTime < defs.Deposits(j).DueTime))
            st.EngineError = Code(ErrorCode::DepositionOrder);
    }
}

}  // namespace bermwise::engine
