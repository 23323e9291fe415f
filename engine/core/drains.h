// engine/core/drains.h - vertical drains: one radial drain cell of 30 points per element of a
// drained layer, solved implicitly every step; the drained element's pore pressure becomes the
// cell's weighted mean.
#pragma once

#include <cstdint>

#include "engine/core/engine_state.h"
#include "project/project.h"

namespace bermwise::engine {

/// DrainCount := BuildDrainTable(project), and DrainPoreA sized to points 0..31 of cells
/// 0..DrainCount, all zero. Called once per calculation, after the element column (it reads
/// ElemCount, ElemPropLayer and ElemConsol).
void InitDrains(EngineState& st, const project::ProjectData& project);

/// Rebuilds DrainElem, DrainElemLayer and DrainFactor with one entry per element of every layer
/// whose Drains is set, ordered by layer, then element. An element that does not consolidate
/// gets layer 0 and factor 0: its cell cannot be formed, and the drain phase fails on it.
/// Returns the number of drained elements.
std::int16_t BuildDrainTable(EngineState& st, const project::ProjectData& project);

/// The cell length measure R [m^2] of a drained layer: de^2 n / BarronRatio(n), with the cell
/// diameter de = 1.13 DrainPitch (square pattern, DrainPattern non-zero) or 1.05 DrainPitch
/// (triangular) and n = de / DrainRadius (the drain's diameter). No checks: a zero diameter
/// gives inf or NaN and raises the floating-point flags.
double DrainFactorOf(const project::ModelRecord& layer);

/// The spacing ratio n of a drained layer: the equivalent cell diameter (1.13 times the pitch for
/// a square pattern, 1.05 for a triangular one) over the drain diameter.
double DrainSpacingRatio(const project::ModelRecord& layer);

/// The tabulated spacing ratio (about 100 n / F(n), F Barron's drain function), piecewise
/// linear between its breakpoints 1.2 .. 50, each breakpoint ending its segment; 6500 at and
/// below 1.2, 1500 beyond 50; NaN for NaN.
double BarronRatio(double x);

/// Builds the implicit equations of step length dt [days] of every drain cell k into rows
/// 30 (k - 1) + j (point j) of K, whose column `diagonal` holds the point's coefficient and the
/// columns beside it those towards the drain and the outer edge, and into rhs; point 1 (the
/// drain) is fixed at zero, point 30 lets no water out, and a point with neither storage nor
/// flow keeps its pressure. A K whose column count is not `columns`, a band that does not fit
/// it, or K or rhs with fewer rows than the cells need is a TableIndexError. A zero factor
/// divides by zero (the flags are the caller's phase fault).
void AssembleDrainEquations(EngineState& st, const BandSystem& system, StepCoefficients step);

/// The drain phase of a step: assembles and solves every cell (K: 3 columns, at least
/// 30 DrainCount rows; rhs as many), keeps the solution in DrainPoreA and sets each drained
/// element's ElemPore to the cell mean weighted by the distance index j - 1 (exactly 0 when the
/// cell holds no excess pressure). Does nothing when DrainCount is 0. Faults as for
/// AssembleDrainEquations; nothing is caught. Allocates nothing; work ~ 30 DrainCount.
void ApplyDrains(EngineState& st, double dt, BandMatrix& K, Table<double>& rhs, double gw);

}  // namespace bermwise::engine
