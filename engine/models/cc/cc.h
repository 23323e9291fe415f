// engine/models/cc/cc.h - the Cc model (model 3): e - log p with the index Cc above the yield
// stress and Cs below it; CalcType 1 adds a recompression index Cr below a limiting
// over-consolidation ratio, CalcType 2 with Subm a subloading surface. An over-consolidated
// element that has strained beyond its elastic range hardens.
#pragma once

#include "engine/models/cc_family.h"

namespace bermwise::engine {

struct CcModel : CcFamily<CcModel> {
    static constexpr CompressionModel kModel = CompressionModel::Cc;
    static constexpr ModelNames kNames = {.japanese = "Cc 法", .english = "Cc"};
    /// Its creep forms follow e - log p.
    static constexpr StrainLines kStrainLines = StrainLines::SemiLog;

    static void SetMaterial(EngineState& st, int i, const project::ModelRecord& layer,
                            std::int16_t& pcMode, double& pcInput) {
        CcFamily::SetMaterial(st, i, layer, pcMode, pcInput);
        st.ElemE0(i) = layer.E0;
        st.ElemLimOcr(i) = layer.LimitOcr;
        if (layer.CalcType == 1) {
            st.ElemCr(i) = layer.Cr;
        } else {
            st.ElemCr(i) = 0;
            st.ElemLimOcr(i) = 0;
        }
    }
    /// The layer's head Hd, when it gives one, is the element's initial pore pressure.
    static void InitialHead(const EngineState& st, int i, const project::ProjectData& project,
                            double& head) {
        const float hd = project.Layers.Models(st.ElemPropLayer(i)).Hd;
        if (hd != 0) head = hd;
    }
    /// With Csepsi 1 the element starts with the swelling-line strain from its yield stress.
    static double InitialStrain(const EngineState& st, int i, const project::ProjectData& project) {
        if (project.Layers.Models(st.ElemPropLayer(i)).Csepsi != 1) return 0;
        return Log(st.ElemYield(i) / st.ElemStress(i)) * st.ElemCs(i) / (st.ElemE0(i) + 1) *
               kLog10E;
    }

    static double Compressibility(const MvPass& p, int i, const project::ModelRecord& /*layer*/,
                                  double er) {
        const MvColumn& c = p.c;
        const std::int16_t state = c.state(i);
        const double sigma = c.stress(i);
        if (project::IsOverConsolidated(state)) {
            const double cr = c.cr(i);
            const double limit = c.limOcr(i);
            double index = c.cs(i);
            if (project::StateOf(state) == ElementState::Swelling && cr > 0) {
                index = cr;
            } else if (limit >= 1 && c.yield(i) / sigma >= limit) {
                index = cr;
            }
            return kLog10E * index / ((1 + er) * sigma);
        }
        if (project::StateOf(state) == ElementState::NormallyConsolidated)
            return kLog10E * c.cc(i) / ((1 + er) * sigma);
        return c.mv(i);
    }

    /// From cv, Cs / Cr scales the permeability where the element follows Cr instead of Cs;
    /// along the void ratio, the ratio counts from the swelling line's.
    static double Permeability(const MvPass& p, int i, const project::ModelRecord& layer,
                               double mv) {
        const MvColumn& c = p.c;
        const std::int16_t state = c.state(i);
        const double sigma = c.stress(i);
        const double pc = c.yield(i);
        const double cs = c.cs(i);
        const double cr = c.cr(i);
        const double e0 = c.e0(i);
        if (layer.FlowType == 0) {
            const double cvc = c.cv(i);
            const double limit = c.limOcr(i);
            double k = cvc * mv * p.gw;
            if (limit >= 1 && project::StateOf(state) == ElementState::OverConsolidated &&
                pc / sigma >= limit)
                k = k * cs / cr;
            if (sigma < pc) {
                k = c.cvs(i) * k / cvc;
                if (cr > 0 && project::StateOf(state) == ElementState::Swelling) k = k * cs / cr;
            }
            return k;
        }
        const double ek =
            e0 - (1 + e0) * (kLog10E * cs / (1 + e0)) * Log(c.initStress(i) / c.initYield(i)) +
            c.voidRatio(i) - e0;
        return VoidRatioPermeability(p, i, layer, ek);
    }

