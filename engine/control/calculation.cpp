// engine/control/calculation.cpp - the calculation driver: set-up, passes, steps, and the one place
// where faults become codes.
#include "engine/control/calculation.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/control/initial_state.h"
#include "engine/control/loads.h"
#include "engine/core/compression.h"
#include "engine/core/drains.h"
#include "engine/core/error_codes.h"
#include "engine/core/fault_flags.h"
#include "engine/core/flow_equations.h"
#include "engine/io/engine_io.h"
#include "text/paths.h"

namespace bermwise::engine {
namespace {

// The phase marker: which part of the calculation a fault belongs to. Set-up faults have no
// code of their own in the host; they are reported with one whose message is the general one.
enum class Phase : std::int16_t {
    SetUp = Code(ErrorCode::SetUpFault),
    PassSetUp = Code(ErrorCode::PassSetUpFault),
    Loads = Code(ErrorCode::LoadsFault),
    Assembly = Code(ErrorCode::AssemblyFault),
    Solve = Code(ErrorCode::SolveFault),
    Drains = Code(ErrorCode::DrainsFault),
    Compression = Code(ErrorCode::CompressionFault),
    Stress = Code(ErrorCode::StressFault),
    Update = Code(ErrorCode::UpdateFault),
};

constexpr std::int16_t kResultFileCode = Code(ErrorCode::ResultFile);
constexpr std::int16_t kNoStepsCode = Code(ErrorCode::NoSteps);
constexpr int kBandwidth = kFlowBandColumns;
constexpr int kHalfBandwidth = kFlowBandDiagonal;
// Rows of the drain equations set aside per drained element; the cells use 30 of them.
constexpr int kDrainRowsPerElement = 61;
// The shortest step the flow equations are stepped over [days].
constexpr double kShortestStep = 1e-10;

void EnterPhase(Phase& marker, Phase next) {
    marker = next;
    ClearFaultFlags();
}

constexpr char kFlagFault[] = "floating-point overflow, division by zero or invalid operation";

void LeavePhase() {
    if (FaultFlagsRaised()) throw EngineFault(kFlagFault);
}

// A safety net beside the flags: a NaN carried in from a value can pass through arithmetic
// without raising any. The tables checked are those every later quantity is formed from: the
// solved pressures, the compressions, the stresses and the permeabilities.
//
// All exponent bits set is inf or NaN. Adding the lowest exponent bit to the exponent field
// carries into the sign bit exactly then, so that a whole table is tested by integer ORs the
// compiler turns into vector instructions, without a branch per entry.
constexpr std::uint64_t kExponent = 0x7ff0000000000000u;
constexpr std::uint64_t kExponentOne = 0x0010000000000000u;
constexpr std::uint64_t kSign = 0x8000000000000000u;

std::uint64_t NotFiniteBit(double x) {
    return ((std::bit_cast<std::uint64_t>(x) & kExponent) + kExponentOne) & kSign;
}

void RequireFinite(const ElemTable<double>& table, int last) {
    std::uint64_t bad = 0;
    for (const double x : table.First(last)) bad |= NotFiniteBit(x);
    if (bad != 0) throw EngineFault("a value of the step is not finite");
}

// The solved pressures (entries 1..last of from) into the element table, checked on the way:
// one loop, its range checked once; a from shorter than last is a table fault, as an access
// entry by entry would be.
void CopyRequiringFinite(const Table<double>& from, ElemTable<double>& to, int last) {
    if (last > from.Count()) (void)from(last);  // the checked access's fault
    const std::span<const double> source(from.data(), static_cast<std::size_t>(std::max(last, 0)));
    const std::span<double> target = to.First(last);
    std::uint64_t bad = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        target[i] = source[i];
        bad |= NotFiniteBit(source[i]);
    }
    if (bad != 0) throw EngineFault("a value of the step is not finite");
}

void RequireFinite(double value) {
    if (!std::isfinite(value)) throw EngineFault("a value of the step is not finite");
}

class Calculation {
public:
    // The pass tables (some tens of kilobytes) are the calculation's own, on the heap, so that
    // calculations on different states share nothing.
    Calculation(const std::string& csvPath, project::ProjectData& project, EngineState& st,
                const CalculationOptions& options)
        : st_(st),
          options_(options),
          tables_(std::make_unique<PassTables>()),
          t_(*tables_),
          csvPath_(csvPath),
          project_(project) {}

