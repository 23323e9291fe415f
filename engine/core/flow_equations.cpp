// engine/core/flow_equations.cpp - flow equations of a time step and the band solver.
#include "engine/core/flow_equations.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

#include "engine/core/fault_flags.h"

namespace bermwise::engine {

namespace {

// The rows of the flow equations, one at a time from the first element down; the ranges are
// checked once when it is made, the rows are then filled directly.
class RowAssembler {
public:
    RowAssembler(const EngineState& st, const BandSystem& system, StepCoefficients step,
                 int variant)
        : n_(st.ElemCount),
          columns_(system.columns),
          diagonal_(system.diagonal),
          dt_(step.dt),
          gw_(step.gw),
          variant_(variant) {
        BandMatrix& K = system.K;
        Table<double>& rhs = system.rhs;
        const int columns = system.columns;
        const int diagonal = system.diagonal;
        if (diagonal < 2 || diagonal + 1 > columns || columns > K.Columns() || n_ > rhs.Count())
            throw TableIndexError("flow equations larger than their storage");
        band_ = K.FirstRows(n_).data();
        width_ = static_cast<std::size_t>(K.Columns());
        consol_ = st.ElemConsol.First(n_).data();
        pore_ = st.ElemPore.First(n_).data();
        mv_ = st.ElemMv.First(n_).data();
        perm_ = st.ElemPerm.First(n_).data();
        thick_ = st.ElemCurThick.First(n_).data();
        f_ = rhs.data();
    }

    [[nodiscard]] int Rows() const noexcept { return n_; }

    // Row e + 1 (element e + 1); rows are filled in order, e = 0, 1, ...
    void Fill(int e) {
        double* const row = band_ + static_cast<std::size_t>(e) * width_;
        // The diagonal and its two neighbours are written below on every path; only the
        // columns beyond them are cleared here (none in the three-column band of every step).
        for (int c = 0; c < diagonal_ - 2; ++c) row[c] = 0;
        for (int c = diagonal_ + 1; c < columns_; ++c) row[c] = 0;
        const double u = pore_[e];
        double* const diag = row + (diagonal_ - 1);
        const bool aboveKnown = faceKnown_;
        const double sharedAbove = faceAbove_;
        faceKnown_ = false;
        if (!Consolidating(e)) {
            // A drainage or boundary element keeps its pressure and drains its neighbours.
            diag[-1] = 0;
            *diag = 1;
            diag[1] = 0;
            f_[e] = u;
            return;
        }
        const double storage = gw_ * mv_[e];
        const double k = perm_[e];
        const double h = thick_[e];

        double below = 0;
        if (e + 1 < n_) {
            if (!Consolidating(e + 1)) {
                below = 2 * k / (h * h);  // half an element of flow path to the held neighbour
            } else if (variant_ == kOwnPermeabilityVariant) {
                below = k / (h * h);
            } else {
                const double kn = perm_[e + 1];
                below = 2 * k * kn / (k + kn) / (h * thick_[e + 1]);
                faceAbove_ = below;
                faceKnown_ = ExactlyShared(k, kn);
            }
        }
        double above = 0;
        if (e > 0) {
            if (!Consolidating(e - 1)) {
                above = 2 * k / (h * h);
            } else if (variant_ == kOwnPermeabilityVariant) {
                above = k / (h * h);
            } else if (aboveKnown) {
                above = sharedAbove;
            } else {
                const double kn = perm_[e - 1];
                above = 2 * k * kn / (k + kn) / (h * thick_[e - 1]);
            }
        }
        const double storageRate = storage / dt_;
        f_[e] = -storageRate * u;
        const double g = below + above + storageRate;
        *diag = -g;
        if (g == 0) {
            // Neither storage nor flow: the element is held at its pressure.
            *diag = 1;
            f_[e] = u;
        }
        diag[-1] = above;
        diag[1] = below;
    }

private:
    [[nodiscard]] bool Consolidating(int e) const { return consol_[e] == 1; }

    // The harmonic coupling of two consolidating neighbours is the same number seen from either
    // side: 2 k1 k2 and 2 k2 k1 are the one exact product rounded once (doubling is exact), and
    // sums and products commute. So the lower element takes the value its upper neighbour formed
    // for the same face instead of dividing twice again. Only a doubling that overflows would
    // tell the two sides apart (by its flag); such permeabilities take both divisions, so the
    // flag is raised where each side's division raises it.
    static bool ExactlyShared(double a, double b) {
        constexpr double kLargestHalf = std::numeric_limits<double>::max() / 2;
        return std::fabs(a) <= kLargestHalf && std::fabs(b) <= kLargestHalf;
    }

