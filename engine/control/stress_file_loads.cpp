// engine/control/stress_file_loads.cpp - the stress file's loads: per-layer loads at points in
// time (initial stresses at pass start, increments during the steps) and the influence factors
// of its loaded plan rectangles.
#include <cmath>

#include "engine/control/loads.h"

namespace bermwise::engine {

namespace {

/// The approximation of pi the corner factor has always been evaluated with.
constexpr double kPi = 3.141592654;

/// The layer whose per-layer load element j takes; 0 when it takes none. The boundary elements
/// at the ends of the column belong to the layer next to them.
int LoadLayerOf(const EngineState& st, int j) {
    int b = st.ElemPropLayer(j);
    if (j == 1 && b == 0) b = 1;
    if (j == st.ElemCount && b == 0) b = st.ElemPropLayer(j - 1);
    return b > 0 ? b : 0;
}

}  // namespace

void ApplyStressFileLoads(EngineState& st, int s, std::int16_t& cursor,
                          ElemTable<double>& ElemLoadPore, const project::ProjectData& project) {
    if (project.Property.UseStressFile == 0) return;
    while (cursor <= st.LoadTimeCount && st.StepTime(s) >= st.LoadTimes(cursor).StartTime) {
        const Table<double>& loads = st.LoadTimes(cursor).LayerLoads;
        for (int j = 1; j <= st.ElemCount; ++j) {
            const int b = LoadLayerOf(st, j);
            if (b == 0) continue;
            // A record with fewer values than layers has no load for b: a table fault of the
            // step's loads, not a silent zero.
            const double q = loads(b);
            ElemLoadPore(j) += q;
            if (st.ElemConsol(j) == 1) st.ElemPore(j) += q;
        }
        ++cursor;
    }
}

void ApplyInitialStressFileLoads(EngineState& st, std::int16_t& cursor,
                                 const project::ProjectData& project) {
    if (project.Property.UseStressFile == 0) return;
    while (cursor <= st.LoadTimeCount && st.LoadTimes(cursor).StartTime <= 0.0) {
        const Table<double>& loads = st.LoadTimes(cursor).LayerLoads;
        for (int j = 1; j <= st.ElemCount; ++j) {
            const int b = LoadLayerOf(st, j);
            if (b == 0) continue;
            st.ElemStress(j) += loads(b);
            st.ElemInitStress(j) = st.ElemStress(j);
            // A load present from the start has also been carried before: the yield stresses
            // are at least the stress it gives.
            if (st.ElemInitYield(j) <= st.ElemStress(j)) st.ElemInitYield(j) = st.ElemStress(j);
            if (st.ElemYield(j) <= st.ElemStress(j)) st.ElemYield(j) = st.ElemStress(j);
        }
        ++cursor;
    }
}

bool ComputeLayerInfluence(EngineState& st, int s, const project::ProjectData& project) {
    if (project.Property.UseStressFile == 0 || st.RectLoadsOn == 0) return false;
    // Sized to the same count every step, so no allocation happens after the first.
    st.LayerInfluence.Resize(st.LayerDepthCount);
    for (double& f : st.LayerInfluence) f = 0.0;
    const double now = st.StepTime(s);
    for (int r = 1; r <= st.RectLoadCount; ++r) {
        const RectLoadRecord& rect = st.RectLoads(r);
        if (now < rect.StartTime) continue;
        for (int j = 1; j <= st.LayerDepthCount; ++j) {
            st.LayerInfluence(j) += RectInfluence(
                1.0, st.LayerMidDepth(j), std::fabs(rect.X2 - rect.X1),
                std::fabs(rect.Y2 - rect.Y1), st.PointX - rect.X2, st.PointY - rect.Y2);
        }
    }
    // Overlapping rectangles add up, but no surface load spreads to more than itself.
    for (double& f : st.LayerInfluence) {
        if (f > 1.0) f = 1.0;
    }
    return true;
}

double RectInfluence(double q, double z, double B, double L, double dx, double dy) {
    // A layer mid-point at the surface itself would sit on the singular edge of the rectangle.
    if (z == 0.0) z = -0.001;
    if (z > 0.0) return 0.0;
    const double a = (B + dx) / z;
    const double b = (L + dy) / z;
    const double c = dx / z;
    const double d = dy / z;
    // Superposition of four signed corner rectangles that share the evaluation point.
    return q * (CornerInfluence(a, b) - CornerInfluence(a, d) - CornerInfluence(c, b) +
                CornerInfluence(c, d));
}

double CornerInfluence(double m, double n) {
    if (m == 0.0 || n == 0.0) return 0.0;
    double sm = 1.0;
    double sn = 1.0;
    if (m < 0.0) {
        sm = -1.0;
        m = -m;
    }
    if (n < 0.0) {
        sn = -1.0;
        n = -n;
    }
    const double h = m * m + n * n + 1.0;
    const double v = m * n;
    const double t = v * v;
    const double w = 2.0 * v * std::sqrt(h);
    // Newmark's corner solution of the elastic half-space; its arctangent term passes pi / 2
    // where m^2 n^2 = m^2 + n^2 + 1. There the quotient would divide by zero and end the step
    // as a fault, although the factor is perfectly defined: take the limit instead.
    const double den = h - t;
    double a = den == 0.0 ? kPi / 2.0 : std::atan(w / den);
    if (a < 0.0) a += kPi;
    return (w / (h + t) * (h + 1.0) / h + a) / 4.0 / kPi * sm * sn;
}

}  // namespace bermwise::engine