    // Runs everything; false from SetUp ends the calculation with the code already set.
    void Run() {
        if (!SetUp()) return;
        for (int pass = 1; pass <= passCount_; ++pass) {
            RunPass(static_cast<std::int16_t>(pass));
            if (project_.Property.FloatEnabled == 0) return;
            EnterPhase(phase_, Phase::Update);
            UpdateBuoyLoads(pass);
            LeavePhase();
        }
    }

    [[nodiscard]] std::int16_t FaultCode() const { return static_cast<std::int16_t>(phase_); }

    // Closes the result file and puts the project back; runs on every path and never throws.
    void Finish() noexcept {
        try {
            if (!file_.Close() && st_.EngineError == 0) {
                st_.EngineError = kResultFileCode;
                st_.ResultFileCut = true;  // opened, so the writing failed on the way
            }
        } catch (...) {
            if (st_.EngineError == 0) {
                st_.EngineError = kResultFileCode;
                st_.ResultFileCut = true;
            }
        }
        // The project written after the calculation holds the Cvs its checks derived.
        for (const DerivedCvs& derived : st_.DerivedCvsOfLayers) {
            if (derived.Layer >= 1 && derived.Layer <= project_.Layers.Models.Count())
                project_.Layers.Models(derived.Layer).Cvs = derived.Value;
        }
        if (selfWeight_) EndSelfWeight(project_, defs_);
    }

private:
    bool SetUp() {
        EnterPhase(phase_, Phase::SetUp);
        for (auto* table : {&t_.ElemPcInput, &t_.ElemHeadPress, &t_.ElemLoadPore, &t_.ElemDSettle})
            table->Fill(0);
        t_.ElemPcMode.Fill(0);

        const std::string definitions = text::SplitPath(csvPath_, 0) + kDefinitionsFileName;
        if (text::FileExists(definitions) && !ReadDefinitions(definitions, defs_))
            throw EngineFault("the definitions file cannot be read");

        st_.EngineError = 0;
        CheckInput(st_, project_, defs_);
        if (st_.EngineError > 0) return false;

        if (options_.WriteResultFile && !file_.Open(csvPath_, options_.DurableResultFile)) {
            st_.EngineError = kResultFileCode;
            return false;
        }
        BuildElementColumn(st_, t_.ElemPcMode, t_.ElemPcInput, t_.ElemHeadPress, project_, defs_);
        BuildTimeSteps(st_, initialSurface_, project_);
        if (st_.StepCount > 0) {
            t_.StepSettle = Table<double>(st_.StepCount);
            t_.BuoyLoad = Table<double>(st_.StepCount);
            t_.BuoyLoadNew = Table<double>(st_.StepCount);
        } else {
            st_.EngineError = kNoStepsCode;
        }
        if (options_.History != nullptr)
            PrepareStepHistory(st_, project_.Layers.ModelCount, *options_.History);
        ReadStressFile(st_, project_);
        InitDrains(st_, project_);
        if (st_.EngineError > 0) return false;

        if (defs_.CalcSelfWeight != 0) {
            initialSurface_ = defs_.IniLevel;
            selfWeight_ = true;
            StartSelfWeight(st_, project_, defs_);
        }
        const std::int32_t iterations = project_.Property.FloatIterations;
        if (iterations < INT16_MIN || iterations > INT16_MAX)
            throw EngineFault("the number of passes does not fit 16 bits");
        passCount_ = iterations < 1 ? 1 : iterations;
        LeavePhase();
        return true;
    }

