// engine/core/kv_Barron.cpp - the drain cells of the drained layers.
#include "engine/core/kv_Barron.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/core/kv_DarcySolve.h"

namespace bermwise::engine {

namespace {

/// Breakpoints (cell diameter over drain diameter n, tabulated value) of the spacing ratio;
/// the values approximate n / F(n) of Barron's ideal drain.
struct RatioPoint {
    double x;
    double value;
};
constexpr std::array<RatioPoint, 12> kRatioTable = {{{1.2, 65.0},
                                                     {1.27, 40.0},
                                                     {1.35, 25.0},
                                                     {1.5, 15.0},
                                                     {1.75, 11.0},
                                                     {2.0, 8.0},
                                                     {3.0, 5.5},
                                                     {4.0, 5.0},
                                                     {5.0, 5.3},
                                                     {7.5, 5.8},
                                                     {10.0, 6.2},
                                                     {50.0, 15.0}}};

/// Sum of the distance indices j - 1 over the 30 radial points: the weights of the cell mean.
constexpr double kWeightSum = 435.0;

}  // namespace

double BarronRatio(double x) {
    if (x <= kRatioTable.front().x) return kRatioTable.front().value * 100.0;
    if (x > kRatioTable.back().x) return kRatioTable.back().value * 100.0;
    for (std::size_t s = 1; s < kRatioTable.size(); ++s) {
        const RatioPoint& b = kRatioTable[s - 1];
        const RatioPoint& e = kRatioTable[s];
        // A breakpoint belongs to the segment that ends there, so it gives its own value.
        if (x > b.x && x <= e.x)
            return (b.value + (x - b.x) * (e.value - b.value) / (e.x - b.x)) * 100.0;
    }
    // Only a ratio that is not a number gets here (a zero pitch over a zero diameter).
    return std::numeric_limits<double>::quiet_NaN();
}

double DrainFactorOf(const project::ModelRecord& layer) {
    const double pitch = layer.DrainPitch;
    const double diameter = layer.DrainRadius;  // the host calls it radius; it is the diameter
    // Equivalent cell diameter of a square or a triangular drain pattern.
    const double de = pitch * (layer.DrainPattern != 0 ? 1.13 : 1.05);
    const double n = de / diameter;
    const double ratio = BarronRatio(n);
    return ((n / ratio) * de) * de;
}

std::int16_t BuildDrainTable(const project::ProjectData& project) {
    EngineState& st = TheEngineState();
    st.DrainElem.Clear();
    st.DrainElemLayer.Clear();
    st.DrainFactor.Clear();
    std::int16_t count = 0;
    for (int L = 1; L <= project.Layers.ModelCount; ++L) {
        const project::ModelRecord& layer = project.Layers.Models(L);
        if (layer.Drains == 0) continue;
        for (int a = 1; a <= st.ElemCount; ++a) {
            if (st.ElemPropLayer(a) != L) continue;
            ++count;
            st.DrainElem.Append(static_cast<std::int16_t>(a));
            // An element that does not consolidate (a drained layer of the drainage model)
            // keeps a zero factor: its cell cannot be formed and the drain phase fails on it.
            if (st.ElemConsol(a) != 0) {
                st.DrainElemLayer.Append(static_cast<std::int16_t>(L));
                st.DrainFactor.Append(DrainFactorOf(layer));
            } else {
                st.DrainElemLayer.Append(0);
                st.DrainFactor.Append(0.0);
            }
        }
    }
    return count;
}

void InitDrains(const project::ProjectData& project) {
    EngineState& st = TheEngineState();
    st.DrainCount = BuildDrainTable(project);
    st.DrainPoreA.Resize(st.DrainCount);
}

void AssembleDrainEquations(BandMatrix& K, Table<double>& rhs, int columns, int diagonal, double dt,
                            double gw) {
    EngineState& st = TheEngineState();
    for (int k = 1; k <= st.DrainCount; ++k) {
        const int e = st.DrainElem(k);
        const double delta = st.DrainFactor(k) / RadialNodeCount;
        const double kp = st.ElemPerm(e);
        const double storage = gw * st.ElemMv(e);
        for (int j = 1; j <= RadialNodeCount; ++j) {
            const int i = RadialNodeCount * (k - 1) + j;
            for (int c = 1; c <= columns; ++c) K(i, c) = 0.0;
            if (j == 1) {
                // The drain itself: free drainage, no excess pressure.
                st.DrainPoreA(1, k) = 0.0;
                rhs(i) = 0.0;
                K(i, diagonal) = 1.0;
                continue;
            }
            rhs(i) = -(storage / dt) * st.DrainPoreA(j, k);
            // The first interval is half as wide, seen from the drain's face.
            const double toDrain = (j == 2 ? 2.0 * kp : kp) / delta;
            // The outer edge of the cell is a symmetry line: no flow across it.
            const double toEdge = j == RadialNodeCount ? 0.0 : kp / delta;
            const double g = toEdge + toDrain + storage / dt;
            K(i, diagonal) = -g;
            if (g == 0.0) {
                // Neither storage nor flow: the point keeps its pressure.
                K(i, diagonal) = 1.0;
                rhs(i) = st.DrainPoreA(j, k);
            }
            K(i, diagonal - 1) = toDrain;
            K(i, diagonal + 1) = toEdge;
        }
    }
}

void ApplyDrains(double dt, BandMatrix& K, Table<double>& rhs, double gw) {
    EngineState& st = TheEngineState();
    if (st.DrainCount == 0) return;
    AssembleDrainEquations(K, rhs, 3, 2, dt, gw);
    SolveBandSystem(K, rhs, RadialNodeCount * st.DrainCount, 2);
    for (int k = 1; k <= st.DrainCount; ++k) {
        const int first = RadialNodeCount * (k - 1);
        double weighted = 0.0;
        for (int j = 1; j <= RadialNodeCount; ++j) {
            const double u = rhs(first + j);
            st.DrainPoreA(j, k) = u;
            weighted += (j - 1) * u;
        }
        // A cell of zero factor (an element that did not consolidate) was assembled by a
        // division by zero; that raised the floating-point flags on purpose and is left for the
        // drain phase to report, never mended here.
        const double measure = (st.DrainFactor(k) / RadialNodeCount) * weighted;
        st.ElemPore(st.DrainElem(k)) = std::fabs(measure) <= 1e-8 ? 0.0 : weighted / kWeightSum;
    }
}

}  // namespace bermwise::engine
