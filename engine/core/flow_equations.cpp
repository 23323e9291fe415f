// engine/core/flow_equations.cpp - flow equations of a time step and the band solver.
#include "engine/core/flow_equations.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

namespace bermwise::engine {

void AssembleFlowEquations(const EngineState& st, BandMatrix& K, Table<double>& rhs, int columns,
                           int diagonal, double dt, double gw, int variant) {
    if (variant != kOwnPermeabilityVariant && variant != kHarmonicMeanVariant) return;
    const int n = st.ElemCount;
    // The ranges are checked once here; the rows are then filled directly.
    if (diagonal < 2 || diagonal + 1 > columns || columns > K.Columns() || n > rhs.Count())
        throw TableIndexError("flow equations larger than their storage");
    const std::span<double> band = K.FirstRows(n);
    const auto width = static_cast<std::size_t>(K.Columns());
    const std::span<const std::int16_t> consol = st.ElemConsol.First(n);
    const std::span<const double> pore = st.ElemPore.First(n);
    const std::span<const double> mv = st.ElemMv.First(n);
    const std::span<const double> perm = st.ElemPerm.First(n);
    const std::span<const double> thick = st.ElemCurThick.First(n);
    double* const f = rhs.data();

    // The harmonic coupling of two consolidating neighbours is the same number seen from either
    // side: 2 k1 k2 and 2 k2 k1 are the one exact product rounded once (doubling is exact), and
    // sums and products commute. So the lower element takes the value its upper neighbour formed
    // for the same face instead of dividing twice again. Only a doubling that overflows would
    // tell the two sides apart (by its flag); such permeabilities take both divisions as before.
    constexpr double kLargestHalf = std::numeric_limits<double>::max() / 2;
    const auto exactlyShared = [](double a, double b) {
        return std::fabs(a) <= kLargestHalf && std::fabs(b) <= kLargestHalf;
    };
    double faceAbove = 0;     // the coupling over the upper face of element e + 1, when known
    bool faceKnown = false;  // faceAbove holds it
    for (int e = 0; e < n; ++e) {  // element e + 1
        double* const row = band.data() + static_cast<std::size_t>(e) * width;
        // The diagonal and its two neighbours are written below on every path; only the
        // columns beyond them are cleared here (none in the three-column band of every step).
        for (int c = 0; c < diagonal - 2; ++c) row[c] = 0;
        for (int c = diagonal + 1; c < columns; ++c) row[c] = 0;
        const double u = pore[static_cast<std::size_t>(e)];
        const auto at = [](std::span<const double> t, int k) {
            return t[static_cast<std::size_t>(k)];
        };
        const auto consolidating = [&](int k) { return consol[static_cast<std::size_t>(k)] == 1; };
        double* const diag = row + (diagonal - 1);
        const bool aboveKnown = faceKnown;
        const double sharedAbove = faceAbove;
        faceKnown = false;
        if (!consolidating(e)) {
            // A drainage or boundary element keeps its pressure and drains its neighbours.
            diag[-1] = 0;
            *diag = 1;
            diag[1] = 0;
            f[e] = u;
            continue;
        }
        const double storage = gw * at(mv, e);
        const double k = at(perm, e);
        const double h = at(thick, e);

        double below = 0;
        if (e + 1 < n) {
            if (!consolidating(e + 1)) {
                below = 2 * k / (h * h);  // half an element of flow path to the held neighbour
            } else if (variant == kOwnPermeabilityVariant) {
                below = k / (h * h);
            } else {
                const double kn = at(perm, e + 1);
                below = 2 * k * kn / (k + kn) / (h * at(thick, e + 1));
                faceAbove = below;
                faceKnown = exactlyShared(k, kn);
            }
        }
        double above = 0;
        if (e > 0) {
            if (!consolidating(e - 1)) {
                above = 2 * k / (h * h);
            } else if (variant == kOwnPermeabilityVariant) {
                above = k / (h * h);
            } else if (aboveKnown) {
                above = sharedAbove;
            } else {
                const double kn = at(perm, e - 1);
                above = 2 * k * kn / (k + kn) / (h * at(thick, e - 1));
            }
        }
        const double storageRate = storage / dt;
        f[e] = -storageRate * u;
        const double g = below + above + storageRate;
        *diag = -g;
        if (g == 0) {
            // Neither storage nor flow: the element is held at its pressure.
            *diag = 1;
            f[e] = u;
        }
        diag[-1] = above;
        diag[1] = below;
    }
}

void SolveBandSystem(BandMatrix& K, Table<double>& F, int n, int nb) {
    // The range is checked once here; the elimination then walks the rows directly.
    if (n < 1 || nb < 1 || 2 * nb - 1 > K.Columns() || n > F.Count())
        throw TableIndexError("band system larger than its storage");
    const std::span<double> band = K.FirstRows(n);
    const auto columns = static_cast<std::size_t>(K.Columns());
    auto k = [&](int row, int column) -> double& {
        return band[static_cast<std::size_t>(row - 1) * columns +
                    static_cast<std::size_t>(column - 1)];
    };
    double* const rhs = F.data();
    auto f = [rhs](int i) -> double& { return rhs[i - 1]; };

    if (nb == 2) {
        // The three-diagonal case of every step, written out: the same operations in the same
        // order as the general loops below, without their bookkeeping.
        for (int i = 1; i <= n - 1; ++i) {
            const double pivot = k(i, 2);
            k(i, 3) /= pivot;
            f(i) /= pivot;
            const double factor = k(i + 1, 1);
            k(i + 1, 2) -= factor * k(i, 3);
            f(i + 1) -= factor * f(i);
        }
        f(n) /= k(n, 2);
        for (int r = n - 1; r >= 1; --r) f(r) -= k(r, 3) * f(r + 1);
        return;
    }

    for (int i = 1; i <= n - 1; ++i) {
        const double pivot = k(i, nb);
        const int last = i + nb - 1 < n ? i + nb - 1 : n;
        for (int j = i + 1; j <= last; ++j) k(i, j - i + nb) /= pivot;
        f(i) /= pivot;
        for (int r = i + 1; r <= last; ++r) {
            const double factor = k(r, i - r + nb);
            for (int j = i + 1; j <= last; ++j) k(r, j - r + nb) -= factor * k(i, j - i + nb);
            f(r) -= factor * f(i);
        }
    }
    f(n) /= k(n, nb);
    for (int r = n - 1; r >= 1; --r) {
        const int last = r + nb - 1 < n ? r + nb - 1 : n;
        for (int j = r + 1; j <= last; ++j) f(r) -= k(r, j - r + nb) * f(j);
    }
}

}  // namespace bermwise::engine