    void RunPass(std::int16_t pass) {
        EnterPhase(phase_, Phase::PassSetUp);
        st_.SurfaceLevel = initialSurface_;
        cursor_ = 1;
        gw_ = project_.Property.WaterUnitWeight;
        ClearPassTables(st_);
        t_.PeVoids.Forget();
        InitPassState(st_, t_.ElemPcMode, t_.ElemPcInput, t_.ElemHeadPress, t_.ElemLoadPore,
                      project_);
        ApplyInitialStressFileLoads(st_, cursor_, project_);

        const int n = st_.ElemCount;
        t_.FlowMatrix.Resize(n, kBandwidth);
        t_.FlowRhs.Resize(n);
        for (double& x : t_.FlowRhs) x = 0;
        if (st_.DrainCount > 0) {
            const int rows = kDrainRowsPerElement * st_.DrainCount;
            t_.DrainMatrix.Resize(rows, kBandwidth);
            t_.DrainRhs.Resize(rows);
            for (double& x : t_.DrainRhs) x = 0;
        }
        SolveInitialSteadyState({st_, t_, project_});
        UpdateMvAndPermeability(st_, project_);
        if (file_.IsOpen()) WriteResultHeader(st_, file_, pass, project_);
        RequireFinite(st_.ElemStress, n);
        RequireFinite(st_.ElemPore, n);
        RequireFinite(st_.ElemMv, n);
        RequireFinite(st_.ElemPerm, n);
        LeavePhase();

        const bool writes =
            pass == project_.Property.FloatIterations || project_.Property.FloatEnabled == 0;
        for (int s = 1; s <= st_.StepCount; ++s) RunStep(s, writes);
    }

    void RunStep(int s, bool writes) {
        const int n = st_.ElemCount;
        EnterPhase(phase_, Phase::Loads);
        const double dt = st_.StepDt(s) < kShortestStep ? kShortestStep : st_.StepDt(s);
        st_.StepTimeNow = st_.StepTime(s);
        st_.StepDtNow = st_.StepDt(s);
        if (selfWeight_) {
            ApplyDeposition(st_, gw_, st_.StepTime(s), project_, defs_, t_.ElemLoadPore);
            UpdateMvAndPermeability(st_, project_);
        }
        ApplyFillLoad(st_, s, t_.ElemLoadPore, project_);
        ApplyBuoyLoad(st_, s, t_.BuoyLoad, t_.ElemLoadPore, project_);
        ApplyHeadChanges(st_, s, project_);
        ApplyStressFileLoads(st_, s, cursor_, t_.ElemLoadPore, project_);
        RequireFinite(st_.SurfaceLevel);
        LeavePhase();

        SolveFlowEquations(dt);
        CopyRequiringFinite(t_.FlowRhs, st_.ElemPore, n);
        LeavePhase();

        EnterPhase(phase_, Phase::Drains);
        ApplyDrains(st_, dt, t_.DrainMatrix, t_.DrainRhs, gw_);
        LeavePhase();

        EnterPhase(phase_, Phase::Compression);
        ComputeCompressionIncrements(st_, t_.ElemLoadPore, t_.ElemDSettle, project_, t_.PeVoids);
        RequireFinite(t_.ElemDSettle, n);
        LeavePhase();

        EnterPhase(phase_, Phase::Stress);
        UpdateStressState(st_, t_.ElemLoadPore, t_.ElemDSettle);
        RequireFinite(st_.ElemStress, n);
        LeavePhase();

        EnterPhase(phase_, Phase::Update);
        UpdateMvAndPermeability(st_, project_);
        UpdateCurrentThickness(st_, t_.ElemDSettle, project_);
        UpdateSettlement(st_, s, t_.StepSettle);
        RequireFinite(st_.ElemPerm, n);
        RequireFinite(t_.StepSettle(s));
        RequireFinite(st_.SurfaceLevel);
        if (writes) {
            const auto step = static_cast<std::int16_t>(s);
            // The CSV's values of the step are formed once and taken by the result section too.
            const double* values =
                file_.IsOpen() ? WriteStepResult(st_, step, file_, initialSurface_, project_)
                               : nullptr;
            RecordStepResult(st_, step, outputCount_, initialSurface_, project_, values);
            if (options_.History != nullptr)
                RecordStepHistory(st_, step, initialSurface_, *options_.History);
        }
        ComputeBuoyLoad(st_, s, t_.StepSettle, t_.BuoyLoadNew, project_);
        LeavePhase();
    }

