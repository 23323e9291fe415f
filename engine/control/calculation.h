// engine/control/calculation.h - the calculation driver and the operations around the numerical
// core: one whole calculation of a project, the step state update, the definitions file with
// the self-weight deposition, and the stress file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/engine_state.h"
#include "engine/core/step_history.h"
#include "project/project.h"

namespace bermwise::engine {

// ---- one calculation -------------------------------------------------------------------------

/// Calculates the whole project: checks it, writes the result CSV at csvPath (replacing the old
/// file whole), runs every pass over every time step and records the output steps in
/// project.Results. Always returns; the outcome is EngineError (0 success, else a code that
/// ErrorMessage explains) and SurfaceLevel [m], the surface elevation at the last calculation
/// day, in the calling thread's TheEngineState(). The definitions file "zizyucons.def" is looked
/// for in csvPath's folder.
///
/// Faults: a floating-point overflow, division by zero or invalid operation, a table index out
/// of range or a file that cannot be read inside a phase becomes that phase's code 20001..20008;
/// the same before the first pass becomes 20000 (the general message), except a result file
/// that cannot be opened (7004). After a fault the CSV holds what was written up to it. A
/// CheckInput failure leaves the old CSV untouched. The project's model types (and the drain
/// flags and unit weights) are put back at the end of a self-weight run, on every path.
void RunCalculation(const std::string& csvPath, project::ProjectData& project) noexcept;

/// RunCalculation on the caller's own state st, which receives the outcome; the driver's pass
/// tables belong to this one calculation. Calculations on different states (and different
/// projects and result files) may run at the same time on different threads.
void RunCalculation(const std::string& csvPath, project::ProjectData& project,
                    EngineState& st) noexcept;

/// What a caller asks of a calculation beyond its results.
struct CalculationOptions {
    /// False: no result CSV is made and no file changes (the definitions file is still looked
    /// for in csvPath's folder); the project's results are recorded as usual. For calculations
    /// whose CSV nobody reads: the fits, the samples of a probabilistic seek, charts in memory.
    bool WriteResultFile = true;
    /// False: the result CSV is committed without waiting for the disk (see
    /// platform::TextSink::SkipSync), for a calculation whose CSV the next one replaces (a goal
    /// seek's before its last); the caller syncs the one that stays (FileSystem::SyncFile).
    bool DurableResultFile = true;
    /// When set, filled with every time step of the last pass; emptied first. Its storage is
    /// sized once before the first step, so the steps allocate nothing.
    StepHistory* History = nullptr;
};

/// RunCalculation on the caller's state with options; the same outcome and the same results
/// as without them, bit for bit.
void RunCalculation(const std::string& csvPath, project::ProjectData& project, EngineState& st,
                    const CalculationOptions& options) noexcept;

/// What a calculation leaves for its caller: EngineError (0 success, else a code that
/// ErrorMessage explains) and SurfaceLevel [m], the surface elevation at the last calculation
/// day (after a fault, whatever it had reached).
struct CalculationOutcome {
    std::int16_t EngineError = 0;
    double SurfaceLevel = 0;
};

/// RunCalculation on a state of its own, made for this calculation and freed after it; returns
/// the outcome instead of leaving it in any state. Safe to call from several threads at once
/// for different projects and result files.
[[nodiscard]] CalculationOutcome CalculateProject(const std::string& csvPath,
                                                  project::ProjectData& project) noexcept;

/// CalculateProject with options.
[[nodiscard]] CalculationOutcome CalculateProject(const std::string& csvPath,
                                                  project::ProjectData& project,
                                                  const CalculationOptions& options) noexcept;

/// The place and value of the input fault a calculation with the result file csvPath ended
/// with (engine::FaultPlace, with the definitions file beside csvPath read as the calculation
/// reads it): the line a person reads under the code's message. Empty when the code is no input
/// fault of this project, or anything fails on the way.
[[nodiscard]] std::string InputFaultPlace(std::int16_t code, const std::string& csvPath,
                                          const project::ProjectData& project) noexcept;

// ---- the state of a step --------------------------------------------------------------------

/// After a step's pore pressures and compressions: effective stress (+ ElemLoadPore - ElemPore),
/// accumulated compression, carry-over ElemLoadPore := ElemPore, yield stress and state, void
/// ratio, the strain hardening of the Cc model and its floor of the effective stress.
void UpdateStressState(EngineState& st, ElemTable<double>& ElemLoadPore,
                       const ElemTable<double>& ElemDSettle);

/// For layers with Ech: ElemCurThick -= ElemDSettle, never below 0.0001.
void UpdateCurrentThickness(EngineState& st, const ElemTable<double>& ElemDSettle,
                            const project::ProjectData& project);

/// StepSettle(s) := the total compression of the column; from step 2 on SurfaceLevel falls by
/// the step's increase of it (the first step's settlement does not lower the surface).
void UpdateSettlement(EngineState& st, int s, Table<double>& StepSettle);

/// BuoyLoadNew(s): from step 2 on, while the surface (as a 32-bit float) stands above the water
/// level, the step's settlement increment times -FloatFactor; else 0.
void ComputeBuoyLoad(const EngineState& st, int s, const Table<double>& StepSettle,
                     Table<double>& BuoyLoadNew, const project::ProjectData& project);

/// When the project's InitialStressSolve is set: replaces the initial pore pressures by the
/// steady state of the flow equations (permeabilities x 1e11, a step of 1e11 days), lowers the
/// yield stresses by the solved pressures and turns the difference into effective stress. The
/// step's compressions are cleared first, so the stress update adds no compression. Nothing
/// otherwise. A SolverMethod other than 0 and 1 assembles nothing and the solve faults.
/// It reads and writes the pass tables' FlowMatrix, FlowRhs, ElemLoadPore, ElemDSettle,
/// ElemPcMode and ElemPcInput.
void SolveInitialSteadyState(const StepContext& step);

// ---- definitions file and self-weight deposition -------------------------------------------

/// Reads the definitions file at path into defs, which is first reset (IniLevel -1e10, all else
/// zero): the keywords CALCZIZYU, INILEVEL and LOADMETHOD, the MATERIAL and LOADDATA blocks up
/// to their "END" lines (lines with too few tokens skipped), nothing else. Keywords are
/// case-sensitive; numbers are read from the leading numeric part of a token and whole numbers
/// rounded, halves to even. False on a read fault, with defs partly read: the file cannot be
/// read, a block is not closed by "END", a line has more than 100 tokens, or a whole number does
/// not fit 32 bits.
[[nodiscard]] bool ReadDefinitions(const std::string& path, SelfWeightDefs& defs);

/// Before the first pass of a self-weight calculation: every layer keeps its ModelType, Drains
/// and UnitWeight in defs (the project's SavedModelType is left alone); a layer whose mid-elevation
/// lies above IniLevel becomes drained water of the drainage model (Drains set, ModelType 0,
/// UnitWeight the project's WaterUnitWeight) until EndSelfWeight. Every element whose mid-point
/// lies above IniLevel (strictly) is held back: not consolidating, model 0, state 1, pending, with
/// its model and whether it consolidated kept.
void StartSelfWeight(EngineState& st, project::ProjectData& project, SelfWeightDefs& defs);

/// At the start of a step ending at time t [days], with water unit weight gw: uses up the
/// first load of defs not yet done whose DueTime has come (one per step) and deposits the held
/// back, once consolidating elements below its level (an elevation, raised by the settlement so
/// far with LoadMethod 1; or a thickness above the current top with ByThickness). With a
/// material they consolidate again with its void ratio and stress. The deposit's weight goes to
/// ElemLoadPore (and ElemPore of consolidating elements) of it and everything below; the
/// surface rises by its thickness. A Material number beyond the table is a TableIndexError.
void ApplyDeposition(EngineState& st, double gw, double t, project::ProjectData& project,
                     SelfWeightDefs& defs, ElemTable<double>& ElemLoadPore);

/// At the end of a self-weight calculation (normal and fault path): puts every layer's
/// ModelType, Drains and UnitWeight back as StartSelfWeight kept them; without a start (nothing
/// kept) it changes nothing. Never fails.
void EndSelfWeight(project::ProjectData& project, const SelfWeightDefs& defs) noexcept;

// ---- stress file ----------------------------------------------------------------------------

/// When the project uses a stress file: rebuilds the stress-file tables from it ("TIME t"
/// records with one value line per layer, "FT t x1 x2 y1 y2" rectangles, "FLOATPOINT x y"; other
/// lines ignored), with PointX and PointY 0 unless the file gives them, and the layer
/// mid-depths when it has rectangles. Sets EngineError to 7002 when the file does not exist, and
/// to 7003 when it cannot be read, has a value line before its first "TIME" line or more records
/// than 32767; the tables are then left empty. Nothing when the project uses no stress file.
void ReadStressFile(EngineState& st, const project::ProjectData& project);

}  // namespace bermwise::engine
