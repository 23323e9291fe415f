// engine/core/kv_calc.h - compression models: compressibility and permeability of every element,
// the shared table and bilogarithmic functions, and the compression increment of a time step,
// with the time-dependent (creep) forms of the Cc and Cc' models.
#pragma once

#include "engine/core/engine_state.h"
#include "project/delmdMain.h"

namespace bermwise::engine {

// ---- written with the engine core -----------------------------------------------------------
// (UpdateMvAndPermeability, MvFromTable, VoidRatioFromTable, BilogStrain, UsesOverconsolidatedCv,
//  ComputeCompressionIncrements are declared here by the engine core.)

/// The void ratio reached when element i's stress goes from p1 to p2 with index C in the
/// log(1+e) - log p law, starting from its present void ratio; strain receives the compressive
/// strain of that change measured against 1 + e0. The element's state is not changed.
double BilogStrain(double p1, double p2, double C, int i, double& strain);

// ---- time-dependent compression (SecondaryMode 1 and other non-zero values) ----------------

/// Closed form (SecondaryMode 1) for element i of model 3 or 4: writes ElemDSettle(i) for the
/// step's effective-stress increment dSigma, with the yield bookkeeping of the element.
void ClosedFormCompression(int i, double dSigma, ElemTable<double>& ElemDSettle,
                           const project::ProjectData& project);

/// Rate form (SecondaryMode other than 0 and 1) for element i of model 3 or 4: writes
/// ElemDSettle(i) and advances ElemCreepStrain(i).
void RateFormCompression(int i, double dSigma, ElemTable<double>& ElemDSettle,
                         const project::ProjectData& project);

/// Cc'-model strains of element i at stress p: X, the distance between the compression line and
/// the swelling line; Y, the swelling-line strain from the initial stress to p.
void BilogExcessStrain(int i, double p, double& X, double& Y);

}  // namespace bermwise::engine