    // The step's flow equations, assembled and solved; returns in the solve's phase. Assembly
    // and elimination run as one pass, which says whose flags it raised, so that the code is
    // the one the two phases give one after the other.
    void SolveFlowEquations(double dt) {
        const int variant = project_.Property.SolverMethod;
        EnterPhase(phase_, Phase::Assembly);
        switch (AssembleAndSolveFlowEquations(st_, t_.FlowMatrix, t_.FlowRhs, dt, gw_, variant)) {
            case FlowSolution::Solved:
                phase_ = Phase::Solve;
                return;
            case FlowSolution::AssemblyFlags:
                throw EngineFault(kFlagFault);
            case FlowSolution::SolveFlags:
                phase_ = Phase::Solve;
                throw EngineFault(kFlagFault);
            case FlowSolution::NotTried:
                break;
        }
        AssembleFlowEquations(st_, {t_.FlowMatrix, t_.FlowRhs, kBandwidth, kHalfBandwidth},
                              {dt, gw_}, variant);
        LeavePhase();
        EnterPhase(phase_, Phase::Solve);
        SolveBandSystem(t_.FlowMatrix, t_.FlowRhs, st_.ElemCount, kHalfBandwidth);
    }

    // The submergence loads of the next pass: those of the first pass as they came; later ones
    // only when some step moved by at least the tolerance. The passes always run to their
    // number, because results are written only in the last.
    void UpdateBuoyLoads(int pass) {
        if (pass == project_.Property.FloatIterations) return;
        bool replace = pass == 1;
        if (!replace) {
            const float tolerance = std::fabs(project_.Property.FloatTolerance);
            for (int s = 1; s <= st_.StepCount && !replace; ++s) {
                const auto difference =
                    static_cast<float>(std::fabs(t_.BuoyLoad(s) - t_.BuoyLoadNew(s)));
                replace = difference >= tolerance;
            }
        }
        if (!replace) return;
        for (int s = 1; s <= st_.StepCount; ++s) t_.BuoyLoad(s) = t_.BuoyLoadNew(s);
    }

    EngineState& st_;
    const CalculationOptions& options_;
    std::unique_ptr<PassTables> tables_;
    PassTables& t_;
    const std::string& csvPath_;
    project::ProjectData& project_;
    Phase phase_ = Phase::SetUp;
    SelfWeightDefs defs_;
    ResultFile file_;
    bool selfWeight_ = false;
    double initialSurface_ = 0;
    int passCount_ = 1;
    double gw_ = 0;
    std::int16_t cursor_ = 1;
    std::int16_t outputCount_ = 0;
};

}  // namespace

void RunCalculation(const std::string& csvPath, project::ProjectData& project,
                    EngineState& st) noexcept {
    RunCalculation(csvPath, project, st, CalculationOptions{});
}

void RunCalculation(const std::string& csvPath, project::ProjectData& project, EngineState& st,
                    const CalculationOptions& options) noexcept {
    st.EngineError = 0;
    st.ResultFileCut = false;
    st.DerivedCvsOfLayers.clear();
    try {
        Calculation calculation(csvPath, project, st, options);
        try {
            calculation.Run();
        } catch (...) {
            // Every fault of a phase, whatever raised it, is that phase's code.
            st.EngineError = calculation.FaultCode();
        }
        calculation.Finish();
    } catch (...) {
        // Only the construction of the calculation's own records can get here.
        st.EngineError = static_cast<std::int16_t>(Phase::SetUp);
    }
}

void RunCalculation(const std::string& csvPath, project::ProjectData& project) noexcept {
    RunCalculation(csvPath, project, TheEngineState());
}

CalculationOutcome CalculateProject(const std::string& csvPath,
                                    project::ProjectData& project) noexcept {
    return CalculateProject(csvPath, project, CalculationOptions{});
}

CalculationOutcome CalculateProject(const std::string& csvPath, project::ProjectData& project,
                                    const CalculationOptions& options) noexcept {
    std::unique_ptr<EngineState> st;
    try {
        st = std::make_unique<EngineState>();
    } catch (...) {
        return {static_cast<std::int16_t>(Phase::SetUp), 0};
    }
    RunCalculation(csvPath, project, *st, options);
    return {st->EngineError, st->SurfaceLevel};
}

std::string InputFaultPlace(std::int16_t code, const std::string& csvPath,
                            const project::ProjectData& project) noexcept {
    try {
        SelfWeightDefs defs;
        const std::string definitions = text::SplitPath(csvPath, 0) + kDefinitionsFileName;
        // A file that cannot be read ended the calculation before its checks: no input fault.
        if (text::FileExists(definitions) && !ReadDefinitions(definitions, defs)) return {};
        return FaultPlace(code, project, defs);
    } catch (...) {
        return {};
    }
}

}  // namespace bermwise::engine
