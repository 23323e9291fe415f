// engine/core/kv_DarcySolve.cpp - flow equations of a time step and the band solver.
#include "engine/core/kv_DarcySolve.h"

namespace bermwise::engine {

// Row i states the implicit balance above * u(i - 1) - g * u(i) + below * u(i + 1) = -(storage /
// dt) * old u(i), in the band layout SolveBandSystem reads when diagonal is its nb. An unknown
// variant leaves K and rhs as they were.
void AssembleFlowEquations(BandMatrix& K, Table<double>& rhs, int columns, int diagonal, double dt,
                           double gw, int variant) {
    if (variant != kOwnPermeabilityVariant && variant != kHarmonicMeanVariant) return;
    const EngineState& st = TheEngineState();
    const int n = st.ElemCount;
    for (int i = 1; i <= n; ++i) {
        for (int c = 1; c <= columns; ++c) K(i, c) = 0;
        const double u = st.ElemPore(i);
        if (st.ElemConsol(i) != 1) {
            // A drainage or boundary element keeps its pressure and drains its neighbours.
            K(i, diagonal) = 1;
            rhs(i) = u;
            continue;
        }
        const double storage = gw * st.ElemMv(i);
        const double k = st.ElemPerm(i);
        const double h = st.ElemCurThick(i);

        double below = 0;
        if (i < n) {
            if (st.ElemConsol(i + 1) != 1) {
                below = 2 * k / (h * h);  // half an element of flow path to the held neighbour
            } else if (variant == kOwnPermeabilityVariant) {
                below = k / (h * h);
            } else {
                const double kn = st.ElemPerm(i + 1);
                // The harmonic mean lets the tighter element govern: k = 1 and kn = 3 give 1.5,
                // not 2.
                below = 2 * k * kn / (k + kn) / (h * st.ElemCurThick(i + 1));
            }
        }
        double above = 0;
        if (i > 1) {
            if (st.ElemConsol(i - 1) != 1) {
                above = 2 * k / (h * h);
            } else if (variant == kOwnPermeabilityVariant) {
                above = k / (h * h);
            } else {
                const double kn = st.ElemPerm(i - 1);
                above = 2 * k * kn / (k + kn) / (h * st.ElemCurThick(i - 1));
            }
        }
        rhs(i) = -(storage / dt) * u;
        const double g = below + above + storage / dt;
        K(i, diagonal) = -g;
        if (g == 0) {
            // Neither storage nor flow: the element is held at its pressure.
            K(i, diagonal) = 1;
            rhs(i) = u;
        }
        // At i = 1 above is still 0, and at i = n below is, so an end element that is not held has
        // no flow through its outer face.
        K(i, diagonal - 1) = above;
        K(i, diagonal + 1) = below;
    }
}

// Gaussian elimination without row exchanges, so the pivots must be non-zero. Matrix entry (r, c)
// sits at K(r, c - r + nb): with nb = 2, entry (3, 4) is K(3, 3). K is overwritten and F ends as
// the solution.
void SolveBandSystem(BandMatrix& K, Table<double>& F, int n, int nb) {
    for (int i = 1; i <= n - 1; ++i) {
        const double pivot = K(i, nb);
        const int last = i + nb - 1 < n ? i + nb - 1 : n;
        for (int j = i + 1; j <= last; ++j) K(i, j - i + nb) /= pivot;
        F(i) /= pivot;
        for (int r = i + 1; r <= last; ++r) {
            const double f = K(r, i - r + nb);
            for (int j = i + 1; j <= last; ++j) K(r, j - r + nb) -= f * K(i, j - i + nb);
            F(r) -= f * F(i);
        }
    }
    F(n) /= K(n, nb);
    // Each row was divided by its pivot, so its diagonal counts as 1 and back substitution needs
    // no division.
    for (int r = n - 1; r >= 1; --r) {
        const int last = r + nb - 1 < n ? r + nb - 1 : n;
        for (int j = r + 1; j <= last; ++j) F(r) -= K(r, j - r + nb) * F(j);
    }
}

}  // namespace bermwise::engine