    int n_;
    int columns_;
    int diagonal_;
    double dt_;
    double gw_;
    int variant_;
    double* band_ = nullptr;
    std::size_t width_ = 0;
    const std::int16_t* consol_ = nullptr;
    const double* pore_ = nullptr;
    const double* mv_ = nullptr;
    const double* perm_ = nullptr;
    const double* thick_ = nullptr;
    double* f_ = nullptr;
    double faceAbove_ = 0;    // the coupling over the upper face of the next row, when known
    bool faceKnown_ = false;  // faceAbove_ holds it
};

// Steps i = 1..n - 1 of the three-diagonal elimination (rows i and i + 1) and the back
// substitution, on rows of `columns` entries with the diagonal in column 2. The pivot and the
// right-hand side that each step hands to the next stay in registers, so that the chain of
// dependent divisions does not also wait for a store and a load per row; the band and F
// receive every number as the elimination entry by entry writes it.
class TridiagonalSweep {
public:
    TridiagonalSweep(double* band, std::size_t columns, double* f)
        : band_(band), columns_(columns), f_(f) {}

    // Once row 1 is complete.
    void Start() {
        pivot_ = K(1, 2);
        rhs_ = f_[0];
    }

    // Step i, once rows i and i + 1 are complete.
    void Eliminate(int i) {
        const double pivot = pivot_;
        const double upper = K(i, 3) / pivot;
        K(i, 3) = upper;
        const double rhs = rhs_ / pivot;
        f_[i - 1] = rhs;
        const double factor = K(i + 1, 1);
        pivot_ = K(i + 1, 2) - factor * upper;
        K(i + 1, 2) = pivot_;
        rhs_ = f_[i] - factor * rhs;
        f_[i] = rhs_;
    }

    void SubstituteBack(int n) {
        double x = f_[n - 1] / K(n, 2);
        f_[n - 1] = x;
        for (int r = n - 1; r >= 1; --r) {
            x = f_[r - 1] - K(r, 3) * x;
            f_[r - 1] = x;
        }
    }

private:
    [[nodiscard]] double& K(int row, int column) const {
        return band_[static_cast<std::size_t>(row - 1) * columns_ +
                     static_cast<std::size_t>(column - 1)];
    }
    double* band_;
    std::size_t columns_;
    double* f_;
    double pivot_ = 0;  // K(i, 2) of the next step, as eliminated so far
    double rhs_ = 0;    // F(i) of the next step, as eliminated so far
};

}  // namespace

void AssembleFlowEquations(const EngineState& st, const BandSystem& system, StepCoefficients step,
                           int variant) {
    if (variant != kOwnPermeabilityVariant && variant != kHarmonicMeanVariant) return;
    RowAssembler rows(st, system, step, variant);
    for (int e = 0; e < rows.Rows(); ++e) rows.Fill(e);
}

FlowSolution AssembleAndSolveFlowEquations(const EngineState& st, BandMatrix& K, Table<double>& rhs,
                                           double dt, double gw, int variant) {
    if (variant != kOwnPermeabilityVariant && variant != kHarmonicMeanVariant)
        return FlowSolution::NotTried;
    RowAssembler rows(st, {K, rhs, kFlowBandColumns, kFlowBandDiagonal}, {dt, gw}, variant);
    const int n = rows.Rows();
    if (n < 1) return FlowSolution::NotTried;  // the solver's own fault, in its own phase
    TridiagonalSweep sweep(K.FirstRows(n).data(), static_cast<std::size_t>(K.Columns()),
                           rhs.data());
    // Row e + 1 is complete before step e eliminates with it; nothing of the assembly reads the
    // band, so each number is formed from the same operands as by the two passes.
    rows.Fill(0);
    sweep.Start();
    for (int e = 1; e < n; ++e) {
        rows.Fill(e);
        sweep.Eliminate(e);
    }
    sweep.SubstituteBack(n);
    if (!FaultFlagsRaised()) return FlowSolution::Solved;
    ClearFaultFlags();
    AssembleFlowEquations(st, {K, rhs, kFlowBandColumns, kFlowBandDiagonal}, {dt, gw}, variant);
    return FaultFlagsRaised() ? FlowSolution::AssemblyFlags : FlowSolution::SolveFlags;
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
        TridiagonalSweep sweep(band.data(), columns, rhs);
        sweep.Start();
        for (int i = 1; i <= n - 1; ++i) sweep.Eliminate(i);
        sweep.SubstituteBack(n);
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
