// engine/models/parameter_factors.cpp - a layer's parameters scaled by factors: each model
// says what its compressibility and yield stress are; the permeability is the same for all.
#include "engine/models/parameter_factors.h"

#include "engine/models/registry.h"

namespace bermwise::engine {
namespace {

// Every coefficient of consolidation and the permeability K0, whichever the FlowType reads.
void ScalePermeability(project::ModelRecord& layer, double f) {
    ScaleParameter(layer.Cv, f);
    ScaleParameter(layer.Cvc, f);
    ScaleParameter(layer.Cvs, f);
    ScaleParameter(layer.K0, f);
}

}  // namespace

void ApplyParameterFactors(project::ModelRecord& layer, const ParameterFactors& factors) {
    WithModel(layer.ModelType, [&](auto model) {
        using Model = decltype(model);
        if (factors.compressibility != 1)
            Model::ScaleCompressibility(layer, factors.compressibility);
        ScalePermeability(layer, factors.permeability);
        if (factors.yield != 1) Model::ScaleYield(layer, factors.yield);
    });
}

}  // namespace bermwise::engine
