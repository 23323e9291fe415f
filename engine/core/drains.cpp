// engine/core/drains.cpp - the drain cells of the drained layers.
#include "engine/core/drains.h"

#include <array>
#include <cmath>
#include <limits>

#include "engine/core/flow_equations.h"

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

// Equivalent cell diameter of a square or a triangular drain pattern.
double CellDiameter(const project::ModelRecord& layer) {
    const double pitch = layer.DrainPitch;
    return pitch * (layer.DrainPattern != 0 ? 1.13 : 1.05);
}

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

double DrainSpacingRatio(const project::ModelRecord& layer) {
    const double diameter = layer.DrainRadius;  // the host calls it radius; it is the diameter
    return CellDiameter(layer) / diameter;
}

double DrainFactorOf(const project::ModelRecord& layer) {
    const double de = CellDiameter(layer);
    const double n = DrainSpacingRatio(layer);
    const double ratio = BarronRatio(n);
    return ((n / ratio) * de) * de;
}

std::int16_t BuildDrainTable(EngineState& st, const project::ProjectData& project) {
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

void InitDrains(EngineState& st, const project::ProjectData& project) {
    st.DrainCount = BuildDrainTable(st, project);
    st.DrainPoreA.Resize(st.DrainCount);
}

void AssembleDrainEquations(EngineState& st, const BandSystem& system, StepCoefficients step) {
    BandMatrix& K = system.K;
    Table<double>& rhs = system.rhs;
    const int columns = system.columns;
    const int diagonal = system.diagonal;
    const double dt = step.dt;
    const double gw = step.gw;
    const int rows = RadialNodeCount * st.DrainCount;
    if (rows == 0) return;
    // The whole range is checked here once; the rows are then written directly.
    if (K.Columns() != columns || diagonal < 2 || diagonal + 1 > columns)
        throw TableIndexError("drain equations need a band of three columns around the diagonal");
    (void)K.Row(rows);
    (void)rhs(rows);
    const auto width = static_cast<std::size_t>(columns);
    if (columns > 3) {
        // Only the three columns around the diagonal are written below.
        for (int i = 1; i <= rows; ++i) {
            double* row = K.Row(i);
            for (int c = 1; c <= columns; ++c) {
                if (c < diagonal - 1 || c > diagonal + 1) row[c - 1] = 0.0;
            }
        }
    }
    for (int k = 1; k <= st.DrainCount; ++k) {
        const int e = st.DrainElem(k);
        const double delta = st.DrainFactor(k) / RadialNodeCount;
        const double kp = st.ElemPerm(e);
        const double storage = gw * st.ElemMv(e);
        // The same quotients for every point of the cell, formed once.
        const double firstInterval = (2.0 * kp) / delta;  // half as wide, seen from the drain
        const double interval = kp / delta;
        const double storageRate = storage / dt;
        const int first = RadialNodeCount * (k - 1);
        // row[0..2]: the coefficients towards the drain, of the point, towards the edge.
        double* row = K.Row(first + 1) + (diagonal - 2);
        double* F = rhs.data() + first;
        double* profile = st.DrainPoreA.Cell(k);  // profile[j]: point j
        // Point 1 is the drain itself: free drainage, no excess pressure.
        profile[1] = 0.0;
        F[0] = 0.0;
        row[0] = 0.0;
        row[1] = 1.0;
        row[2] = 0.0;
        for (int j = 2; j <= RadialNodeCount; ++j) {
            row += width;
            const double previous = profile[j];
            const double toDrain = j == 2 ? firstInterval : interval;
            // The outer edge of the cell is a symmetry line: no flow across it.
            const double toEdge = j == RadialNodeCount ? 0.0 : interval;
            const double g = toEdge + toDrain + storageRate;
            row[0] = toDrain;
            if (g == 0.0) {
                // Neither storage nor flow: the point keeps its pressure.
                row[1] = 1.0;
                F[j - 1] = previous;
            } else {
                row[1] = -g;
                F[j - 1] = -storageRate * previous;
            }
            row[2] = toEdge;
        }
    }
}

namespace {

/// Cells eliminated side by side. Their equations are uncoupled, so eliminating several at once
/// lets the division chains of different cells overlap instead of running one after another.
constexpr int kCellsAtOnce = 4;

/// Solves the equations of `count` (at most kCellsAtOnce) consecutive cells from cell `first`
/// in place: F receives u, K its upper band scaled to a unit diagonal. The elimination is the
/// band solver's, row for row, without pivoting; because the last row of a cell has no
/// coefficient towards the next cell and the first row of the next has none back, the numbers
/// equal those of one solve of all cells together. K has three columns and the rows of the
/// cells; both were checked by the assembly.
void SolveCells(BandMatrix& K, Table<double>& rhs, int first, int count) {
    std::array<double*, kCellsAtOnce> a{};  // a[l][3 (j - 1) + c - 1]: K of point j, column c
    std::array<double*, kCellsAtOnce> f{};  // f[l][j - 1]: rhs of point j
    for (int l = 0; l < count; ++l) {
        const int base = RadialNodeCount * (first + l - 1);
        a[static_cast<std::size_t>(l)] = K.Row(base + 1);
        f[static_cast<std::size_t>(l)] = rhs.data() + base;
    }
    for (int j = 0; j < RadialNodeCount - 1; ++j) {
        for (std::size_t l = 0; l < static_cast<std::size_t>(count); ++l) {
            double* row = a[l] + 3 * j;
            double* u = f[l] + j;
            const double pivot = row[1];
            row[2] /= pivot;
            u[0] /= pivot;
            const double m = row[3];  // the next point's coefficient towards this one
            row[4] -= m * row[2];
            u[1] -= m * u[0];
        }
    }
    for (std::size_t l = 0; l < static_cast<std::size_t>(count); ++l) {
        double* row = a[l] + 3 * (RadialNodeCount - 1);
        row[2] /= row[1];
        f[l][RadialNodeCount - 1] /= row[1];
    }
    for (int j = RadialNodeCount - 2; j >= 0; --j) {
        for (std::size_t l = 0; l < static_cast<std::size_t>(count); ++l) {
            f[l][j] -= a[l][3 * j + 2] * f[l][j + 1];
        }
    }
}

}  // namespace

void ApplyDrains(EngineState& st, double dt, BandMatrix& K, Table<double>& rhs, double gw) {
    if (st.DrainCount == 0) return;
    AssembleDrainEquations(st, {K, rhs, 3, 2}, {dt, gw});
    for (int k = 1; k <= st.DrainCount; k += kCellsAtOnce) {
        const int count =
            st.DrainCount - k + 1 < kCellsAtOnce ? st.DrainCount - k + 1 : kCellsAtOnce;
        SolveCells(K, rhs, k, count);
    }
    const double* u = rhs.data();
    for (int k = 1; k <= st.DrainCount; ++k, u += RadialNodeCount) {
        double* profile = st.DrainPoreA.Cell(k);
        double weighted = 0.0;
        for (int j = 1; j <= RadialNodeCount; ++j) {
            profile[j] = u[j - 1];
            weighted += (j - 1) * u[j - 1];
        }
        // A cell of zero factor (an element that did not consolidate) was assembled by a
        // division by zero; that raised the floating-point flags on purpose and is left for the
        // drain phase to report, never mended here.
        const double measure = (st.DrainFactor(k) / RadialNodeCount) * weighted;
        st.ElemPore(st.DrainElem(k)) = std::fabs(measure) <= 1e-8 ? 0.0 : weighted / kWeightSum;
    }
}

}  // namespace bermwise::engine
