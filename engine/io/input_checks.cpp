// engine/io/input_checks.cpp - the message table and the input checks run before every
// calculation.
#include <string>

#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "engine/models/cc_prime/cc_prime.h"
#include "engine/models/constant_mv/constant_mv.h"
#include "engine/models/mv_table/mv_table.h"
#include "engine/models/pe_table/pe_table.h"

namespace bermwise::engine {
namespace {

// The element limit's message names the size of the element tables.
static_assert(kElementLimit == 1000);

// The checks of one layer, in their order; 0 when it passes.
std::int16_t CheckLayer(project::ModelRecord& layer, float waterUnitWeight, bool selfWeight) {
    if (!selfWeight && layer.UnitWeight < waterUnitWeight) return Code(ErrorCode::UnitWeight);
    std::int16_t code = 0;
    if (layer.Drains != 0) {
        if ((code = CheckValue(Widened(layer.DrainPitch), "D", false)) != 0) return code;
        if ((code = CheckValue(Widened(layer.DrainRadius), "DW", false)) != 0) return code;
    }
    switch (layer.ModelType) {
        case 1:
            return ConstantMvModel::CheckLayer(layer);
        case 2:
            return MvTableModel::CheckLayer(layer);
        case 4:
            return CcPrimeModel::CheckLayer(layer);
        case 3:
            // Cvc matters only when the permeability comes from it (FlowType 0); otherwise its
            // failure is overwritten by the checks that follow.
            if ((code = CheckValue(Widened(layer.Cvc), "CVC", false)) != 0 && layer.FlowType == 0)
                return code;
            // Without a Cs the derivation has no value; the Cs check below reports it.
            if (layer.Cvs <= 0 && layer.Cs != 0)
                layer.Cvs =
                    static_cast<float>(Widened(layer.Cc) / Widened(layer.Cs) * Widened(layer.Cvc));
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
        case 5:
            return PeTableModel::CheckLayer(layer);
        default:
            return 0;
    }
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

void CheckInput(EngineState& st, project::ProjectData& project, const SelfWeightDefs& defs) {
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
        const std::int16_t code =
            CheckLayer(project.Layers.Models(i), project.Property.WaterUnitWeight, selfWeight);
        if (code != 0) {
            st.EngineError = code;
            return;
        }
    }
    for (int j = 2; j <= defs.DepositCount; ++j) {
        if (!(defs.Deposits(j - 1).DueTime < defs.Deposits(j).DueTime))
            st.EngineError = Code(ErrorCode::DepositionOrder);
    }
}

}  // namespace bermwise::engine
