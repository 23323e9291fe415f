// apps/bermwise-cli/probabilistic_seek.cpp - the secant on the quantile of the samples' surfaces.
#include "apps/bermwise-cli/probabilistic_seek.h"

#include <chrono>
#include <cmath>

#include "engine/io/engine_io.h"
#include "project/project.h"
#include "shell/addin.h"
#include "shell/calculation.h"
#include "text/flag.h"

namespace bermwise::cli {
namespace {

constexpr std::int32_t kRemoval = 1;

// The goal seek's one variable: an elevation as it is, a thickness with a removal negative.
double SignedHeight(const project::LoadRecord& load) {
    if (load.ByElevation != text::kFalse) return static_cast<double>(load.Height);
    return load.Kind == kRemoval ? -static_cast<double>(load.Height)
                                 : static_cast<double>(load.Height);
}

}  // namespace

ProbabilisticSeekOutcome RunProbabilisticSeek(const ProbabilisticSeekRequest& request) {
    const auto started = std::chrono::steady_clock::now();
    ProbabilisticSeekOutcome outcome;
    auto finish = [&] {
        outcome.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        return outcome;
    };
    auto fail = [&](std::string message) {
        outcome.end = SeekEnd::Failed;
        outcome.message = std::move(message);
        return finish();
    };

    // The goal seek's own start: the update lock, the read, the fill load.
    shell::EngineCalculation calculation;
    shell::AddIn form(calculation);
    form.ProjectFiles.Append(request.project);
    form.TargetElevations.Append(request.target);
    form.AllowedError = request.allow;
    project::ProjectData project;
    const shell::EntryStart start = form.PrepareEntry(1, project);
    if (!start.failure.empty()) return fail(start.failure);

    const uncertainty::ParametersOutcome read =
        uncertainty::ReadUncertainParameters(request.uncertainFile);
    if (!read.parameters) return fail(read.error);
    const uncertainty::UncertainParameters& parameters = *read.parameters;
    if (std::string error = uncertainty::CheckAgainstProject(parameters, project); !error.empty()) {
        return fail(std::move(error));
    }
    for (const auto& p : parameters.parameters) outcome.parameterNames.push_back(p.Name());
    const uncertainty::SampleSet samples =
        uncertainty::DrawSamples(parameters, request.samples, request.seed, request.sampling);

    project::LoadRecord& fill = project.Process.Stages(start.fill.stage).Loads(start.fill.load);
    outcome.byElevation = fill.ByElevation != text::kFalse;
    outcome.stage = start.fill.stage;
    const double target = static_cast<double>(request.target);
    const shell::SeekStrategy& strategy = shell::StrategyFor(shell::SeekMethod::Secant);
    outcome.end = SeekEnd::NotConverged;
    for (int k = 1; k <= request.max; ++k) {
        uncertainty::SampleSurfaces run = uncertainty::CalculateSamples(
            project, parameters, samples, 0, samples.count, request.threads, start.csvPath);
        outcome.calculations += samples.count;
        if (run.engineError != 0) {
            return fail("標本" + std::to_string(run.failedSample) + ": " +
                        engine::ErrorMessage(run.engineError));
        }
        outcome.surfaces = std::move(run.surfaces);
        outcome.summary = uncertainty::Summarize(outcome.surfaces, request.probability, samples);
        const double height = SignedHeight(fill);
        outcome.history.push_back({height, outcome.summary.quantile});

        // The goal seek's test: the difference as a 32-bit float against the allowed error.
        const auto d = static_cast<float>(std::fabs(outcome.summary.quantile - target));
        if (d <= request.allow) {
            outcome.end = SeekEnd::Converged;
            // A converged removal stays a removal (the stored thickness is positive).
            if (!outcome.byElevation) fill.Height = static_cast<float>(height);
        } else if (const shell::SeekStep step = strategy.NextHeight(outcome.history, target);
                   step.reachable) {
            fill.Height = static_cast<float>(step.height);
        } else {
            outcome.end = SeekEnd::Unreachable;
            outcome.message = shell::kTargetUnreachable;
            fill.Height = static_cast<float>(
                outcome.history[shell::BestPoint(outcome.history, target)].height);
        }
        shell::NormalizeFillLoad(start.fill.stage, start.fill.load, project);
        if (outcome.end != SeekEnd::NotConverged) break;
    }

    if (request.write) {
        // The results stored with the height are those of the project's own parameters there.
        calculation.Run(start.csvPath, project);
        if (calculation.EngineError() != 0) return fail(calculation.ErrorText());
        if (std::string failure = form.WriteBack(start, project); !failure.empty()) {
            return fail(std::move(failure));
        }
    }
    return finish();
}

}  // namespace bermwise::cli
