// engine/control/loads.h - the loads of a time step as increments of total vertical stress:
// fill and excavation, the submergence load, water-head changes, and the stress file's loads
// with the rectangle influence factors.
#pragma once

#include <cstdint>

#include "engine/core/engine_state.h"
#include "project/project.h"

namespace bermwise::engine {

// ---- fill, submergence and water heads ------------------------------------------------------

/// The fill placed or removed in step s by its stage's last fill or removal load: a thickness
/// load adds UnitWeight x StepRise(s), an elevation load UnitWeight x (StepLevel(s) -
/// SurfaceLevel); the increment goes to ElemLoadPore of every element, to ElemPore of the
/// consolidating ones and to points 1..30 of every drain cell of a consolidating element, and
/// SurfaceLevel moves by the change. A stage without such a load adds nothing.
void ApplyFillLoad(EngineState& st, int s, ElemTable<double>& ElemLoadPore,
                   const project::ProjectData& project);

/// The submergence load BuoyLoad(s) of step s: distributed by the layers' influence factors of
/// the stress file's rectangles when there are any, else added whole to every element
/// (ElemLoadPore; ElemPore of the consolidating ones).
void ApplyBuoyLoad(EngineState& st, int s, const Table<double>& BuoyLoad,
                   ElemTable<double>& ElemLoadPore, const project::ProjectData& project);

/// The water-head loads of step s's stage: every element of the drainage layer the load names
/// (its Layer-th drainage layer from the top) gets ElemPore := WaterUnitWeight x Height. A load
/// naming a drainage layer the profile does not have (Layer outside 1..50, or beyond the
/// profile's drainage layers) changes nothing. ElemLoadPore is not changed.
void ApplyHeadChanges(EngineState& st, int s, const project::ProjectData& project);

// ---- stress file ----------------------------------------------------------------------------

/// Per-layer loads of the stress file whose time has come at step s: while the cursor's record
/// is due (StepTime(s) >= its StartTime), adds its LayerLoads(b) to ElemLoadPore (and ElemPore
/// of consolidating elements) of every element of layer b (the boundary elements at the ends
/// take the layer next to them) and advances the cursor. Only when the project uses a stress
/// file. A record with fewer values than the layers it is asked for is a TableIndexError.
void ApplyStressFileLoads(EngineState& st, int s, std::int16_t& cursor,
                          ElemTable<double>& ElemLoadPore, const project::ProjectData& project);

/// At pass start: adds the records with StartTime <= 0 from the cursor on to ElemStress and
/// ElemInitStress of every element of their layers, raises ElemInitYield and ElemYield to the
/// new stress where it reaches them, and advances the cursor. Only when the project uses a
/// stress file; a record short of a layer is a TableIndexError, as above.
void ApplyInitialStressFileLoads(EngineState& st, std::int16_t& cursor,
                                 const project::ProjectData& project);

/// Fills LayerInfluence(1..LayerDepthCount) with the summed influence factors, at the plan point
/// and each layer's mid-depth, of the rectangles active at step s (StepTime(s) >= StartTime),
/// each factor at most 1, and returns true. False, with nothing changed, when the project uses
/// no stress file or it has no rectangles. Allocates nothing after the first call.
bool ComputeLayerInfluence(EngineState& st, int s, const project::ProjectData& project);

/// Vertical stress under the point of a rectangle B x L loaded by q, the point lying dx and dy
/// beyond the rectangle's far corner (x2, y2), at depth z (negative downwards; 0 is taken as
/// -0.001, z > 0 gives 0): the four corner factors superposed, times q.
double RectInfluence(double q, double z, double B, double L, double dx, double dy);

/// The elastic half-space's influence factor (Newmark's corner solution) under the corner of a
/// rectangle m z by n z, with the signs of m and n: 0 when either is 0, towards 0.25 for large
/// sides (1 by 1: 0.1752). Defined everywhere; raises no floating-point flag for finite
/// arguments.
double CornerInfluence(double m, double n);

}  // namespace bermwise::engine
