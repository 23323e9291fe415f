// engine/models/registry.h - the one place that maps a model number to its compression model:
// every pass over the elements and every per-layer rule reaches a model through WithModel.
// A new model is a folder of its own and one line here.
#pragma once

#include <cstdint>

#include "engine/models/cc/cc.h"
#include "engine/models/cc_prime/cc_prime.h"
#include "engine/models/constant_mv/constant_mv.h"
#include "engine/models/drainage_layer/drainage_layer.h"
#include "engine/models/model_rules.h"
#include "engine/models/mv_table/mv_table.h"
#include "engine/models/pe_table/pe_table.h"

namespace bermwise::engine {

/// A number no model has: the defaults (no compression of its own, nothing to check or scale).
struct NoModel : ModelDefaults<NoModel> {
    static constexpr CompressionModel kModel = project::ModelOf(-1);
};

/// Calls visit with a value of the model type of a model number, and returns what it returns.
/// The switch is compiled where it is used, so that a loop over the elements calls the
/// model's rules inline (no call through a pointer per element).
template <class Visit>
decltype(auto) WithModel(std::int32_t number, Visit&& visit) {
    // On the number, so that a model the file format has no name for yet is one more case.
    switch (number) {
        case project::NumberOf(DrainageLayerModel::kModel):
            return visit(DrainageLayerModel{});
        case project::NumberOf(ConstantMvModel::kModel):
            return visit(ConstantMvModel{});
        case project::NumberOf(MvTableModel::kModel):
            return visit(MvTableModel{});
        case project::NumberOf(CcModel::kModel):
            return visit(CcModel{});
        case project::NumberOf(CcPrimeModel::kModel):
            return visit(CcPrimeModel{});
        case project::NumberOf(PeTableModel::kModel):
            return visit(PeTableModel{});
        default:
            return visit(NoModel{});
    }
}

static_assert(CompressionModelRules<DrainageLayerModel> && CompressionModelRules<ConstantMvModel> &&
              CompressionModelRules<MvTableModel> && CompressionModelRules<CcModel> &&
              CompressionModelRules<CcPrimeModel> && CompressionModelRules<PeTableModel> &&
              CompressionModelRules<NoModel>);

}  // namespace bermwise::engine
