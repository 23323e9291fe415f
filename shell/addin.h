// shell/addin.h - the add-in without its widgets: the run settings, start-up
// on the command line, the goal seeking of one run entry with the choice and correction of the
// fill load, the result list, and batch mode with its log.
//
// The goal seeking: calculate the whole project, compare the final surface elevation with the
// target, shift the fill load's Height by the difference, and repeat until the difference is
// within AllowedError or MaxIterations calculations have run; then write the project back.
// RunEntry can take the next height from the safeguarded secant instead (seekMethod; see
// shell/goal_seek_strategy.h); the window always corrects by the difference.
//
// Everything reaches the system through the platform layer (message boxes titled "BermWise"
// with the error icon, text files, the program folder) and the calculation through Calculation.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/fill_load.h"
#include "shell/goal_seek_strategy.h"
#include "shell/messages.h"
#include "shell/project_files.h"
#include "text/flag.h"
#include "text/number_text.h"

namespace bermwise::shell {

/// The batch log, in the program's own folder.
inline constexpr char kLogName[] = "bermwise.log";
/// The calculations of every batch entry, beside the log, when the settings ask for it.
inline constexpr char kHistoryName[] = "bermwise.history.csv";
/// First line of the batch log: No, converged, error, error message.
inline constexpr char kLogHeader[] = "#  No  収束   誤差   エラーメッセージ";

// ---------------------------------------------------------------------------------------------
// Command line

enum class StartMode {
    Interactive,  ///< "-a" or "/a": the window for one project
    Batch,        ///< "-c" or "/c": the entries of a settings file, without a window
    Refused,      ///< anything else
};

struct StartRequest {
    StartMode mode = StartMode::Refused;
    std::string path;  ///< the project file (Interactive) or the settings file (Batch)
};

/// The decision on the command-line text that follows the program path. The first two
/// characters, lower-cased, are the option; the path is the text from the fourth character
/// (code point) on, so exactly one separator after the option is skipped, whatever it is, and
/// nothing else is removed. For "-a" one pair of enclosing double quotes is removed; for "-c" the
/// quotes stay. A text shorter than four characters gives an empty path.
[[nodiscard]] StartRequest ReadCommandLine(std::string_view cmd);

// ---------------------------------------------------------------------------------------------
// The run of one entry

/// What the first steps of a run found: the files and the fill load, or the failure's text.
struct EntryStart {
    std::string path;     ///< the project file
    std::string csvPath;  ///< the result file: folder and name up to its first ".", then ".csv"
    FillLoadRef fill;
    std::string failure;  ///< empty when the calculations can start
    /// The project held from before the read to after the write-back (shared so that the start
    /// can be copied; the lock goes with the last copy).
    std::shared_ptr<HeldProject> held;
};

enum class EntryStatus { Converged, NotConverged, Failed };

struct EntryOutcome {
    EntryStatus status = EntryStatus::Failed;
    /// Text of the failure; kTargetUnreachable for a run that NotConverged because no height
    /// reaches the target; empty otherwise.
    std::string message;
    std::int32_t calculations = 0;  ///< calculations run
    text::Flag flag = text::kTrue;  ///< continue flag of the last RunIteration (-1 before any)
    FillLoadRef fill;
    /// Every calculation that did not fail: the signed height it calculated and its surface.
    std::vector<SeekPoint> history;
};

/// What one calculation of a goal seek came to.
enum class IterationOutcome {
    Converged,    ///< within the allowed error; the height stays
    Corrected,    ///< the fill load holds the next height to calculate
    Unreachable,  ///< no height reaches the target; the fill load holds the best one found
    Failed,       ///< the calculation failed (EngineError); nothing was tested or corrected
};

/// One row of the result list: caption, value text and the key of its icon ("file",
/// "success", "error", "standard").
struct ResultRow {
    std::string caption;
    std::string value;
    std::string icon;
    friend bool operator==(const ResultRow&, const ResultRow&) = default;
};

/// Calculation k (from 1) of a goal seek as its history shows it: k, the signed height, the
/// surface and surface - target, the numbers in FormatReal(…, 6, false).
[[nodiscard]] std::array<std::string, 4> HistoryFields(std::size_t k, const SeekPoint& point,
                                                       float target);

/// Value text of the settlement row when the project holds no result value to show.
inline constexpr char kNoSettlement[] = "-";

// ---------------------------------------------------------------------------------------------
// The window's behaviour

/// What Form_Load did, for the program's exit status.
enum class LoadOutcome {
    WindowReady,       ///< "-a": run settings of one entry prepared; the window is to be shown
    BatchDone,         ///< "-c": every entry ran and the log was written
    BatchLogLost,      ///< "-c": every entry ran, the projects were written, the log was not
    BatchHistoryLost,  ///< "-c": every entry ran and the log was written; the history was not
    Refused,           ///< no or another option: the refusal was shown
    SettingsMissing,   ///< "-c": the settings file does not exist; shown
    NoEntries,         ///< "-c": the settings file has no "level" entry; shown
};

class AddIn {
public:
    /// calculation must outlive the window.
    explicit AddIn(Calculation& calculation) noexcept : calculation_(calculation) {}

