// engine/io/engine_io.h - what the engine says to the outside: the input checks of a project,
// the table of error codes and messages, the result CSV file and the recording of output steps
// into the project's result section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/core/input_fault.h"
#include "engine/models/parameter_checks.h"
#include "platform/text_files.h"
#include "project/project.h"
#include "text/ordered_blocks.h"

namespace bermwise::engine {

// ---- messages and input checks --------------------------------------------------------------

/// The message of an error code (0 is the message of a normal end); every code the table does
/// not list, negative ones included, gives the general "エラーが発生しました。". Never fails.
[[nodiscard]] std::string ErrorMessage(int code);

/// The message of a calculation's outcome: ErrorMessage(st.EngineError), except that a result
/// file cut short while it was written (7004 with ResultFileCut) says so instead of saying that
/// it could not be opened.
[[nodiscard]] std::string ErrorMessage(const EngineState& st);

/// The message of 7004 for a result file that was opened but could not be written whole.
inline constexpr char kResultFileCutMessage[] =
    "csvファイルを最後まで書き込めませんでした。ディスクの空き容量を確認して下さい。";

/// 1001 without layers; 1002 when some layer's top is not strictly above the next one's; 1003
/// (replacing 1002) when the last layer's top is not strictly above the bottom elevation; else 0.
[[nodiscard]] std::int16_t CheckLayerElevations(const project::ProjectData& project);

/// The name of the definitions file a calculation looks for beside its result file.
inline constexpr char kDefinitionsFileName[] = "zizyucons.def";

/// Every value CheckInput's checks refuse, with its place, in the order the checks run: the
/// water, the elevations, each layer (its weight, drains and model parameters), the stages'
/// lengths and the order of the deposition rows. Unlike CheckInput it goes on after the first
/// fault, so that all of them can be listed; StoppingFault tells which one CheckInput stops
/// with. Changes nothing.
[[nodiscard]] InputFaults FindInputFaults(const project::ProjectData& project,
                                          const SelfWeightDefs& defs);

/// The fault whose code CheckInput leaves: the first, except that among elevation faults the
/// bottom's (1003) replaces those of the pairs before it. nullptr when there is none.
[[nodiscard]] const InputFault* StoppingFault(const InputFaults& faults);

/// 7005 with its place when the stages give no calculation step (no stage, or every stage
/// divided into a negative number of steps), which a calculation finds once its checks passed.
[[nodiscard]] std::optional<InputFault> FindStepFault(const project::ProjectData& project);

/// The values that calculate but are almost certainly not meant, as faults of code 0: each
/// model's own (a drainage layer's mv of 0 or less, a void ratio of 0, Cs above Cc), drains
/// as wide as their spacing or at a spacing ratio above 50, a stage of no length or after
/// the last calculation day, and a target (when given) below the bottom of the profile.
[[nodiscard]] InputFaults FindInputWarnings(const project::ProjectData& project,
                                            std::optional<double> target);

/// The place of a calculation's code, when an input check of the project gives it (the fault
/// CheckInput stops with, or 7005 of FindStepFault); empty for any other code.
[[nodiscard]] std::string FaultPlace(std::int16_t code, const project::ProjectData& project,
                                     const SelfWeightDefs& defs);

/// Runs every input check in order and leaves the first failing code in EngineError (which the
/// caller has set to 0). A model 3 or 4 layer with Cvs <= 0 (and Cs not 0) that the checks
/// reach derives Cvs := Cc / Cs * Cvc, kept in st.DerivedCvsOfLayers (emptied first); the
/// project is not changed. defs gives the self-weight switch (which skips the unit-weight
/// check) and the deposition loads, whose times must increase (8001).
void CheckInput(EngineState& st, const project::ProjectData& project, const SelfWeightDefs& defs);

// ---- the result CSV file --------------------------------------------------------------------

/// The result CSV of one calculation, in the host's code page with CR LF. It replaces the file
/// at its path as a whole: lines go to a temporary beside it, and Close() renames it over the
/// old file; the old file is never left half-replaced. One line buffer is reused for every
/// line, so writing allocates nothing once it has grown to the longest line.
///
/// The output steps are taken as numbers (StepBlock) and their text is formed by worker threads
/// of this file while the calculation goes on; the file holds them in the order they were
/// submitted, with the lines of WriteLine() in between where they were written. A block gathers
/// consecutive output steps until it holds enough lines that handing it to a thread costs far
/// less than forming its text (a few steps of a deep column, many of a shallow one).
class ResultFile {
public:
    /// Element lines a block gathers before it is handed to a thread, unless UseThreads says
    /// otherwise: every hand-over may wake a thread, and a block this large costs a thousand
    /// times more to form.
    static constexpr std::size_t kBlockLines = 8192;
    /// Element lines a block gathers when the calculation's thread forms it itself: there it
    /// costs no hand-over, and a smaller one stays in the processor's cache.
    static constexpr std::size_t kOwnThreadBlockLines = 2048;

