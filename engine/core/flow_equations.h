// engine/core/flow_equations.h - the flow equations of a time step (one pore-water pressure per
// element, stepped fully implicitly) and the band solver they and the drain cells share.
#pragma once

#include "engine/core/engine_state.h"

namespace bermwise::engine {

/// Assembly variants of the flow equations, chosen by the project's SolverMethod.
inline constexpr int kOwnPermeabilityVariant = 0;
inline constexpr int kHarmonicMeanVariant = 1;

/// Fills rows 1..ElemCount of K (band of `columns` columns, diagonal in column `diagonal`) and
/// rhs with the backward-Euler equations of the consolidation of the column over dt [days] with
/// water unit weight gw. A non-consolidating element is held at its pressure (identity row); a
/// consolidating one couples to its neighbours by 2 k / H^2 towards a held neighbour and, between
/// two consolidating ones, by its own k / H^2 (variant 0) or the harmonic mean
/// 2 k1 k2 / (k1 + k2) / (H1 H2) (variant 1); the first and last element see an impermeable face.
/// Any other variant leaves K and rhs as they are. No checks: a consolidating element of zero
/// thickness raises the floating-point flags for the caller's phase; a K or rhs too small for
/// ElemCount rows is a TableIndexError.
void AssembleFlowEquations(const EngineState& st, const BandSystem& system, StepCoefficients step,
                           int variant);

/// What AssembleAndSolveFlowEquations did.
enum class FlowSolution {
    Solved,         ///< rhs holds the pressures; no floating-point flag was raised
    AssemblyFlags,  ///< the assembly raised a floating-point flag
    SolveFlags,     ///< the assembly raised none, the elimination did
    NotTried,       ///< an unknown variant or no element: nothing was solved
};

/// AssembleFlowEquations(st, K, rhs, 3, 2, dt, gw, variant) followed by
/// SolveBandSystem(K, rhs, ElemCount, 2), in one pass: each step of the elimination follows the
/// assembly of the row it needs, so that the assembly's divisions overlap the elimination's
/// chain of dependent ones. Every number is the one the two calls give. Called with the
/// floating-point flags clear; when the pass raises one, the assembly is repeated on its own to
/// tell which of the two raised it, and the flags are left as they come. NotTried for an
/// unknown variant or no element, where the two calls do what they do on their own; a K or rhs
/// too small for ElemCount rows is the assembly's TableIndexError.
[[nodiscard]] FlowSolution AssembleAndSolveFlowEquations(const EngineState& st, BandMatrix& K,
                                                         Table<double>& rhs, double dt, double gw,
                                                         int variant);

/// Solves K x = F in place by Gaussian elimination without pivoting. K is an n-row band of
/// half-band nb: the full entry A(i, j), |j - i| < nb, lives at K(i, j - i + nb); rows, columns
/// and F are numbered from 1. On return F holds x and K the upper band scaled to a unit
/// diagonal; the lower band is left as it was. Pivots are not tested: a zero pivot leaves inf or
/// NaN in F and raises the floating-point flags, which the caller's phase check turns into its
/// code. An n or nb that does not fit K is a TableIndexError. Allocates nothing; work ~ n nb^2.
void SolveBandSystem(BandMatrix& K, Table<double>& F, int n, int nb);

}  // namespace bermwise::engine