    // The run settings, numbered from 1; ProjectFiles and TargetElevations always hold the same
    // number of entries.
    project::Table<std::string> ProjectFiles;
    project::Table<float> TargetElevations;
    float AllowedError = 0;                   ///< largest accepted |surface - target| [m]
    std::int16_t MaxIterations = 0;           ///< largest number of calculations per entry
    std::array<std::string, 6> ResultLabels;  ///< captions of the result list while it is filled
    /// How RunEntry corrects the fill height; the window's start command always corrects by the
    /// full difference (RunIteration).
    SeekMethod seekMethod = SeekMethod::Fixed;
    /// Whether RunBatch writes the calculations of every entry to kHistoryName.
    bool writeHistory = false;
    /// Largest number of batch entries calculated at the same time; 0 or less: one per hardware
    /// thread of the machine. 1 runs them one after the other.
    std::int16_t Jobs = 0;

    /// The start-up decision on the command-line text (see ReadCommandLine). Batch: a missing
    /// settings file shows "計算用ファイルが見つかりません。", one without entries shows
    /// "ファイルが設定されていません。", otherwise every entry is run and the log written.
    /// Interactive: ProjectFiles and TargetElevations become one entry, the path (not tested
    /// here) and 0. Refused: shows "Kolvaneから実行して下さい。". Run-time failures other than
    /// the ones reported (a TableIndexError from an inconsistent project) propagate.
    LoadOutcome Form_Load(std::string_view cmd);

    /// One calculation of entry e with its test and correction. Returns true (continue) when the
    /// calculation failed (no test, no correction) or |SurfaceLevel - target|, rounded to a
    /// 32-bit float, is greater than AllowedError; then the fill load's Height is shifted by
    /// target - SurfaceLevel (a removal counting as a negative thickness), stored as a 32-bit
    /// float. False (0) when converged; Height is then left as it is. In both cases without
    /// a calculation error the load's Kind is then made to agree (NormalizeFillLoad), a
    /// converged removal staying a removal.
    bool RunIteration(std::int16_t stage, std::int16_t load, std::int16_t e,
                      const std::string& csvPath, project::ProjectData& project);

    /// One calculation of entry e with its test, the correction asked of strategy. Without a
    /// calculation error the calculated signed height and the surface are appended to history
    /// (the calculations of this run so far, which the strategy is given). Converged leaves the
    /// height as RunIteration does; Corrected stores the strategy's height as a 32-bit float;
    /// Unreachable stores the height of history's BestPoint. Each then makes the load's Kind
    /// agree (NormalizeFillLoad). With FullCorrection and an empty history this is RunIteration.
    IterationOutcome SeekIteration(FillLoadRef fill, std::int16_t e, const std::string& csvPath,
                                   project::ProjectData& project, const SeekStrategy& strategy,
                                   std::vector<SeekPoint>& history);

    /// The first steps of the run of entry e: the result-file path, then the tests that the
    /// project file exists ("ﾌｧｲﾙが見つかりません。"), reads ("ﾌｧｲﾙが不正です。", after the
    /// reader's own message) and has a fill load ("施工工程ﾃﾞｰﾀに盛土がありません。"). Before the
    /// read it takes the project's update lock, waiting up to kUpdateLockWait for another run
    /// ("ﾌｧｲﾙが他で使用中です。" when it cannot), and keeps the file's stamp. A failure marks
    /// the shell's failure in the calculation's EngineError. project is reset and read.
    EntryStart PrepareEntry(std::int16_t e, project::ProjectData& project);

