// shell/goal_seek.cpp - the goal seeking of one run entry and its result list.
#include <cmath>
#include <string>
#include <utility>

#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "project/project.h"
#include "shell/addin.h"
#include "text/flag.h"
#include "text/number_text.h"
#include "text/paths.h"

namespace bermwise::shell {
namespace {

using project::LoadRecord;
using project::ProjectData;

constexpr std::int32_t kRemoval = 1;

// A thickness load's height with a removal counted as negative: the quantity the correction
// shifts and NormalizeFillLoad splits back into kind and thickness.
double SignedThickness(const LoadRecord& load) {
    return load.Kind == kRemoval ? -static_cast<double>(load.Height)
                                 : static_cast<double>(load.Height);
}

}  // namespace

bool AddIn::RunIteration(std::int16_t stage, std::int16_t load, std::int16_t e,
                           const std::string& csvPath, ProjectData& project) {
    calculation_.Run(csvPath, project);
    if (calculation_.EngineError() != 0) return true;

    const float target = TargetElevations(e);
    const double surface = calculation_.SurfaceLevel();
    const float d = static_cast<float>(std::fabs(surface - static_cast<double>(target)));
    LoadRecord& fill = project.Process.Stages(stage).Loads(load);
    const bool byElevation = fill.ByElevation != text::kFalse;

    bool result = true;
    if (d <= AllowedError) {
        result = false;
        // A converged removal keeps its kind: without this the thickness, which is stored
        // positive, would be taken for a fill of the same height and written back as one.
        if (!byElevation) fill.Height = static_cast<float>(SignedThickness(fill));
    } else {
        // The full remaining difference, no damping: the surface rises by somewhat less than
        // the fill added, so the corrections approach the target from one side.
        const double shift = static_cast<double>(target) - surface;
        const double base = byElevation ? static_cast<double>(fill.Height) : SignedThickness(fill);
        fill.Height = static_cast<float>(base + shift);
    }
    NormalizeFillLoad(stage, load, project);
    return result;
}

EntryStart AddIn::PrepareEntry(std::int16_t e, ProjectData& project) {
    EntryStart start;
    start.path = ProjectFiles(e);
    start.csvPath = ResultFileOf(start.path);
    auto fail = [&](const char* message) {
        calculation_.MarkShellFailure();
        start.failure = message;
        return start;
    };
    if (!text::FileExists(start.path)) return fail(kProjectNotFound);
    // Held until the write-back: a second run on the project waits here, and gives up rather
    // than calculate from a file the first is about to replace.
    start.lock = platform::Locks().LockForUpdate(start.path, kUpdateLockWait);
    if (!start.lock) return fail(kFileInUse);
    start.stamp = platform::Locks().Stamp(start.path);
    if (!project::ReadProject(start.path, project, true)) return fail(kProjectInvalid);
    start.fill = FindFillLoad(project);
    if (!start.fill.Found()) return fail(kNoFillLoad);
    return start;
}

std::string AddIn::WriteBack(const EntryStart& start, const ProjectData& project) {
    // A project saved by someone else meanwhile (the host, an editor) is theirs to keep.
    const char* failure = nullptr;
    if (platform::Locks().Stamp(start.path) != start.stamp) {
        failure = kFileInUse;
    } else if (!project::TryWriteProject(start.path, project)) {
        failure = kProjectNotWritten;
    }
    if (failure == nullptr) return {};
    calculation_.MarkShellFailure();
    return failure;
}

EntryOutcome AddIn::RunEntry(std::int16_t e, ProjectData& project, const Progress& progress) {
    EntryOutcome outcome;
    const EntryStart start = PrepareEntry(e, project);
    outcome.fill = start.fill;
    if (!start.failure.empty()) {
        outcome.message = start.failure;
        return outcome;
    }

    bool converged = false;
    for (int k = 1; k <= MaxIterations; ++k) {
        const bool more =
            RunIteration(start.fill.stage, start.fill.load, e, start.csvPath, project);
        outcome.calculations = k;
        outcome.flag = more ? text::kTrue : text::kFalse;
        if (calculation_.EngineError() != 0) {
            // The corrections made so far are dropped with the project: the file keeps the
            // heights it had, which belong to no failed calculation.
            outcome.message = calculation_.ErrorText();
            return outcome;
        }
        if (!more) {
            converged = true;
            break;
        }
        if (progress) progress(k);
    }

    if (std::string failure = WriteBack(start, project); !failure.empty()) {
        // The old file is still whole; a run whose outcome was not stored has failed, whatever
        // its calculations found.
        outcome.flag = text::kTrue;
        outcome.message = std::move(failure);
        return outcome;
    }
    outcome.status = converged ? EntryStatus::Converged : EntryStatus::NotConverged;
    return outcome;
}

std::array<ResultRow, 6> AddIn::ShowResults(std::int32_t calculations, FillLoadRef fill,
                                              const ProjectData& project) {
    const LoadRecord& load = project.Process.Stages(fill.stage).Loads(fill.load);
    ResultLabels = {load.ByElevation != text::kFalse ? "入力標高" : "入力層厚",
                    "ステージ",
                    "誤差",
                    "目標標高",
                    "沈下量",
                    "計算回数"};

    const double surface = calculation_.SurfaceLevel();
    const double difference = surface - static_cast<double>(TargetElevations(1));
    auto real = [](double x) { return text::FormatReal(x, 3, true); };

    // The settlement of the calculation is the first value of the first element row of the
    // last result step; a project without one has nothing to show there.
    std::string settlement = kNoSettlement;
    const auto& results = project.Results;
    if (results.StepCount >= 1 && results.StepCount <= results.Steps.Count()) {
        const auto& values = results.Steps(results.StepCount).Values;
        if (values.Count() >= 1 && values(1).Count() >= 1) settlement = real(values(1)(1));
    }

    // The icon compares in 64 bits, without the rounding of the convergence test, so within a
    // rounding step of the allowed error it may disagree with it.
    const char* differenceIcon =
        static_cast<double>(AllowedError) >= std::fabs(difference) ? "success" : "error";
    return {{
        {ResultLabels[0], real(load.Height), "file"},
        {ResultLabels[1], std::to_string(fill.stage), "file"},
        {ResultLabels[2], real(difference), differenceIcon},
        {ResultLabels[3], real(surface), "standard"},
        {ResultLabels[4], settlement, "standard"},
        {ResultLabels[5], std::to_string(calculations), "standard"},
    }};
}

}  // namespace bermwise::shell
