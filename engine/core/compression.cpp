// engine/core/compression.cpp - compressibility and permeability of the elements, and the table and
// bilogarithmic functions the compression rules share.
#include "engine/core/compression.h"

#include <cmath>

#include "engine/core/elementary.h"
#include "engine/core/pair_tables.h"

namespace bermwise::engine {
namespace {

// Half of the numerical stress step of the derivatives: mv is taken over sigma' +- 0.00005.
constexpr double kHalfStressStep = 0.00005;
constexpr double kStressStep = 0.0001;
// Stresses entering a table's logarithm are floored here.
constexpr double kSmallestStress = 0.0001;

const project::ModelRecord& LayerOf(const EngineState& st, int i,
                                    const project::ProjectData& project) {
    return project.Layers.Models(st.ElemPropLayer(i));
}

double AtLeastSmallestStress(double p) { return p < kSmallestStress ? kSmallestStress : p; }

// mv of element i by its model; models 0 and 1 (and unknown numbers) keep the value they have.
double CompressibilityOf(const EngineState& st, int i, const project::ModelRecord& layer, double er,
                         const project::ProjectData& project, SegmentLogMemo& memo) {
    const int state = st.ElemState(i);
    const bool overConsolidated = state == 2 || state == -2;
    const double sigma = st.ElemStress(i);
    switch (st.ElemModel(i)) {
        case 2:
            if (overConsolidated && layer.CrMode == 1) return static_cast<double>(layer.Cr);
            return MvFromTable(st, i, sigma, project);
        case 3: {
            if (overConsolidated) {
                const double cr = st.ElemCr(i);
                const double limit = st.ElemLimOcr(i);
                double index = st.ElemCs(i);
                if (state == -2 && cr > 0) {
                    index = cr;
                } else if (limit >= 1 && st.ElemYield(i) / sigma >= limit) {
                    index = cr;
                }
                return kLog10E * index / ((1 + er) * sigma);
            }
            if (state == 3) return kLog10E * st.ElemCc(i) / ((1 + er) * sigma);
            return st.ElemMv(i);
        }
        case 4: {
            // The derivative of the bilogarithmic law always starts from the present void ratio,
            // whatever Ech says.
            double index = 0;
            if (overConsolidated) {
                index = st.ElemCs(i);
            } else if (state == 3) {
                index = st.ElemCc(i);
            } else {
                return st.ElemMv(i);
            }
            double strain = 0;
            BilogStrain(st, sigma - kHalfStressStep, sigma + kHalfStressStep, index, i, strain);
            return std::fabs(strain) / kStressStep;
        }
        case 5:
            if (overConsolidated && layer.CrMode == 1)
                return kLog10E * st.ElemCs(i) / ((1 + er) * sigma);
            return std::fabs(VoidRatioOnTable(layer.PTable, sigma + kHalfStressStep, memo) -
                             VoidRatioOnTable(layer.PTable, sigma - kHalfStressStep, memo)) /
                   (1 + er) / kStressStep;
        default:
            return st.ElemMv(i);
    }
}

// Permeability of a consolidating element i with a layer, from the mv just computed.
double PermeabilityOf(const EngineState& st, int i, const project::ModelRecord& layer, double mv,
                      double gw, const project::ProjectData& project) {
    const int model = st.ElemModel(i);
    const int state = st.ElemState(i);
    const double sigma = st.ElemStress(i);
    const double pc = st.ElemYield(i);
    const double cvc = st.ElemCv(i);
    const double cs = st.ElemCs(i);
    const double cr = st.ElemCr(i);
    const double limit = st.ElemLimOcr(i);
    const double e = st.ElemVoid(i);
    const double e0 = st.ElemE0(i);

    if (layer.FlowType == 0) {
        double k = cvc * mv * gw;
        if (limit >= 1 && state == 2 && model == 3 && pc / sigma >= limit) k = k * cs / cr;
        if (model >= 2 && UsesOverconsolidatedCv(st, i, project) && sigma < pc) {
            k = st.ElemCvs(i) * k / cvc;
            if (cr > 0 && state == -2 && model == 3) k = k * cs / cr;
        }
        return k;
    }
    double kr = 0;
    if (layer.FlowType == 1) {
        kr = layer.K0;
    } else {
        // The mv of the normally consolidated line at the initial yield stress, times cv and gw.
        kr = kLog10E * st.ElemCc(i) / (1 + e0) / st.ElemInitYield(i) * cvc * gw;
    }
    double ek = e;
    if (model == 3) {
        ek = e0 -
             (1 + e0) * (kLog10E * cs / (1 + e0)) *
                 Log(st.ElemInitStress(i) / st.ElemInitYield(i)) +
             e - e0;
    }
    if (layer.LambdaK == 0) return kr;
    return kr * Exp((ek - e0) / layer.LambdaK);
}

}  // namespace

namespace {

/// True when entries 1..Count of both columns exist, so that a look-up over segments 1..Count - 1
/// may read them unchecked; a table that fails this takes the checked way and its fault.
bool WholeTable(const project::PairTable& table) {
    return table.Count >= 2 && table.Count <= table.P.Count() && table.Count <= table.Value.Count();
}

/// SegmentOf on a whole table, reading its pressures unchecked: the same scan from the first
/// segment, so pressures that do not increase give the same segment (or 0) as before.
int SegmentOfWholeTable(const float* P, int n, double p) {
    if (p < static_cast<double>(P[0])) return 1;
    if (p >= static_cast<double>(P[n - 1])) return n - 1;
    for (int s = 1; s <= n - 1; ++s) {
        if (static_cast<double>(P[s - 1]) <= p && p < static_cast<double>(P[s])) return s;
    }
    return 0;
}

}  // namespace

int SegmentOf(const project::PairTable& table, double p) {
    if (WholeTable(table)) return SegmentOfWholeTable(table.P.data(), table.Count, p);
    const int n = table.Count;
    if (p < static_cast<double>(table.P(1))) return 1;
    if (p >= static_cast<double>(table.P(n))) return n - 1;
    for (int s = 1; s <= n - 1; ++s) {
        if (static_cast<double>(table.P(s)) <= p && p < static_cast<double>(table.P(s + 1)))
            return s;
    }
    return 0;
}

double VoidRatioOnTable(const project::PairTable& table, double p, SegmentLogMemo& memo) {
    const bool whole = WholeTable(table);
    const int s = whole ? SegmentOfWholeTable(table.P.data(), table.Count, p) : SegmentOf(table, p);
    double pa = 0;
    double pb = 0;
    double v1 = 0;
    double v2 = 0;
    if (whole && s >= 1) {  // segment s of a whole table: entries s and s + 1 exist
        const float* P = table.P.data();
        const float* V = table.Value.data();
        pa = AtLeastSmallestStress(P[s - 1]);
        pb = AtLeastSmallestStress(P[s]);
        v1 = V[s - 1];
        v2 = V[s];
    } else {  // the checked way: a segment 0 or a short table is the table's index fault
        pa = AtLeastSmallestStress(table.P(s));
        pb = AtLeastSmallestStress(table.P(s + 1));
        v1 = table.Value(s);
        v2 = table.Value(s + 1);
    }
    if (memo.table != &table || memo.segment != s) {
        memo = {&table, s, Log(pb / pa)};
    }
    return v1 + (v2 - v1) * Log(AtLeastSmallestStress(p) / pa) / memo.log;
}

double MvFromTable(const EngineState& st, int i, double p, const project::ProjectData& project) {
    const project::PairTable& table = LayerOf(st, i, project).PTable;
    if (table.Count <= 0) return 0;
    if (table.Count == 1) return static_cast<double>(table.Value(1));
    const int s = SegmentOf(table, p);
    const double p1 = table.P(s);
    const double p2 = table.P(s + 1);
    const double v1 = table.Value(s);
    const double v2 = table.Value(s + 1);
    const double b = Log(v2 / v1) / Log(p2 / p1);
    const double a = v1 / Pow(p1, b);
    return a * Pow(AtLeastSmallestStress(p), b);
}

double VoidRatioFromTable(const EngineState& st, int i, double p,
                          const project::ProjectData& project) {
    SegmentLogMemo memo;
    return VoidRatioOnTable(LayerOf(st, i, project).PTable, p, memo);
}

double BilogStrain(const EngineState& st, double p1, double p2, double C, int i, double& strain) {
    const double a = Log(1 + st.ElemVoid(i));
    const double j = a - C * Log(p2 / p1);
    strain = (Exp(a) - Exp(j)) / (1 + st.ElemE0(i));
    return Exp(j) - 1;
}

bool UsesOverconsolidatedCv(const EngineState& st, int i, const project::ProjectData& project) {
    switch (st.ElemModel(i)) {
        case 3:
        case 4:
            return true;
        case 2:
        case 5:
            return LayerOf(st, i, project).CrMode == 1;
        default:
            return false;
    }
}

void UpdateMvAndPermeability(EngineState& st, const project::ProjectData& project) {
    const double gw = project.Property.WaterUnitWeight;
    SegmentLogMemo memo;
    for (int i = 1; i <= st.ElemCount; ++i) {
        const int layerNo = st.ElemPropLayer(i);
        if (layerNo <= 0) {
            // Boundary elements: no layer, no compressibility of their own, no flow.
            st.ElemPerm(i) = 0;
            continue;
        }
        const project::ModelRecord& layer = project.Layers.Models(layerNo);
        const double er = layer.Ech != 0 ? st.ElemVoid(i) : st.ElemE0(i);
        const double mv = CompressibilityOf(st, i, layer, er, project, memo);
        st.ElemMv(i) = mv;
        st.ElemPerm(i) = st.ElemConsol(i) == 1 ? PermeabilityOf(st, i, layer, mv, gw, project) : 0;
    }
}

}  // namespace bermwise::engine