    /// Stores the run's project at start.path, unless the file changed on disk since
    /// PrepareEntry read it ("ﾌｧｲﾙが他で使用中です。": someone else's change is not
    /// overwritten) or cannot be written ("ﾌｧｲﾙに書き込めません。"). Returns the failure's text,
    /// empty when the project was stored; a failure marks the shell's failure and leaves the file
    /// as it was.
    std::string WriteBack(const EntryStart& start, const project::ProjectData& project);

    /// Called after each calculation k (1..) that neither converged nor failed.
    using Progress = std::function<void(int k)>;

    /// The run of entry e: PrepareEntry, up to MaxIterations calls of SeekIteration with the
    /// strategy of seekMethod (with SeekMethod::Fixed exactly the calls of RunIteration), then the
    /// project written back (also when it did not converge; with MaxIterations 0 or less as it
    /// was read). An Unreachable calculation ends the run as NotConverged with the message
    /// kTargetUnreachable, the best height written back. On any failure the project file is not
    /// written: the message is the shell's text or the engine's ErrorMessage. A project that
    /// cannot be written is a failure too (WriteBack's text), with the old file left whole.
    EntryOutcome RunEntry(std::int16_t e, project::ProjectData& project,
                          const Progress& progress = {});

    /// The result list after a run of entry 1 with `calculations` calculations: sets
    /// ResultLabels and returns the six rows (input height, stage, remaining difference, final
    /// surface elevation, settlement of the last result step, number of calculations), values
    /// in FormatReal(…, 3, true) or decimal digits. Without a first value in the last result
    /// step the settlement row shows kNoSettlement.
    std::array<ResultRow, 6> ShowResults(std::int32_t calculations, FillLoadRef fill,
                                         const project::ProjectData& project);

    /// Empties the run lists and fills the run settings from a batch settings file (key/value
    /// syntax, "#" comments): "iteration", "allow", "jobs", "level" (starts an entry) and
    /// "kvfile" (the latest entry's project), keys compared exactly; numbers by the strict
    /// conversion, a rejected one leaving its setting unchanged and a rejected "level" starting its
    /// entry with target 0. "method" sets seekMethod ("secant" or "fixed"; another value leaves
    /// it) and "history" writeHistory (a number: 1 on, 0 off; another value leaves it). Other
    /// lines are ignored. Returns the number of entries; 0 when the file cannot be read. Entries
    /// beyond 32767 are ignored.
    std::int16_t ReadBatchSettings(const std::string& path);

    /// Runs entries 1..count, each reported in the log only, then replaces "bermwise.log" in the
    /// program's folder whole (code page 932, CR LF). False when the log could not be written
    /// (the projects are written all the same). Entries run on up to Jobs threads at once when
    /// the calculation allows it (NewCalculation); entries that name the same project file or
    /// share a result file (as the system resolves the paths) run one after the other in entry
    /// order. The log, the projects and the result files are those of a run one after the other.
    /// After entries that ran on several threads the add-in's own calculation holds what it
    /// held before the batch (each entry calculated on one of its own). With writeHistory it
    /// then replaces "bermwise.history.csv" beside the log whole (UTF-8, CR LF, a header line,
    /// then one line per calculation of every entry); HistoryLost() tells whether that failed.
    bool RunBatch(std::int16_t count);

    /// True when the last RunBatch was asked for the history and could not write it.
    [[nodiscard]] bool HistoryLost() const noexcept { return historyLost_; }

    /// What a batch entry's run came to, with the surface elevation [m] its log line reports.
    struct EntryRun {
        EntryOutcome outcome;
        double surfaceLevel = 0;
    };

    /// Runs entries 1..count as RunBatch does, on up to Jobs threads (see RunBatch), each entry
    /// on a calculation of its own; the messages of an entry are shown in entry order, each
    /// once the entries before it have been shown. Entry e's run is element e - 1.
    std::vector<EntryRun> RunEntries(std::int16_t count);

private:
    CalculationRef calculation_;
    bool historyLost_ = false;
};

}  // namespace bermwise::shell
