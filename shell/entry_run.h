// shell/entry_run.h - the run of one entry: the goal seeking of one project file and one target
// elevation, from the read of the project to its write-back, and the one calculation with its
// test and correction that each step of it is.
//
// The run: take the project's update lock, read it, find its fill load; calculate the whole
// project, compare the final surface elevation with the target, correct the fill load's Height
// (by the full difference, or by the safeguarded secant of shell/goal_seek_strategy.h) and
// repeat until the difference is within the allowed error or the largest number of calculations
// has run; then write the project back. The window's start command, the batch and the console
// program's seek all run an entry through RunEntry, and everything they report of it comes from
// the EntryOutcome it returns.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/project.h"
#include "shell/calculation.h"
#include "shell/fill_load.h"
#include "shell/goal_seek_strategy.h"
#include "shell/run_settings.h"
#include "text/flag.h"

namespace bermwise::shell {

enum class EntryStatus { Converged, NotConverged, Failed };

/// Where a failed run stopped.
enum class EntryFailure {
    None,
    Preparation,  ///< before any calculation: the file, its lock, its read or its fill load
    Calculation,  ///< a calculation failed (the engine's code); the project was not written
    WriteBack,    ///< the calculations ended, but the project could not be stored
};

struct EntryOutcome {
    EntryStatus status = EntryStatus::Failed;
    EntryFailure failure = EntryFailure::Preparation;
    /// 0; the engine's code of a failed calculation; kShellFailure for the shell's own failures.
    std::int16_t errorCode = 0;
    /// Text of the failure; kTargetUnreachable for a run that NotConverged because no height
    /// reaches the target; empty otherwise.
    std::string message;
    /// For a calculation that failed on its input: which value and where (engine::FaultPlace),
    /// the line a person reads under the message; never part of the message, which the host
    /// and the log read as it is. Empty otherwise.
    std::string place;
    std::int32_t calculations = 0;  ///< calculations run, a failed one included
    text::Flag flag = text::kTrue;  ///< continue flag of the last calculation (-1 before any)
    FillLoadRef fill;
    /// Every calculation that did not fail: the signed height it calculated and its surface.
    std::vector<SeekPoint> history;
    /// Final surface elevation [m] of the last calculation, and surface - target; a run that
    /// calculated nothing has the surface 0, and one that failed the difference 0.
    double surface = 0;
    double difference = 0;
    bool written = false;  ///< the project file was replaced by the run's project

    [[nodiscard]] bool Converged() const noexcept { return status == EntryStatus::Converged; }
    /// The message with the place on a line of its own below it, for a person to read (the
    /// window's message box, a console program's error output).
    [[nodiscard]] std::string MessageWithPlace() const {
        return place.empty() ? message : message + "\n" + place;
    }
};

/// What a run tells its caller while it works (the window: its busy state and progress bar).
struct EntryProgress {
    /// Once the project is held and read and has a fill load, before the first calculation.
    std::function<void()> started;
    /// After each calculation k (from 1) that neither converged nor failed.
    std::function<void(int k)> calculated;
};

/// The run of entry: the result-file path (ResultFileOf), then the tests that the project file
/// exists ("ﾌｧｲﾙが見つかりません。"), is not held by another run (its update lock, waited for
/// up to kUpdateLockWait: "ﾌｧｲﾙが他で使用中です。"), reads ("ﾌｧｲﾙが不正です。", after the
/// reader's own message) and has a fill load ("施工工程ﾃﾞｰﾀに盛土がありません。"); then up to
/// seek.maxIterations calculations with the strategy of seek.method (SeekTarget: with
/// SeekMethod::Fixed exactly the calls of RunIteration), and the project written back, also when
/// it did not converge (with maxIterations 0 or less as it was read). The calculations leave
/// their result file's flush to the system (Calculation::RunUnsynced); the one the last left is
/// flushed before the write-back, and a flush that fails is a result file not written whole
/// (7004, engine::kResultFileCutMessage), the project not written. An
/// Unreachable seek ends
/// the run as NotConverged with the message kTargetUnreachable, the best height written back.
/// On any failure the project file is not written: the message is the shell's text or the
/// engine's ErrorMessage, and a failure of the shell's own marks kShellFailure in the
/// calculation's EngineError. A project that changed on disk since it was read is a failure too
/// ("ﾌｧｲﾙが他で使用中です。": someone else's change is not overwritten), and so is one that
/// cannot be written ("ﾌｧｲﾙに書き込めません。"), the old file left whole. project is reset and
/// read, and holds the run's project afterwards. Run-time failures other than these (a
/// TableIndexError from an inconsistent project) propagate, the file not written.
EntryOutcome RunEntry(const EntrySetting& entry, const SeekSettings& seek, Calculation& calculation,
                      project::ProjectData& project, const EntryProgress& progress = {});

/// The goal seek (SeekTarget) on the fill load of project. calculate: the surface [m] that the
/// project reaches as it now stands, nullopt when the calculation failed; every calculation but
/// the first is made with the fill load set to the height the seek chose (PlaceHeight), the
/// first on the project as it was read. After the last calculation the height to keep is placed,
/// unless a calculation failed (nothing is then tested or corrected) or none ran. RunEntry seeks
/// with one engine calculation per height; another response (several calculations per height)
/// gives its own calculate.
SeekResult SeekFillHeight(FillLoadRef fill, const SeekLimits& limits, const SeekStrategy& strategy,
                          project::ProjectData& project,
                          const std::function<std::optional<double>()>& calculate,
                          const std::function<void(int k)>& calculated = {});

/// One calculation of the fill load with its test and correction. Returns true (continue) when
/// the calculation failed (no test, no correction) or |SurfaceLevel - target|, rounded to a
/// 32-bit float, is greater than allowedError; then the fill load's Height is shifted by
/// target - SurfaceLevel (a removal counting as a negative thickness), stored as a 32-bit
/// float. False (0) when converged; Height is then left as it is. In both cases without a
/// calculation error the load's Kind is then made to agree (NormalizeFillLoad), a converged
/// removal staying a removal. This is the first calculation of a run with SeekMethod::Fixed.
bool RunIteration(FillLoadRef fill, float target, float allowedError, const std::string& csvPath,
                  project::ProjectData& project, Calculation& calculation);

}  // namespace bermwise::shell
