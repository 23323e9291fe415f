// engine/io/engine_io.h - what the engine says to the outside: the input checks of a project,
// the table of error codes and messages, the result CSV file and the recording of output steps
// into the project's result section.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_state.h"
#include "engine/models/parameter_checks.h"
#include "platform/platform.h"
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
/// The blocks of the output steps are taken as numbers (StepBlock) and their text is formed by
/// worker threads of this file while the calculation goes on; the file holds them in the order
/// they were submitted, with the lines of WriteLine() in between where they were written.
class ResultFile {
public:
    /// The numbers of one output step's block, as the calculation's thread formed and checked
    /// them: the heading's four values (when headed) and kValues values per element line.
    struct StepBlock {
        static constexpr int kValues = 11;
        bool headed = false;
        std::array<double, 4> heading{};
        std::vector<double> values;  // kValues per line, lines * kValues in use
        std::size_t lines = 0;
    };

    ResultFile();
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    /// Starts the replacement of path; false (nothing changed) when no temporary can be made.
    [[nodiscard]] bool Open(const std::string& path);
    [[nodiscard]] bool IsOpen() const noexcept { return sink_ != nullptr; }
    /// The buffer of the line being built; WriteLine() writes and empties it.
    [[nodiscard]] std::string& Line() noexcept { return line_; }
    /// Writes Line() (when open) and empties it. Write faults are not reported here.
    void WriteLine();
    /// Sets the number of threads that form the step blocks of this file (0: the calculation's
    /// thread forms each block when it is submitted); only before the first step block, later
    /// calls change nothing.
    void UseThreads(unsigned threads);
    [[nodiscard]] bool ThreadsChosen() const noexcept { return threadsChosen_; }
    /// The block for the next output step, emptied, with room for elements lines; hand it over
    /// with SubmitStep(). Only while open.
    [[nodiscard]] StepBlock& NextStep(int elements);
    /// Hands the block of NextStep() over; its text follows everything written before.
    void SubmitStep() noexcept;
    /// Commits what was written; true when the file now holds it. A file that is not open
    /// gives true and changes nothing.
    [[nodiscard]] bool Close();

private:
    // Waits until every block submitted has reached the sink; false when forming one failed.
    bool Drain() noexcept;

    std::unique_ptr<platform::TextSink> sink_;
    std::string line_;
    unsigned threads_ = 0;
    bool threadsChosen_ = false;
    bool pending_ = false;  // blocks submitted since the last Drain()
    bool blockFault_ = false;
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
/// raised while forming a line's values, ends the block there with an EngineFault.
void WriteStepResult(const EngineState& st, std::int16_t step, ResultFile& file, double startLevel,
                     const project::ProjectData& project);

// ---- the project's result section ------------------------------------------------------------

/// When StepOutput(step) is set: counts the output, makes project.Results hold exactly
/// outputCount steps (the first output of a calculation also replaces the mesh and the eight
/// result items) and fills the newest step from the engine state. Storage for the pass's later
/// output steps is set aside at its first output, so later steps allocate nothing. A value that
/// overflows a 32-bit float raises the floating-point flags for the caller's phase.
void RecordStepResult(EngineState& st, std::int16_t step, std::int16_t& outputCount,
                      double startLevel, project::ProjectData& project);

}  // namespace bermwise::engine