    /// e - log p with Cc above the yield stress, Cs (or the recompression index cr) below it.
    static double IncrementWithoutCreep(const IncrementPass& p, int i, const StepIncrement& x,
                                        const project::ModelRecord& layer) {
        const CompressionColumn& c = p.c;
        if (x.dSigma == 0) return 0;
        const double e0 = c.e0(i);
        const double lambda = kLog10E * c.cc(i) / (1 + e0);
        const double kappa = kLog10E * c.cs(i) / (1 + e0);
        const double p1 = x.p1;
        const double p2 = x.p2;
        const double pc = x.pc;

        if (layer.Subm > 0 && layer.CalcType == 2) {
            // Subloading surface: an over-consolidated element compresses more than along Cs,
            // by a term that fades as Subm grows.
            const double r = p1 / pc;
            const double mu = kLog10E * (c.cc(i) - c.cs(i)) / (1 + e0) / layer.Subm;
            if (x.dSigma > 0) {
                if (pc <= p1) return lambda * Log(p2 / p1) * x.h0;
                if (p2 < pc) return (mu * r * x.dSigma / pc + kappa * Log(p2 / p1)) * x.h0;
                return (lambda * Log(p2 / pc) + kappa * Log(pc / p1) + mu * r * (pc - p1) / pc) *
                       x.h0;
            }
            return kappa * Log(FlooredStress(p2) / p1) * x.h0;
        }

        if (layer.CalcType == 1) {
            // Recompression limit: below the limiting over-consolidation ratio L the element
            // follows cr, split at ps and at pc.
            const double rho = kLog10E * c.cr(i) / (1 + e0);
            const double limit = c.limOcr(i);
            if (x.dSigma < 0) return rho * Log(FlooredStress(p2) / p1) * x.h0;
            if (pc <= p1) return lambda * Log(p2 / p1) * x.h0;
            const double ocr1 = pc / p1;
            const double ocr2 = pc / p2;
            const double ps = p1 * (1 + ocr1 - limit);
            double strain = 0;
            if (ocr1 <= limit && p2 <= pc) {
                strain = kappa * Log(p2 / p1);
            } else if (ocr1 <= limit) {
                strain = kappa * Log(pc / p1) + lambda * Log(p2 / pc);
            } else if (ocr2 <= limit && p2 <= pc) {
                strain = rho * Log(ps / p1) + kappa * Log(p2 / ps);
            } else if (ocr2 <= limit) {
                strain = rho * Log(ps / p1) + kappa * Log(pc / ps) + lambda * Log(p2 / pc);
            } else if (p2 <= pc) {
                strain = rho * Log(p2 / p1);
            } else {
                // Only a limit below 1 gets here: the element stays on cr up to pc and follows
                // Cc beyond it, as row 2 does for Cs.
                strain = rho * Log(pc / p1) + lambda * Log(p2 / pc);
            }
            return strain * x.h0;
        }

        if (x.dSigma > 0) {
            if (p1 >= pc) return lambda * Log(p2 / p1) * x.h0;
            if (p2 < pc) return kappa * Log(p2 / p1) * x.h0;
            return (kappa * Log(pc / p1) + lambda * Log(p2 / pc)) * x.h0;
        }
        return kappa * Log(FlooredStress(p2) / p1) * x.h0;
    }

    static void AfterStep(const StressColumn& c, int i) {
        if (c.cr(i) >= 0 && project::StateOf(c.state(i)) == ElementState::OverConsolidated) {
            // An over-consolidated element whose total strain lies beyond the elastic strain up
            // to its initial yield stress has hardened: its yield stress moves with it.
            const double e1 = c.e0(i) + 1;
            const double elastic = c.cs(i) / e1 * Log(c.initYield(i) / c.initStress(i)) * kLog10E;
            const double total = c.settle(i) / c.thick(i) + c.strain0(i);
            const double hardened =
                c.initYield(i) * Exp(e1 * (total - elastic) / (c.cc(i) * kLog10E));
            if (hardened > c.yield(i)) c.yield(i) = hardened;
        }
        if (c.stress(i) <= 0)
            c.stress(i) = c.initStress(i) < kSmallestStress ? c.initStress(i) : kSmallestStress;
    }
};

}  // namespace bermwise::engine
