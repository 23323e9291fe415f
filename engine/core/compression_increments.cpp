// engine/core/compression_increments.cpp - the compression of every element in one time step, by
// its compression model.
#include <cmath>
#include <cstdint>

#include "engine/core/compression.h"
#include "engine/core/elementary.h"
#include "engine/core/floors.h"
#include "engine/core/pair_tables.h"
#include "engine/models/cc_prime/cc_prime.h"
#include "engine/models/constant_mv/constant_mv.h"
#include "engine/models/model_rules.h"
#include "engine/models/mv_table/mv_table.h"
#include "engine/models/pe_table/pe_table.h"

namespace bermwise::engine {
namespace {

// Cc model without creep: e - log p with Cc above the yield stress, Cs (or the recompression
// index cr) below it.
double CcIncrement(const CompressionColumn& c, int k, const StepIncrement& x,
                   const project::ModelRecord& layer) {
    if (x.dSigma == 0) return 0;
    const double e0 = c.e0[k];
    const double lambda = kLog10E * c.cc[k] / (1 + e0);
    const double kappa = kLog10E * c.cs[k] / (1 + e0);
    const double p1 = x.p1;
    const double p2 = x.p2;
    const double pc = x.pc;

    if (layer.Subm > 0 && layer.CalcType == 2) {
        // Subloading surface: an over-consolidated element compresses more than along Cs, by a
        // term that fades as Subm grows.
        const double r = p1 / pc;
        const double mu = kLog10E * (c.cc[k] - c.cs[k]) / (1 + e0) / layer.Subm;
        if (x.dSigma > 0) {
            if (pc <= p1) return lambda * Log(p2 / p1) * x.h0;
            if (p2 < pc) return (mu * r * x.dSigma / pc + kappa * Log(p2 / p1)) * x.h0;
            return (lambda * Log(p2 / pc) + kappa * Log(pc / p1) + mu * r * (pc - p1) / pc) * x.h0;
        }
        return kappa * Log(FlooredStress(p2) / p1) * x.h0;
    }

    if (layer.CalcType == 1) {
        // Recompression limit: below the limiting over-consolidation ratio L the element
        // follows cr, split at ps and at pc.
        const double rho = kLog10E * c.cr[k] / (1 + e0);
        const double limit = c.limOcr[k];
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
            // Only a limit below 1 gets here: the element stays on cr up to pc and follows Cc
            // beyond it, as row 2 does for Cs.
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

}  // namespace

void ComputeCompressionIncrements(EngineState& st, const ElemTable<double>& ElemLoadPore,
                                  ElemTable<double>& ElemDSettle,
                                  const project::ProjectData& project) {
    TableVoidRatios none;
    ComputeCompressionIncrements(st, ElemLoadPore, ElemDSettle, project, none);
}

void ComputeCompressionIncrements(EngineState& st, const ElemTable<double>& ElemLoadPore,
                                  ElemTable<double>& ElemDSettle,
                                  const project::ProjectData& project, TableVoidRatios& voids) {
    const int n = st.ElemCount;
    if (n <= 0) return;  // no element: nothing to check or compute
    const CompressionColumn c(st, ElemLoadPore, ElemDSettle, voids, n);
    SegmentLogMemo memo;
    const IncrementPass pass{st, c, project, memo, ElemDSettle};
    for (int k = 0; k < n; ++k) {  // element k + 1
        const int i = k + 1;
        StepIncrement x{};
        x.dSigma = c.loadPore[k] - c.pore[k];
        x.p1 = c.stress[k];
        x.p2 = x.p1 + x.dSigma;
        x.pc = c.yield[k];
        x.h0 = c.thick[k];

        if (c.consol[k] != 1) {
            // A drainage-layer element compresses at once with its layer's mv; the boundary
            // elements have no thickness and give 0.
            c.dSettle[k] = x.h0 * c.mv[k] * x.dSigma;
            continue;
        }
        const project::ModelRecord& layer = project.Layers.Models(c.propLayer[k]);
        switch (c.model[k]) {
            case 1:
                ConstantMvModel::Increment(pass, k, x, layer);
                break;
            case 2:
                MvTableModel::Increment(pass, k, x, layer);
                break;
            case 4:
                CcPrimeModel::Increment(pass, k, x, layer);
                break;
            case 3:
                // The Cc model may creep: SecondaryMode 1 is the closed form, any other
                // non-zero value the rate form.
                if (layer.SecondaryMode == 0) {
                    c.dSettle[k] = CcIncrement(c, k, x, layer);
                } else if (layer.SecondaryMode == 1) {
                    ClosedFormCompression(st, i, x.dSigma, ElemDSettle, project);
                } else {
                    RateFormCompression(st, i, x.dSigma, ElemDSettle, project);
                }
                break;
            case 5:
                PeTableModel::Increment(pass, k, x, layer);
                break;
            default:
                // No rule for this model number: the entry keeps what it had.
                break;
        }
    }
}

}  // namespace bermwise::engine
