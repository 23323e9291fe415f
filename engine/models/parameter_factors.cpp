// engine/models/parameter_factors.cpp - what a factor on a layer's compressibility,
// permeability or yield stress means for each compression model.
#include "engine/models/parameter_factors.h"

#include "engine/models/cc_prime/cc_prime.h"
#include "engine/models/constant_mv/constant_mv.h"
#include "engine/models/mv_table/mv_table.h"
#include "engine/models/pe_table/pe_table.h"

namespace bermwise::engine {
namespace {

// The host keeps these parameters as 32-bit floats: the product is rounded back to that width,
// so a scaled project is written and read back as the value it calculated with.
void Scale(float& value, double factor) {
    if (factor != 1) value = static_cast<float>(static_cast<double>(value) * factor);
}

void Scale(double& value, double factor) {
    if (factor != 1) value *= factor;
}

void ScaleCompressibility(project::ModelRecord& layer, double f) {
    switch (layer.ModelType) {
        case 1:
            ConstantMvModel::ScaleCompressibility(layer, f);
            return;
        case 2:
            MvTableModel::ScaleCompressibility(layer, f);
            return;
        case 4:
            CcPrimeModel::ScaleCompressibility(layer, f);
            return;
        case 3:  // e - log p with Cc, Cs and the recompression index
            Scale(layer.Cc, f);
            Scale(layer.Cs, f);
            Scale(layer.Cr, f);
            return;
        case 5:
            PeTableModel::ScaleCompressibility(layer, f);
            return;
        default:  // the drainage layer does not compress
            return;
    }
}

void ScalePermeability(project::ModelRecord& layer, double f) {
    Scale(layer.Cv, f);
    Scale(layer.Cvc, f);
    Scale(layer.Cvs, f);
    Scale(layer.K0, f);
}

void ScaleYield(project::ModelRecord& layer, double f) {
    if (layer.ModelType == 3) Scale(layer.Pc, f);
    if (project::ModelOf(layer.ModelType) == CcPrimeModel::kModel)
        CcPrimeModel::ScaleYield(layer, f);
}

}  // namespace

void ApplyParameterFactors(project::ModelRecord& layer, const ParameterFactors& factors) {
    ScaleCompressibility(layer, factors.compressibility);
    ScalePermeability(layer, factors.permeability);
    ScaleYield(layer, factors.yield);
}

}  // namespace bermwise::engine
