// shell/entry_run.cpp - the run of one entry and the one calculation with its test and
// correction.
#include "shell/entry_run.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "platform/files.h"
#include "platform/text_files.h"
#include "project/project.h"
#include "shell/messages.h"
#include "shell/project_files.h"
#include "text/flag.h"
#include "text/paths.h"

namespace bermwise::shell {
namespace {

// The engine's code of a result file that could not be opened or written whole.
constexpr std::int16_t kResultFileCode = 7004;

using project::ProjectData;

// One calculation of the engine on the project as it stands. A seek's calculations (durable
// false) leave their result file's flush to the system: the next one replaces it, and the one
// that stays is flushed after the last (FlushResultFile).
std::function<std::optional<double>()> Calculate(Calculation& calculation,
                                                 const std::string& csvPath, ProjectData& project,
                                                 bool durable) {
    return [&calculation, &csvPath, &project, durable]() -> std::optional<double> {
        if (durable) {
            calculation.Run(csvPath, project);
        } else {
            calculation.RunUnsynced(csvPath, project);
        }
        if (calculation.EngineError() != 0) return std::nullopt;
        return calculation.SurfaceLevel();
    };
}

// A crest below the bottom of the profile is an excavation through all of the soil the project
// describes: no answer of the calculation, however close to the target it came. The crest is the
// surface reached, and an elevation load's own elevation.
bool CrestBelowProfile(const ProjectData& project, FillLoadRef fill, double surface) {
    const double bottom = project.Layers.BottomElevation;
    const project::LoadRecord& load = project.Process.Stages(fill.stage).Loads(fill.load);
    return surface < bottom || (load.ByElevation != text::kFalse && load.Height < bottom);
}

// The result file the seek's last calculation left, flushed to disk before the project that
// names its outcome is written back: a crash of the system afterwards finds both. A seek whose
// calculations made no file (none opened it) has nothing to flush.
bool FlushResultFile(const std::string& csvPath) {
    platform::FileSystem& files = platform::Files();
    return !files.FileExists(csvPath) || files.SyncFile(csvPath);
}

}  // namespace

SeekResult SeekFillHeight(FillLoadRef fill, const SeekLimits& limits, const SeekStrategy& strategy,
                          ProjectData& project,
                          const std::function<std::optional<double>()>& calculate,
                          const std::function<void(int k)>& calculated) {
    bool first = true;
    const SurfaceAt surfaceAt = [&](double height) -> std::optional<double> {
        if (!first) PlaceHeight(fill, height, project);
        first = false;
        return calculate();
    };
    const double start = SignedHeight(project.Process.Stages(fill.stage).Loads(fill.load));
    SeekResult result = SeekTarget(start, limits, strategy, surfaceAt, calculated);
    // A converged removal goes through PlaceHeight too: without it the thickness, which is
    // stored positive, would be taken for a fill of the same height and written back as one.
    if (result.stop != SeekStop::Failed && result.calculations > 0) {
        PlaceHeight(fill, result.height, project);
    }
    return result;
}

bool RunIteration(FillLoadRef fill, float target, float allowedError, const std::string& csvPath,
                  ProjectData& project, Calculation& calculation) {
    const SeekLimits limits{static_cast<double>(target), allowedError, 1};
    // Each iteration may be the last: its result file is flushed as it is written.
    return SeekFillHeight(fill, limits, StrategyFor(SeekMethod::Fixed), project,
                          Calculate(calculation, csvPath, project, true))
               .stop != SeekStop::Converged;
}

EntryOutcome RunEntry(const EntrySetting& entry, const SeekSettings& seek, Calculation& calculation,
                      ProjectData& project, const EntryProgress& progress) {
    EntryOutcome outcome;
    auto fail = [&](EntryFailure where, std::string message) {
        outcome.status = EntryStatus::Failed;
        outcome.failure = where;
        outcome.flag = text::kTrue;
        outcome.message = std::move(message);
        outcome.difference = 0;
        return outcome;
    };
    auto failHere = [&](EntryFailure where, const char* message) {
        calculation.MarkShellFailure();
        outcome.errorCode = kShellFailure;
        return fail(where, message);
    };

    const std::string& path = entry.projectFile;
    const std::string csvPath = ResultFileOf(path);
    // A target that was not a number is no target of 0: the project is not sought to it.
    if (!entry.targetGiven) return failHere(EntryFailure::Preparation, kTargetInvalid);
    if (!text::FileExists(path)) return failHere(EntryFailure::Preparation, kProjectNotFound);
    // Held until the write-back: a second run on the project waits here, and gives up rather
    // than calculate from a file the first is about to replace.
    const HeldProject held(path);
    if (!held.Held()) return failHere(EntryFailure::Preparation, kFileInUse);
    // A result file another program shows (a spreadsheet) could not be replaced at the end of
    // the first calculation: in use, said before anything is calculated, not a full disk.
    if (platform::Files().InUse(csvPath)) return failHere(EntryFailure::Preparation, kFileInUse);
    if (!project::ReadProject(path, project, true)) {
        return failHere(EntryFailure::Preparation, kProjectInvalid);
    }
    outcome.fill = FindFillLoad(project);
    if (!outcome.fill.Found()) return failHere(EntryFailure::Preparation, kNoFillLoad);
    if (progress.started) progress.started();

    const SeekLimits limits{static_cast<double>(entry.target), seek.allowedError,
                            seek.maxIterations};
    SeekResult seeking =
        SeekFillHeight(outcome.fill, limits, StrategyFor(seek.method), project,
                       Calculate(calculation, csvPath, project, false), progress.calculated);
    outcome.calculations = seeking.calculations;
    outcome.history = std::move(seeking.history);
    outcome.flag = seeking.stop == SeekStop::Converged ? text::kFalse : text::kTrue;
    if (seeking.stop == SeekStop::Failed) {
        // The corrections made so far are dropped with the project: the file keeps the
        // heights it had, which belong to no failed calculation.
        outcome.errorCode = calculation.EngineError();
        // The result file taken by another program during the run is in use, not a disk full.
        if (outcome.errorCode == kResultFileCode && platform::Files().InUse(csvPath))
            return fail(EntryFailure::Calculation, kFileInUse);
        outcome.place = engine::InputFaultPlace(outcome.errorCode, csvPath, project);
        return fail(EntryFailure::Calculation, calculation.ErrorText());
    }
    if (!outcome.history.empty()) outcome.surface = outcome.history.back().surface;
    outcome.difference = outcome.surface - static_cast<double>(entry.target);
    if (CrestBelowProfile(project, outcome.fill, outcome.surface)) {
        return failHere(EntryFailure::Calculation, kCrestBelowProfile);
    }
    if (!FlushResultFile(csvPath)) {
        outcome.errorCode = kResultFileCode;
        return fail(EntryFailure::Calculation, engine::kResultFileCutMessage);
    }

    // A project saved by someone else meanwhile (the host, an editor) is theirs to keep. The old
    // file is still whole; a run whose outcome was not stored has failed, whatever its
    // calculations found.
    switch (held.WriteBack(project)) {
        case HeldProject::WriteOutcome::Written:
            break;
        case HeldProject::WriteOutcome::Changed:
            return failHere(EntryFailure::WriteBack, kFileInUse);
        case HeldProject::WriteOutcome::NotWritten:
            return failHere(EntryFailure::WriteBack, kProjectNotWritten);
    }
    outcome.written = true;
    outcome.failure = EntryFailure::None;
    outcome.status =
        seeking.stop == SeekStop::Converged ? EntryStatus::Converged : EntryStatus::NotConverged;
    if (seeking.stop == SeekStop::Unreachable) outcome.message = kTargetUnreachable;
    return outcome;
}

}  // namespace bermwise::shell
