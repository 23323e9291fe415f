// engine/control/initial_state.h - the element column of a calculation, the state every pass starts
// from, and the division of the construction stages into time steps.
#pragma once

#include <cstdint>

#include "engine/core/engine_state.h"
#include "project/project.h"

namespace bermwise::engine {

/// Kinds of AddBoundaryElements.
inline constexpr int kDrainageLayerElements = 0;
inline constexpr int kTopBoundaryElement = 1;
inline constexpr int kBottomBoundaryElement = 2;

/// Divides the layers, top down, into the element column: ElemCount, the geometry and material
/// tables, DrainLayerNo (cleared first, so entries beyond the profile's drainage layers are 0),
/// the initial effective stress at every mid-point, and the pass tables ElemPcMode, ElemPcInput
/// and ElemHeadPress. Consolidating layers (ModelType > 0) get Divisions elements (or one per
/// whole metre, at least one); drainage layers three, the outer two of zero thickness; a drained
/// top or bottom of a consolidating layer one zero-thickness element. With the self-weight
/// switch of defs, only layers below its IniLevel weigh in the overburden. A column that needs a
/// 1001st element or node sets EngineError 10001 and stops at once. More than 50 drainage layers
/// is an EngineFault; so is a ModelType that does not fit 16 bits.
void BuildElementColumn(EngineState& st, ElemTable<std::int16_t>& ElemPcMode,
                        ElemTable<double>& ElemPcInput, ElemTable<double>& ElemHeadPress,
                        const project::ProjectData& project, const SelfWeightDefs& defs);

/// Where AddBoundaryElements puts its elements: the kind, and for drainage-layer elements the
/// layer, the layer whose properties they take and the drainage layer's number.
struct BoundaryPlace {
    int kind = kDrainageLayerElements;
    int layer = 0;
    int propLayer = 0;
    int ordinal = 0;
};

/// Appends the zero-thickness top (kind 1) or bottom (kind 2) boundary element, or the three
/// elements of drainage layer `layer` (kind 0), which becomes drainage layer number `ordinal`
/// (1..50; outside is a TableIndexError). False, with EngineError 10001, when an element would
/// be the 1001st.
[[nodiscard]] bool AddBoundaryElements(EngineState& st, const BoundaryPlace& place,
                                       ElemTable<double>& ElemHeadPress,
                                       const project::ProjectData& project);

/// At pass start: zeroes ElemSettle, ElemPerm and the creep tables (ElemYielded, ElemYieldTime,
/// ElemCreepStrain), and points 1..31 of every drain cell's radial profile.
void ClearPassTables(EngineState& st);

/// At pass start: the effective stress, initial and present yield stress, state, pore-water
/// pressure (ElemPore and ElemLoadPore), current thickness, void ratio and initial strain offset
/// of every element, from the element column; ElemInitStress starts again from the division's
/// ElemColumnStress, whatever the previous pass did to it. A negative effective stress sets
/// EngineError 11001 and the pass goes on.
void InitPassState(EngineState& st, ElemTable<std::int16_t>& ElemPcMode,
                   ElemTable<double>& ElemPcInput, ElemTable<double>& ElemHeadPress,
                   ElemTable<double>& ElemLoadPore, const project::ProjectData& project);

/// Divides the stages into time steps: StepCount and the six step tables (stage, end time,
/// length, rise of the fill surface, planned surface elevation, output flag), replaced whole.
/// initialSurface receives the top of the first layer [m]. The planned elevation of a step is
/// formed for every stage, whatever the fill's unit weight, so that a weightless fill given as
/// an elevation still moves the surface to its target. A stage's division count or a step count
/// that does not fit 16 bits is an EngineFault.
void BuildTimeSteps(EngineState& st, double& initialSurface, const project::ProjectData& project);

}  // namespace bermwise::engine
