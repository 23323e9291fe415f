// shell/goal_seek.cpp - the goal seeking of one run entry and its result list.
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "project/project.h"
#include "shell/addin.h"
#include "shell/goal_seek_strategy.h"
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
    // The full correction needs only the calculation it follows.
    std::vector<SeekPoint> history;
    return SeekIteration({stage, load}, e, csvPath, project, StrategyFor(SeekMethod::Fixed),
                         history) != IterationOutcome::Converged;
}

IterationOutcome AddIn::SeekIteration(FillLoadRef fillLoad, std::int16_t e,
                                      const std::string& csvPath, ProjectData& project,
                                      const SeekStrategy& strategy,
                                      std::vector<SeekPoint>& history) {
    calculation_.Run(csvPath, project);
    if (calculation_.EngineError() != 0) return IterationOutcome::Failed;

    const float target = TargetElevations(e);
    const double surface = calculation_.SurfaceLevel();
    const float d = static_cast<float>(std::fabs(surface - static_cast<double>(target)));
    LoadRecord& fill = project.Process.Stages(fillLoad.stage).Loads(fillLoad.load);
    const bool byElevation = fill.ByElevation != text::kFalse;
    const double height = byElevation ? static_cast<double>(fill.Height) : SignedThickness(fill);
    history.push_back({height, surface});

    IterationOutcome outcome = IterationOutcome::Corrected;
    if (d <= AllowedError) {
        outcome = IterationOutcome::Converged;
        // A converged removal keeps its kind: without this the thickness, which is stored
        // positive, would be taken for a fill of the same height and written back as one.
        if (!byElevation) fill.Height = static_cast<float>(height);
    } else if (const SeekStep step = strategy.NextHeight(history, static_cast<double>(target));
               step.reachable) {
        fill.Height = static_cast<float>(step.height);
    } else {
        // The last height is no better than any other: keep the one that came closest.
        outcome = IterationOutcome::Unreachable;
        fill.Height =
            static_cast<float>(history[BestPoint(history, static_cast<double>(target))].height);
    }
    NormalizeFillLoad(fillLoad.stage, fillLoad.load, project);
    return outcome;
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
    start.held = std::make_shared<HeldProject>(start.path);
    if (!start.held->Held()) return fail(kFileInUse);
    if (!project::ReadProject(start.path, project, true)) return fail(kProjectInvalid);
    start.fill = FindFillLoad(project);
    if (!start.fill.Found()) return fail(kNoFillLoad);
    return start;
}

std::string AddIn::WriteBack(const EntryStart& start, const ProjectData& project) {
    // A project saved by someone else meanwhile (the host, an editor) is theirs to keep.
    const char* failure = nullptr;
    switch (start.held->WriteBack(project)) {
        case HeldProject::WriteOutcome::Written:
            break;
        case HeldProject::WriteOutcome::Changed:
            failure = kFileInUse;
            break;
        case HeldProject::WriteOutcome::NotWritten:
            failure = kProjectNotWritten;
            break;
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
    const SeekStrategy& strategy = StrategyFor(seekMethod);
    for (int k = 1; k <= MaxIterations; ++k) {
        const IterationOutcome step =
            SeekIteration(start.fill, e, start.csvPath, project, strategy, outcome.history);
        outcome.calculations = k;
        outcome.flag = step == IterationOutcome::Converged ? text::kFalse : text::kTrue;
        if (calculation_.EngineError() != 0) {
            // The corrections made so far are dropped with the project: the file keeps the
            // heights it had, which belong to no failed calculation.
            outcome.message = calculation_.ErrorText();
            return outcome;
        }
        if (step == IterationOutcome::Converged) {
            converged = true;
            break;
        }
        if (progress) progress(k);
        if (step == IterationOutcome::Unreachable) {
            outcome.message = kTargetUnreachable;
            break;
        }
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

std::array<std::string, 4> HistoryFields(std::size_t k, const SeekPoint& point, float target) {
    // Six decimals: enough to follow a difference down to the smallest allowed error.
    auto real = [](double x) { return text::FormatReal(x, 6, false); };
    return {std::to_string(k), real(point.height), real(point.surface),
            real(point.surface - static_cast<double>(target))};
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
