// tests/verification/references.h - the answers the verification record holds the engine
// against, computed here and nowhere else: series solutions, closed forms, quadratures, and
// fine-mesh solutions of the consolidation equations written apart from the engine (nodes on
// the layer boundaries, a different time scheme, much finer meshes).
#pragma once

#include <functional>
#include <vector>

namespace bermwise::verification {

/// Terzaghi's average degree of consolidation at time factor tv (series, 2000 terms).
double StepDegree(double tv);

/// Olson's average degree of consolidation under a load that rises linearly from 0 at time
/// factor 0 to its full value at tc and stays there (series, 2000 terms); 0 for tv <= 0.
double RampDegree(double tv, double tc);

/// The average degree of consolidation of a layer of thickness H under its own weight, placed at
/// once: an initial excess pressure growing linearly from 0 at its top to its base, the top
/// drained and the base drained or closed (series, 2000 terms, each from the integral of the
/// initial pressure against that boundary problem's eigenfunctions). t = cv t / H² with H the
/// whole thickness whatever the drainage; 0 for t <= 0.
double DepositDegree(double t, bool drainedBottom);

/// One lift of a layer deposited in lifts: at `time` [days] the layer's top rises by `thickness`
/// [m] of fresh material.
struct Lift {
    double time;
    double thickness;
};

/// The settlement [m] at each of `times` (days, increasing) of a layer built up in lifts on a
/// closed base, drained at its top, of compressibility mv, cv and submerged unit weight w: at a
/// lift the fresh material starts with the excess pressure of its own weight above each point
/// (w times the depth below the new top) and everything below it gains w times the lift's
/// thickness; between lifts the excess pressure diffuses with cv, held 0 at the top. Solved by
/// backward-Euler steps of dt days on nodes `1 / nodesPerMetre` apart from the base up, a node
/// joining the layer when the top passes it; the settlement is mv times the integral of the
/// effective stress gained, w times the depth less the excess pressure.
std::vector<double> LiftedSettlements(const std::vector<Lift>& lifts, double mv, double cv,
                                      double w, double nodesPerMetre, double dt,
                                      const std::vector<double>& times);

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

/// A clay layer of the Cc model for the fine-mesh solution: strain Cs / (1 + e0) log10(s / s0)
/// up to the yield stress pc, then Cc / (1 + e0) log10(s / pc) more; cv = cvs below pc and cvc
/// beyond (the permeability following mv, so that the equation in the strain is a diffusion
/// with cv for its coefficient).
struct CcClay {
    double thickness, e0, cc, cs, s0, pc, cvc, cvs;
    [[nodiscard]] double Strain(double stress) const;
};

/// The settlement [m] at each of `times` (days, increasing) of the clay, drained at both
/// faces, under a load q placed at time 0 on a uniform initial stress s0: the diffusion of the
/// strain, d(strain)/dt = d²Phi/dz² with Phi the integral of cv over the strain, stepped
/// explicitly (steps of 0.4 of the stability limit) on `intervals` equal intervals.
std::vector<double> CcClaySettlements(const CcClay& clay, double q, int intervals,
                                      const std::vector<double>& times);

/// The integral of ln(1 + a / z) over z from 0 to h (closed form), for the settlement of a
/// continuous layer whose effective stress grows linearly from 0 at its top.
double LogLoadIntegral(double h, double a);

/// The integral of f over [0, h] on a mesh graded towards 0 (z = h s³, Simpson's rule on 20000
/// intervals of s), for integrands with an integrable singularity at 0.
double GradedIntegral(double h, const std::function<double(double)>& f);

/// The vertical stress per unit surface load at depth 1 below a point, of a uniform load on
/// the rectangle x1 <= x <= x2, y1 <= y <= y2 around it (lengths in units of the depth):
/// Boussinesq's point solution integrated over the rectangle, in y in closed form, in x by
/// Simpson's rule on 20000 intervals of atan x. A side beyond 1e4 counts as unbounded.
double RectangleStress(double x1, double x2, double y1, double y2);

/// Osterberg's influence factor of half an embankment strip: the vertical stress per unit of
/// the embankment's load at depth z below the edge of its crest, a the width of the slope, b
/// the half width of the crest (the load rises linearly over a and stays over b).
double OsterbergFactor(double a, double b, double z);

}  // namespace bermwise::verification
