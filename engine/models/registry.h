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
    /// Its block keeps the drain lines every consolidating layer has.
    static constexpr project::ParameterLines kFileLines = {ParameterLine::Drain};
    /// Shown by its number alone.
    static constexpr ModelNames kNames = {};
};

/// visit called with a value of Model, which must hold to the rules of a model.
template <CompressionModelRules Model, class Visit>
decltype(auto) Visited(Visit&& visit) {
    return visit(Model{});
}

/// Calls visit with a value of the model type of a model number, and returns what it returns.
/// The switch is compiled where it is used, so that a loop over the elements calls the
/// model's rules inline (no call through a pointer per element).
template <class Visit>
decltype(auto) WithModel(std::int32_t number, Visit&& visit) {
    // On the number, so that a model the file format has no name for yet is one more case.
    switch (number) {
        case project::NumberOf(DrainageLayerModel::kModel):
            return Visited<DrainageLayerModel>(visit);
        case project::NumberOf(ConstantMvModel::kModel):
            return Visited<ConstantMvModel>(visit);
        case project::NumberOf(MvTableModel::kModel):
            return Visited<MvTableModel>(visit);
        case project::NumberOf(CcModel::kModel):
            return Visited<CcModel>(visit);
        case project::NumberOf(CcPrimeModel::kModel):
            return Visited<CcPrimeModel>(visit);
        case project::NumberOf(PeTableModel::kModel):
            return Visited<PeTableModel>(visit);
        default:
            return Visited<NoModel>(visit);
    }
}

}  // namespace bermwise::engine
