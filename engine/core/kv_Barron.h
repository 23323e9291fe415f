// engine/core/kv_Barron.h - vertical drains: one radial drain cell of 30 points per element of a
// drained layer, solved implicitly every step; the drained element's pore pressure becomes the
// cell's weighted mean.
#pragma once

#include <cstdint>

#include "engine/core/engine_state.h"
#include "project/delmdMain.h"

namespace bermwise::engine {

/// DrainCount := BuildDrainTable(project); when it is positive DrainPoreA is sized to
/// 0..31 x 0..DrainCount and zeroed. Called once per calculation, after the element column.
void InitDrains(const project::ProjectData& project);

/// Fills DrainElem, DrainElemLayer and DrainFactor for every element of every drained layer,
/// ordered by layer, then element. Returns the number of drained elements.
std::int16_t BuildDrainTable(const project::ProjectData& project);

/// The cell length measure R [m^2] of a drained layer: de^2 * n / BarronRatio(n).
double DrainFactorOf(const project::ModelRecord& layer);

/// The tabulated spacing ratio (about 100 n / F(n)), piecewise linear, flat beyond its ends.
double BarronRatio(double x);

/// Builds the equations of all drain cells into K (rows 30 (k - 1) + j) and rhs.
void AssembleDrainEquations(BandMatrix& K, Table<double>& rhs, int columns, int diagonal,
                            double dt, double gw);

/// Solves the drain cells of the step and sets each drained element's ElemPore to its cell's
/// weighted mean. Does nothing when DrainCount is 0.
void ApplyDrains(double dt, BandMatrix& K, Table<double>& rhs, double gw);

}  // namespace bermwise::engine