    /// The numbers of consecutive output steps, as the calculation's thread formed and checked
    /// them: per step its heading's four values (when headed) and its number of lines, and
    /// kValues values per element line of every step, one after the other.
    struct StepBlock {
        static constexpr int kValues = 11;
        struct Step {
            bool headed = false;
            std::array<double, 4> heading{};
            std::size_t lines = 0;
        };
        std::vector<Step> steps;  // stepCount in use
        std::size_t stepCount = 0;
        std::vector<double> values;  // kValues per line, lines * kValues in use
        std::size_t lines = 0;       // of every step in use
    };

    ResultFile();
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    /// Starts the replacement of path; false (nothing changed) when no temporary can be made.
    /// With durable false the file is not flushed to disk when it is committed (see
    /// platform::TextSink::SkipSync): for a file the next calculation replaces anyway.
    [[nodiscard]] bool Open(const std::string& path, bool durable = true);
    [[nodiscard]] bool IsOpen() const noexcept { return sink_ != nullptr; }
    /// The buffer of the line being built; WriteLine() writes and empties it.
    [[nodiscard]] std::string& Line() noexcept { return line_; }
    /// Writes Line() (when open) and empties it. Write faults are not reported here.
    void WriteLine();
    /// Sets the number of threads that form the step blocks of this file (0: the calculation's
    /// thread forms each block when it is handed over) and the element lines a block gathers
    /// before it is handed over (0: kBlockLines, or kOwnThreadBlockLines without threads); only
    /// before the first step, later calls change nothing.
    void UseThreads(unsigned threads, std::size_t blockLines = 0);
    [[nodiscard]] bool ThreadsChosen() const noexcept { return threadsChosen_; }
    /// The step to fill next, in the block being gathered: its heading unset, no lines yet, and
    /// room in block.values for elements more lines after block.lines. End it with EndStep().
    /// Only while open.
    [[nodiscard]] StepBlock& NextStep(int elements);
    /// Room for the values of a step of `lines` element lines, kept from step to step: where a
    /// step's values are formed and checked before they go into the block.
    [[nodiscard]] double* StepValues(std::size_t lines);
    /// Ends the step of NextStep(); the block is handed over once it holds enough lines, else
    /// by the next WriteLine() or Close(). Its text follows everything written before.
    void EndStep() noexcept;
    /// Commits what was written; true when the file now holds it. A file that is not open
    /// gives true and changes nothing.
    [[nodiscard]] bool Close();
    /// Ends the writing without committing: the temporary, holding everything written, for
    /// the caller to commit or drop. Null when the file is not open or a block could not be
    /// formed (the temporary is then gone and the old file as it was).
    [[nodiscard]] std::unique_ptr<platform::TextSink> Release();

private:
    // Hands over the block being gathered, if it holds any step.
    void SubmitBlock() noexcept;
    // Waits until every block submitted has reached the sink; false when forming one failed.
    bool Drain() noexcept;

    std::unique_ptr<platform::TextSink> sink_;
    std::string line_;
    unsigned threads_ = 0;
    std::size_t blockLines_ = kOwnThreadBlockLines;
    bool threadsChosen_ = false;
    bool pending_ = false;  // blocks submitted since the last Drain()
    bool blockFault_ = false;
    StepBlock* gathering_ = nullptr;  // the block NextStep() fills, not yet handed over
    std::vector<double> stepValues_;  // see StepValues
    // Destroyed before the sink it writes to.
    std::unique_ptr<text::OrderedBlocks<StepBlock>> blocks_;
};

/// Writes the header block (tag, element count, one line per element, the bottom) when pass is
/// 1; nothing otherwise.
void WriteResultHeader(const EngineState& st, ResultFile& file, std::int16_t pass,
                       const project::ProjectData& project);

/// Writes the block of step `step` (time, total settlement, elevation, layer thickness, then
/// eleven values per element) when StepOutput(step) is set; startLevel [m] is the surface
/// elevation at the start of the pass. A value that is not finite, or a floating-point flag
/// raised while forming a line's values, ends the block there with an EngineFault. Returns the
/// step's values (kValues per element, valid until the next step of the file), for
/// RecordStepResult to take instead of forming them again; nullptr when the step has no output.
const double* WriteStepResult(const EngineState& st, std::int16_t step, ResultFile& file,
                              double startLevel, const project::ProjectData& project);

// ---- the project's result section ------------------------------------------------------------

/// When StepOutput(step) is set: counts the output, makes project.Results hold exactly
/// outputCount steps (the first output of a calculation also replaces the mesh and the eight
/// result items) and fills the newest step from the engine state. Storage for the pass's later
/// output steps is set aside at its first output, so later steps allocate nothing. A value that
/// overflows a 32-bit float raises the floating-point flags for the caller's phase.
/// csvValues, when given, are the step's values as WriteStepResult returned them (the same
/// numbers it would form).
void RecordStepResult(EngineState& st, std::int16_t step, std::int16_t& outputCount,
                      double startLevel, project::ProjectData& project,
                      const double* csvValues = nullptr);

}  // namespace bermwise::engine
