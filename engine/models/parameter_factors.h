// engine/models/parameter_factors.h - a layer's soil parameters scaled by factors, with one
// meaning per compression model: the only way the back-analysis of settlement-plate readings
// and the probabilistic goal seek vary a project.
#pragma once

#include "project/project.h"

namespace bermwise::engine {

/// Factors on one layer's parameters; 1 leaves a parameter as it is. A factor of exactly 1
/// changes nothing, bit for bit (the scaled fields are rounded to their stored widths, and
/// x * 1 is x).
struct ParameterFactors {
    /// On the compressibility, so that the final settlement of a layer that compresses along
    /// one line scales with it: mv (constant-mv model); every mv of the p - mv table and the
    /// over-consolidated mv Cr (mv-table model); Cc, Cs and the recompression index Cr (Cc and
    /// Cc' models); the void-ratio drops of the p - e table from its first pair and its
    /// recompression index Cr (e-log p table model). The coefficients of consolidation stay, so
    /// a permeability taken from cv (FlowType 0) scales with mv and the time to consolidate is
    /// unchanged. The drainage-layer model has no compressibility.
    double compressibility = 1;
    /// On the permeability: every coefficient of consolidation the layer holds (Cv, Cvc, Cvs)
    /// and the permeability K0, whichever the layer's FlowType reads, so that k scales with it
    /// for every kind; the drains' radial flow follows the element permeability.
    double permeability = 1;
    /// On the consolidation yield stress where a model has one (Cc and Cc' models): Pc as the
    /// layer gives it, so the yield stress itself (PcMode 0), its margin over the overburden
    /// (PcMode 1) or the over-consolidation ratio (PcMode 2).
    double yield = 1;

    [[nodiscard]] bool IsIdentity() const noexcept {
        return compressibility == 1 && permeability == 1 && yield == 1;
    }
};

/// Applies the factors to one layer, by its ModelType. A ModelType outside 0..5 has no
/// compressibility or yield to scale; its permeability fields are scaled like any other.
/// Factors are not checked: the caller keeps them finite and positive.
void ApplyParameterFactors(project::ModelRecord& layer, const ParameterFactors& factors);

}  // namespace bermwise::engine
