// engine/core/compression.cpp - compressibility and permeability of the elements, and the table and
// bilogarithmic functions the compression rules share.
#include "engine/core/compression.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/elementary.h"
#include "engine/core/floors.h"
#include "engine/core/pair_tables.h"
#include "engine/models/registry.h"

namespace bermwise::engine {
namespace {

const project::ModelRecord& LayerOf(const EngineState& st, int i,
                                    const project::ProjectData& project) {
    return project.Layers.Models(st.ElemPropLayer(i));
}

double AtLeastSmallestStress(double p) { return p < kSmallestStress ? kSmallestStress : p; }

}  // namespace

namespace {

/// True when entries 1..Count of both columns exist, so that a look-up over segments 1..Count - 1
/// may read them unchecked; a table that fails this takes the checked way and its fault.
bool WholeTable(const project::PairTable& table) {
    return table.Count >= 2 && table.Count <= table.P.Count() && table.Count <= table.Value.Count();
}

/// SegmentOf on a whole table, reading its pressures unchecked: the same scan from the first
/// segment, so pressures that do not increase give the same segment (or 0) as SegmentOf.
int SegmentOfWholeTable(const float* P, int n, double p) {
    if (p < static_cast<double>(P[0])) return 1;
    if (p >= static_cast<double>(P[n - 1])) return n - 1;
    for (int s = 1; s <= n - 1; ++s) {
        if (static_cast<double>(P[s - 1]) <= p && p < static_cast<double>(P[s])) return s;
    }
    return 0;
}

/// True when the n pressures never decrease (no NaN among them): each segment then holds one
/// interval of stresses, and a stress in it is found in that segment and no other.
bool NonDecreasing(const float* P, int n) {
    for (int s = 1; s < n; ++s) {
        if (!(P[s - 1] <= P[s])) return false;
    }
    return true;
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

double VoidRatioByScan(const project::PairTable& table, double p, SegmentLogMemo& memo) {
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
        memo.table = &table;
        memo.segment = s;
        memo.log = Log(pb / pa);
    }
    memo.from = 1;  // no interval unless the table gives one
    memo.below = 0;
    if (whole && s >= 1 && NonDecreasing(table.P.data(), table.Count)) {
        // Below the table the first segment holds, at or above its last pressure the last.
        const float* P = table.P.data();
        const int n = table.Count;
        memo.from = s == 1 ? -std::numeric_limits<double>::infinity() : P[s - 1];
        memo.below = s == n - 1 ? std::numeric_limits<double>::infinity() : P[s];
        memo.pa = pa;
        memo.v1 = v1;
        memo.rise = v2 - v1;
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
    return WithModel(st.ElemModel(i), [&](auto model) {
        switch (decltype(model)::kOverconsolidatedCv) {
            case OverconsolidatedCv::Always:
                return true;
            case OverconsolidatedCv::WithCrMode:
                return LayerOf(st, i, project).CrMode == 1;
            case OverconsolidatedCv::Never:
                break;
        }
        return false;
    });
}

void UpdateMvAndPermeability(EngineState& st, const project::ProjectData& project) {
    const double gw = project.Property.WaterUnitWeight;
    const int n = st.ElemCount;
    if (n <= 0) return;  // no element: nothing to check or update
    const MvColumn c(st, n);
    SegmentLogMemo memo;
    const MvPass pass{st, c, project, memo, gw};
    for (int i = 1; i <= n; ++i) {
        const int layerNo = c.propLayer(i);
        if (layerNo <= 0) {
            // Boundary elements: no layer, no compressibility of their own, no flow.
            c.perm(i) = 0;
            continue;
        }
        const project::ModelRecord& layer = project.Layers.Models(layerNo);
        const double er = layer.Ech != 0 ? c.voidRatio(i) : c.e0(i);
        WithModel(c.model(i), [&](auto model) {
            using Model = decltype(model);
            const double mv = Model::Compressibility(pass, i, layer, er);
            c.mv(i) = mv;
            c.perm(i) = c.consol(i) == 1 ? Model::Permeability(pass, i, layer, mv) : 0;
        });
    }
}

}  // namespace bermwise::engine
