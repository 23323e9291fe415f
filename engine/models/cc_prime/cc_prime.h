// engine/models/cc_prime/cc_prime.h - the Cc' model (model 4): log(1 + e) - log p with the
// indices Cc above and Cs below the yield stress; the layer's e0 field holds 1 + e0. Every
// strain starts from the element's present void ratio.
#pragma once

#include "engine/models/cc_family.h"

namespace bermwise::engine {

struct CcPrimeModel : CcFamily<CcPrimeModel> {
    static constexpr CompressionModel kModel = CompressionModel::CcPrime;
    static constexpr ModelNames kNames = {.japanese = "Cc' 法", .english = "Cc'", .ccLine = "Cc'"};
    /// Its creep forms follow log(1 + e) - log p.
    static constexpr StrainLines kStrainLines = StrainLines::Bilog;

    static void SetMaterial(EngineState& st, int i, const project::ModelRecord& layer,
                            std::int16_t& pcMode, double& pcInput) {
        CcFamily::SetMaterial(st, i, layer, pcMode, pcInput);
        st.ElemE0(i) = static_cast<double>(layer.E0) - 1;
    }

    /// The derivative of the bilogarithmic law always starts from the present void ratio,
    /// whatever Ech says.
    static double Compressibility(const MvPass& p, int i, const project::ModelRecord& /*layer*/,
                                  double /*er*/) {
        const std::int16_t state = p.c.state(i);
        double index = 0;
        if (project::IsOverConsolidated(state)) {
            index = p.c.cs(i);
        } else if (project::StateOf(state) == ElementState::NormallyConsolidated) {
            index = p.c.cc(i);
        } else {
            return p.c.mv(i);
        }
        const double sigma = p.c.stress(i);
        double strain = 0;
        BilogStrain(p.st, sigma - kHalfStressStep, sigma + kHalfStressStep, index, i, strain);
        return std::fabs(strain) / kStressStep;
    }

    static double IncrementWithoutCreep(const IncrementPass& p, int i, const StepIncrement& x,
                                        const project::ModelRecord& /*layer*/) {
        const EngineState& st = p.st;
        const double cc = st.ElemCc(i);
        const double cs = st.ElemCs(i);
        double strain = 0;
        double second = 0;
        if (x.dSigma > 0 && x.p1 >= x.pc) {
            BilogStrain(st, x.p1, x.p2, cc, i, strain);
            return strain * x.h0;
        }
        if (x.dSigma > 0 && x.pc <= x.p2) {
            BilogStrain(st, x.p1, x.pc, cs, i, strain);
            BilogStrain(st, x.pc, x.p2, cc, i, second);
            return (strain + second) * x.h0;
        }
        if (x.dSigma > 0) {
            BilogStrain(st, x.p1, x.p2, cs, i, strain);
            return strain * x.h0;
        }
        const double q = x.p2 >= kSmallestStress ? x.p2 : kSmallestStress;
        BilogStrain(st, x.p1, q, cs, i, strain);
        return strain * x.h0;
    }
};

}  // namespace bermwise::engine
