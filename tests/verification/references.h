// tests/verification/references.h - the answers the verification record holds the engine
// against, computed here and nowhere else: series solutions, closed forms, quadratures, and
// fine-mesh solutions of the consolidation equations written apart from the engine (nodes on
// the layer boundaries, a different time scheme, much finer meshes).
#pragma once

#include <vector>

namespace bermwise::verification {

/// Terzaghi's average degree of consolidation at time factor tv (series, 2000 terms).
double StepDegree(double tv);

/// Olson's average degree of consolidation under a load that rises linearly from 0 at time
/// factor 0 to its full value at tc and stays there (series, 2000 terms); 0 for tv <= 0.
double RampDegree(double tv, double tc);

/// A consolidating layer of a column for the fine-mesh solution.
struct ColumnLayer {
    double thickness;  ///< [m]
    double mv;         ///< [m²/kN]
    double cv;         ///< [m²/day]
};

/// The settlement [m] at each of `times` (days, increasing) of a column of consolidating
/// layers, top down, under a load q [kN/m²] placed at time 0, drained at the top and (when
/// asked) at the bottom; between the layers the pressure and the flow are continuous. Solved
/// on `nodesPerMetre` nodes per metre with a node on every layer boundary, the flow k / h
/// between neighbours (k = cv mv gw), Crank-Nicolson steps of dt days started by four
/// backward-Euler half steps (so the load's jump at the drained faces does not ring).
std::vector<double> ColumnSettlements(const std::vector<ColumnLayer>& layers, bool drainedBottom,
                                      double q, double gw, double nodesPerMetre, double dt,
                                      const std::vector<double>& times);

/// The degree of consolidation of a drain cell of 30 points whose first point is the drain,
/// the others a cell width apart (the first half a width from the drain), the last with no
/// flow beyond it, a uniform excess pressure at time 0, its mean weighted by the distance
/// index j - 1 of point j: the exact solution of the cell's diffusion equation (series, 2000
/// terms) sampled at the points. tau = c t / w² with w² the cell width squared.
double DrainCellDegree(double tau);

/// Barron's drain function F(n) of the ideal drain: U = 1 - exp(-8 Th / F(n)).
double BarronDrainFunction(double n);

/// The spacing ratio as the host tabulates it (value x 100), n the cell diameter over the drain
/// diameter, straight between its breakpoints; 6500 at or below 1.2, 1500 beyond 50.
double HostSpacingRatio(double n);

}  // namespace bermwise::verification
