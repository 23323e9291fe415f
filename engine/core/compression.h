// engine/core/compression.h - compression models: compressibility and permeability of every
// element, the shared table and bilogarithmic functions, and the compression increment of a time
// step, with the time-dependent (creep) forms of the Cc and Cc' models.
#pragma once

#include "engine/core/engine_state.h"
#include "project/project.h"

namespace bermwise::engine {

// ---- compressibility, permeability and the shared model functions --------------------------

/// log10(e) as the models store it; it turns natural logarithms into decimal ones.
inline constexpr double kLog10E = 0.434294481903252;

/// Recomputes ElemMv and ElemPerm of elements 1..ElemCount, in order, from their present
/// effective stress, yield stress, state and void ratio (models 2..5; model 0 and 1 keep their
/// mv). Non-consolidating elements and elements without a layer get permeability 0. There are
/// no checks: a zero stress, a zero or negative table entry or two equal neighbouring table
/// pressures leave inf or NaN and raise the floating-point flags, which the caller's phase turns
/// into its code; a layer number outside the project is a TableIndexError.
void UpdateMvAndPermeability(EngineState& st, const project::ProjectData& project);

/// mv of element i's layer table (pairs p - mv) at stress p: 0 for an empty table, the single
/// value for one pair, else the straight line in log mv - log p of the segment holding p,
/// extrapolated along the first or last segment outside the table; p is floored at 0.0001.
double MvFromTable(const EngineState& st, int i, double p, const project::ProjectData& project);

/// Void ratio of element i's layer table (pairs p - e) at stress p: the straight line in
/// e - log p of the segment holding p (the first or last segment outside the table); the
/// pressures are floored at 0.0001. A table of fewer than two pairs is a TableIndexError.
double VoidRatioFromTable(const EngineState& st, int i, double p,
                          const project::ProjectData& project);

/// True when element i switches to the over-consolidated coefficient of consolidation below its
/// yield stress: models 3 and 4 always, models 2 and 5 when the layer's CrMode is 1.
bool UsesOverconsolidatedCv(const EngineState& st, int i, const project::ProjectData& project);

// ---- compression increments of a time step --------------------------------------------------

/// Writes ElemDSettle(i), the compression of element i in this step (positive for compression),
/// for i = 1..ElemCount, from the effective-stress increment ElemLoadPore(i) - ElemPore(i) and
/// the element's model; SecondaryMode 1 and other non-zero values of models 3 and 4 go to the
/// closed and rate forms below. Model numbers above 5 leave their entry as it was. No checks:
/// a zero stress or yield stress raises the floating-point flags for the caller's phase.
void ComputeCompressionIncrements(EngineState& st, const ElemTable<double>& ElemLoadPore,
                                  ElemTable<double>& ElemDSettle,
                                  const project::ProjectData& project);
/// The same, keeping the e - log p model's void ratios at the step's final stresses in voids
/// for the next step, which starts from them (the results are the same bits).
void ComputeCompressionIncrements(EngineState& st, const ElemTable<double>& ElemLoadPore,
                                  ElemTable<double>& ElemDSettle,
                                  const project::ProjectData& project, TableVoidRatios& voids);

/// The void ratio reached when element i's stress goes from p1 to p2 with index C in the
/// log(1+e) - log p law, starting from its present void ratio; strain receives the compressive
/// strain of that change measured against 1 + e0. The element's state is not changed.
double BilogStrain(const EngineState& st, double p1, double p2, double C, int i, double& strain);

// ---- time-dependent compression (SecondaryMode 1 and other non-zero values) ----------------

/// The lines a model's elastic and plastic strains follow in the time-dependent forms: e - log p
/// with the indices Cc and Cs (the Cc model), or log(1 + e) - log p (the Cc' model).
enum class StrainLines { SemiLog, Bilog };

/// Closed form (SecondaryMode 1) for element i along lines: writes ElemDSettle(i), the
/// step's compression [m] for the effective-stress increment dSigma. The first step whose final
/// stress reaches ElemYield marks the element yielded (ElemYielded, ElemYieldTime :=
/// StepTimeNow); from then on the total strain is the elastic strain from the initial stress
/// plus alpha ln(1 + t V0 / alpha exp(f / alpha)), t the time since that step, less what
/// ElemSettle holds. Before yielding: the swelling line only. No checks: alpha 0, a zero stress
/// or an overflowing exponential raise the floating-point flags for the caller's phase.
void ClosedFormCompression(EngineState& st, int i, double dSigma, ElemTable<double>& ElemDSettle,
                           const project::ProjectData& project, StrainLines lines);

/// Rate form (SecondaryMode other than 0 and 1) for element i along lines: writes
/// ElemDSettle(i), the elastic compression of the step plus, once yielded (as above),
/// StepDtNow V0 exp((f - ElemCreepStrain) / alpha) of visco-plastic strain, which it adds to
/// ElemCreepStrain(i). Faults as for the closed form.
void RateFormCompression(EngineState& st, int i, double dSigma, ElemTable<double>& ElemDSettle,
                         const project::ProjectData& project, StrainLines lines);

/// Cc'-model strains of element i at stress p, from its initial stress, initial yield stress,
/// e0, Cc and Cs: X, the distance between the compression line (from the initial yield stress)
/// and the swelling line, as strain (0 at the initial yield stress); Y, the swelling-line
/// strain from the initial stress to p. No checks (a zero stress raises the flags).
void BilogExcessStrain(const EngineState& st, int i, double p, double& X, double& Y);

}  // namespace bermwise::engine
