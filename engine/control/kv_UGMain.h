// engine/control/kv_UGMain.h - the calculation driver and the operations around the numerical
// core: one whole calculation of a project, the step state update, the definitions file with
// the self-weight deposition, and the stress file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine_state.h"
#include "project/delmdMain.h"

namespace bermwise::engine {

// ---- one calculation -------------------------------------------------------------------------

/// Calculates the whole project: checks it, writes the result CSV at csvPath (replacing the old
/// file whole), runs every pass over every time step and records the output steps in
/// project.Results. Always returns; the outcome is EngineError (0 success, else a code that
/// ErrorMessage explains) and SurfaceLevel [m], the surface elevation at the last calculation
/// day. The definitions file "zizyucons.def" is looked for in csvPath's folder.
///
/// Faults: a floating-point overflow, division by zero or invalid operation, a table index out
/// of range or a file that cannot be read inside a phase becomes that phase's code 20001..20008;
/// the same before the first pass becomes 20000 (the general message), except a result file
/// that cannot be opened (7004). After a fault the CSV holds what was written up to it. A
/// CheckInput failure leaves the old CSV untouched. The project's model types (and the drain
/// flags and unit weights) are put back at the end of a self-weight run, on every path.
void RunCalculation(const std::string& csvPath, project::ProjectData& project) noexcept;

// ---- the state of a step --------------------------------------------------------------------

/// After a step's pore pressures and compressions: effective stress (+ ElemLoadPore - ElemPore),
/// accumulated compression, carry-over ElemLoadPore := ElemPore, yield stress and state, void
/// ratio, the strain hardening of the Cc model and its floor of the effective stress.
void UpdateStressState(ElemTable<double>& ElemLoadPore, const ElemTable<double>& ElemDSettle);

/// For layers with Ech: ElemCurThick -= ElemDSettle, never below 0.0001.
void UpdateCurrentThickness(const ElemTable<double>& ElemDSettle,
                            const project::ProjectData& project);

/// StepSettle(s) := the total compression of the column; from step 2 on SurfaceLevel falls by
/// the step's increase of it (the first step's settlement does not lower the surface).
void UpdateSettlement(int s, Table<double>& StepSettle);

/// BuoyLoadNew(s): from step 2 on, while the surface (as a 32-bit float) stands above the water
/// level, the step's settlement increment times -FloatFactor; else 0.
void ComputeBuoyLoad(int s, const Table<double>& StepSettle, Table<double>& BuoyLoadNew,
                     const project::ProjectData& project);

/// When the project's InitialStressSolve is set: replaces the initial pore pressures by the
/// steady state of the flow equations (permeabilities x 1e11, a step of 1e11 days), lowers the
/// yield stresses by the solved pressures and turns the difference into effective stress. The
/// step's compressions are cleared first, so the stress update adds no compression. Nothing
/// otherwise. A SolverMethod other than 0 and 1 assembles nothing and the solve faults.
void SolveInitialSteadyState(BandMatrix& FlowMatrix, Table<double>& FlowRhs, int bandwidth,
                             int halfBandwidth, ElemTable<double>& ElemLoadPore,
                             ElemTable<double>& ElemDSettle, ElemTable<std::int16_t>& ElemPcMode,
                             ElemTable<double>& ElemPcInput, ElemTable<double>& ElemHeadPress,
                             const project::ProjectData& project);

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
