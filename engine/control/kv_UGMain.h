// engine/control/kv_UGMain.h - the calculation driver and the operations around the numerical
// core: one whole calculation of a project, the step state update, the definitions file with
// the self-weight deposition, and the stress file.
#pragma once

#include <string>

#include "engine/core/engine_state.h"
#include "project/delmdMain.h"

namespace bermwise::engine {

// ---- written with the engine core -----------------------------------------------------------
// (RunCalculation, UpdateStressState, UpdateCurrentThickness, UpdateSettlement, ComputeBuoyLoad,
//  SolveInitialSteadyState are declared here by the engine core.)

// ---- definitions file and self-weight deposition -------------------------------------------

/// Reads the definitions file into defs (starting from IniLevel -1e10 and everything else 0).
/// False on a read fault: the file cannot be read, a block is not closed by "END", or a line
/// has more than 100 tokens.
[[nodiscard]] bool ReadDefinitions(const std::string& path, SelfWeightDefs& defs);

/// Before the first pass: holds back every layer and element above IniLevel, and keeps the
/// layers' Drains and UnitWeight as read in defs.
void StartSelfWeight(project::ProjectData& project, SelfWeightDefs& defs);

/// At the start of a step ending at time t: deposits the first due deposition load.
void ApplyDeposition(double gw, double t, project::ProjectData& project, SelfWeightDefs& defs,
                     ElemTable<double>& ElemLoadPore);

/// At the end of a self-weight calculation (normal and fault path, after RestoreModelTypes):
/// puts every layer's Drains and UnitWeight back as they were read.
void EndSelfWeight(project::ProjectData& project, const SelfWeightDefs& defs) noexcept;

// ---- stress file ----------------------------------------------------------------------------

/// Reads the project's stress file into the stress-file tables when the project uses one.
/// Sets EngineError to 7002 when the file does not exist, and to 7003 when it cannot be read or
/// has value lines before its first "TIME" line.
void ReadStressFile(const project::ProjectData& project);

}  // namespace bermwise::engine
