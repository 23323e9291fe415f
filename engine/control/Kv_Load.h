// engine/control/Kv_Load.h - the loads of a time step as increments of total vertical stress:
// fill and excavation, the submergence load, water-head changes, and the stress file's loads
// with the rectangle influence factors.
#pragma once

#include <cstdint>

#include "engine/core/engine_state.h"
#include "project/delmdMain.h"

namespace bermwise::engine {

// ---- written with the engine core -----------------------------------------------------------
// (ApplyFillLoad, ApplyBuoyLoad, ApplyHeadChanges are declared here by the engine core.)

// ---- stress file ----------------------------------------------------------------------------

/// Per-layer loads of the stress file whose time has come at step s: while the cursor's record
/// is due, adds its LayerLoads to ElemLoadPore (and ElemPore of consolidating elements) and
/// advances the cursor. Only when the project uses a stress file.
void ApplyStressFileLoads(int s, std::int16_t& cursor, ElemTable<double>& ElemLoadPore,
                          const project::ProjectData& project);

/// At pass start: adds the records with StartTime <= 0 to the initial effective stresses (and
/// raises the yield stresses they exceed), advancing the cursor.
void ApplyInitialStressFileLoads(std::int16_t& cursor, const project::ProjectData& project);

/// Fills LayerInfluence with the summed influence factors (at most 1) of the rectangles active
/// at step s. False when the project uses no stress file or it has no rectangles.
bool ComputeLayerInfluence(int s, const project::ProjectData& project);

/// Vertical stress under the point per surface load q of a uniformly loaded rectangle B x L
/// offset by (dx, dy), at depth z (negative downwards; 0 is taken as -0.001, z > 0 gives 0).
double RectInfluence(double q, double z, double B, double L, double dx, double dy);

/// The elastic half-space's influence factor under the corner of a rectangle m z by n z, with
/// the signs of m and n.
double CornerInfluence(double m, double n);

}  // namespace bermwise::engine
