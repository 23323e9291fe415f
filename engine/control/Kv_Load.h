// engine/control/Kv_Load.h - the loads of a time step as increments of total vertical stress:
// fill and excavation, the submergence load, water-head changes, and the stress file's loads
// with the rectangle influence factors.
#pragma once

#include <cstdint>

#include "engine/core/engine_state.h"
#include "project/delmdMain.h"

namespace bermwise::engine {

// ---- fill, submergence and water heads ------------------------------------------------------

/// The fill placed or removed in step s by its stage's last fill or removal load: a thickness
/// load adds UnitWeight x StepRise(s), an elevation load UnitWeight x (StepLevel(s) -
/// SurfaceLevel); the increment goes to ElemLoadPore of every element, to ElemPore of the
/// consolidating ones and to points 1..30 of every drain cell of a consolidating element, and
/// SurfaceLevel moves by the change. A stage without such a load adds nothing.
void ApplyFillLoad(int s, ElemTable<double>& ElemLoadPore, const project::ProjectData& project);

/// The submergence load BuoyLoad(s) of step s: distributed by the layers' influence factors of
/// the stress file's rectangles when there are any, else added whole to every element
/// (ElemLoadPore; ElemPore of the consolidating ones).
void ApplyBuoyLoad(int s, const Table<double>& BuoyLoad, ElemTable<double>& ElemLoadPore,
                   const project::ProjectData& project);

/// The water-head loads of step s's stage: every element of the drainage layer the load names
/// (its Layer-th drainage layer from the top) gets ElemPore := WaterUnitWeight x Height. A load
/// naming a drainage layer the profile does not have (Layer outside 1..50, or beyond the
/// profile's drainage layers) changes nothing. ElemLoadPore is not changed.
void ApplyHeadChanges(int s, const project::ProjectData& project);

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
