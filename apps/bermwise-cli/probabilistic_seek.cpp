// apps/bermwise-cli/probabilistic_seek.cpp - the secant on the quantile of the samples' surfaces,
// in one run or over slices of the samples.
#include "apps/bermwise-cli/probabilistic_seek.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "engine/io/engine_io.h"
#include "project/project.h"
#include "shell/addin.h"
#include "shell/calculation.h"
#include "text/flag.h"
#include "text/paths.h"
#include "uncertainty/sample_slices.h"

namespace bermwise::cli {
namespace {

constexpr std::int32_t kRemoval = 1;

// The goal seek's one variable: an elevation as it is, a thickness with a removal negative.
double SignedHeight(const project::LoadRecord& load) {
    if (load.ByElevation != text::kFalse) return static_cast<double>(load.Height);
    return load.Kind == kRemoval ? -static_cast<double>(load.Height)
                                 : static_cast<double>(load.Height);
}

// The project of a run, its fill load and its samples.
struct Run {
    shell::EngineCalculation calculation;
    shell::AddIn form{calculation};
    project::ProjectData project;
    shell::EntryStart start;
    uncertainty::UncertainParameters parameters;
    uncertainty::SampleSet samples;

    project::LoadRecord& Fill() {
        return project.Process.Stages(start.fill.stage).Loads(start.fill.load);
    }
    // The goal seek's way of storing a height: a 32-bit float, the kind made to agree.
    void Place(double height) {
        Fill().Height = static_cast<float>(height);
        shell::NormalizeFillLoad(start.fill.stage, start.fill.load, project);
    }
};

// Reads the project (held: under its update lock, as the goal seek does, until the run ends)
// and the uncertain parameters; the failure's text, empty when both were read.
std::string Open(Run& run, const ProbabilisticSeekRequest& request, bool held) {
    run.form.ProjectFiles.Append(request.project);
    run.form.TargetElevations.Append(request.target);
    run.form.AllowedError = request.allow;
    if (held) {
        run.start = run.form.PrepareEntry(1, run.project);
        if (!run.start.failure.empty()) return run.start.failure;
    } else {
        run.start.path = request.project;
        run.start.csvPath = shell::ResultFileOf(request.project);
        if (!text::FileExists(request.project)) return shell::kProjectNotFound;
        if (!project::ReadProject(request.project, run.project, true)) {
            return shell::kProjectInvalid;
        }
        run.start.fill = shell::FindFillLoad(run.project);
        if (!run.start.fill.Found()) return shell::kNoFillLoad;
    }
    uncertainty::ParametersOutcome read =
        uncertainty::ReadUncertainParameters(request.uncertainFile);
    if (!read.parameters) return read.error;
    run.parameters = std::move(*read.parameters);
    return uncertainty::CheckAgainstProject(run.parameters, run.project);
}

void Describe(Run& run, ProbabilisticSeekOutcome& outcome) {
    for (const auto& p : run.parameters.parameters) outcome.parameterNames.push_back(p.Name());
    outcome.byElevation = run.Fill().ByElevation != text::kFalse;
    outcome.stage = run.start.fill.stage;
}

// After the samples' surfaces at the fill load's height: the goal seek's test, and while the
// quantile misses the target the secant's next height stored in the fill load (or, when no
// height reaches it, the best one so far).
SeekEnd Judge(Run& run, ProbabilisticSeekOutcome& outcome, std::vector<double> surfaces,
              const ProbabilisticSeekRequest& request) {
    outcome.surfaces = std::move(surfaces);
    outcome.summary = uncertainty::Summarize(outcome.surfaces, request.probability, run.samples);
    const double height = SignedHeight(run.Fill());
    outcome.history.push_back({height, outcome.summary.quantile});

    const auto target = static_cast<double>(request.target);
    // The difference as a 32-bit float against the allowed error, as the goal seek tests it.
    const auto d = static_cast<float>(std::fabs(outcome.summary.quantile - target));
    SeekEnd end = SeekEnd::NotConverged;
    double next = height;
    if (d <= request.allow) {
        end = SeekEnd::Converged;  // the height stays (a converged removal stays a removal)
    } else if (const shell::SeekStep step = shell::StrategyFor(shell::SeekMethod::Secant)
                                                .NextHeight(outcome.history, target);
               step.reachable) {
        next = step.height;
    } else {
        end = SeekEnd::Unreachable;
        outcome.message = shell::kTargetUnreachable;
        next = outcome.history[shell::BestPoint(outcome.history, target)].height;
    }
    run.Place(next);
    return end;
}

// With write: the project's own calculation at the height it holds, for its results and result
// file, then the goal seek's write-back. The failure's text, empty when stored.
std::string Store(Run& run) {
    run.calculation.Run(run.start.csvPath, run.project);
    if (run.calculation.EngineError() != 0) return run.calculation.ErrorText();
    return run.form.WriteBack(run.start, run.project);
}

class Clock {
public:
    [[nodiscard]] double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

private:
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

ProbabilisticSeekOutcome Failed(std::string message, const Clock& clock) {
    ProbabilisticSeekOutcome outcome;
    outcome.message = std::move(message);
    outcome.seconds = clock.Seconds();
    return outcome;
}

}  // namespace

ProbabilisticSeekOutcome RunProbabilisticSeek(const ProbabilisticSeekRequest& request) {
    const Clock clock;
    Run run;
    if (std::string failure = Open(run, request, true); !failure.empty()) {
        return Failed(std::move(failure), clock);
    }
    run.samples =
        uncertainty::DrawSamples(run.parameters, request.samples, request.seed, request.sampling);
    ProbabilisticSeekOutcome outcome;
    Describe(run, outcome);
    outcome.end = SeekEnd::NotConverged;
    for (int k = 1; k <= request.max && outcome.end == SeekEnd::NotConverged; ++k) {
        uncertainty::SampleSurfaces calculated =
            uncertainty::CalculateSamples(run.project, run.parameters, run.samples, 0,
                                          run.samples.count, request.threads, run.start.csvPath);
        outcome.calculations += run.samples.count;
        if (calculated.engineError != 0) {
            return Failed("標本" + std::to_string(calculated.failedSample) + ": " +
                              engine::ErrorMessage(calculated.engineError),
                          clock);
        }
        outcome.end = Judge(run, outcome, std::move(calculated.surfaces), request);
    }
    if (request.write) {
        if (std::string failure = Store(run); !failure.empty()) {
            return Failed(std::move(failure), clock);
        }
    }
    outcome.seconds = clock.Seconds();
    return outcome;
}

std::string RunSampleSlice(const SliceRequest& request) {
    Run run;
    if (std::string failure = Open(run, request.run, false); !failure.empty()) return failure;
    if (request.last > request.run.samples || request.first < 1 || request.first > request.last) {
        return "標本の範囲が標本数を超えています。";
    }
    run.samples = uncertainty::DrawSamples(run.parameters, request.run.samples, request.run.seed,
                                           request.run.sampling);
    uncertainty::SampleSlice slice;
    slice.header = {request.run.samples, request.first,        request.last,
                    request.run.seed,    request.run.sampling, run.parameters.Fingerprint()};
    std::vector<double> heights = request.heights;
    if (heights.empty()) heights.push_back(SignedHeight(run.Fill()));
    for (double height : heights) {
        run.Place(height);
        uncertainty::SampleSurfaces calculated = uncertainty::CalculateSamples(
            run.project, run.parameters, run.samples, request.first - 1, request.last,
            request.run.threads, run.start.csvPath);
        if (calculated.engineError != 0) {
            return "標本" + std::to_string(calculated.failedSample) + ": " +
                   engine::ErrorMessage(calculated.engineError);
        }
        slice.heights.push_back({SignedHeight(run.Fill()), std::move(calculated.surfaces)});
    }
    if (!platform::Text().ReplaceUtf8(request.out, uncertainty::SliceText(slice))) {
        return "標本ﾌｧｲﾙに書き込めません: " + request.out;
    }
    return {};
}

ProbabilisticSeekOutcome MergeSampleSlices(const ProbabilisticSeekRequest& request,
                                           std::span<const std::string> files, double* next) {
    const Clock clock;
    Run run;
    if (std::string failure = Open(run, request, request.write); !failure.empty()) {
        return Failed(std::move(failure), clock);
    }
    std::vector<uncertainty::SampleSlice> slices;
    for (const std::string& file : files) {
        uncertainty::SliceOutcome read = uncertainty::ReadSlice(file);
        if (!read.slice) return Failed(std::move(read.error), clock);
        slices.push_back(std::move(*read.slice));
    }
    uncertainty::MergeOutcome merged = uncertainty::MergeSlices(slices);
    if (!merged.heights) return Failed(std::move(merged.error), clock);
    if (merged.header.parameters != run.parameters.Fingerprint()) {
        return Failed("標本ﾌｧｲﾙは別の不確定ﾊﾟﾗﾒｰﾀで計算されています。", clock);
    }
    run.samples = uncertainty::DrawSamples(run.parameters, merged.header.samples,
                                           merged.header.seed, merged.header.sampling);

    ProbabilisticSeekOutcome outcome;
    Describe(run, outcome);
    outcome.end = SeekEnd::NotConverged;
    for (uncertainty::HeightSurfaces& at : *merged.heights) {
        run.Place(at.height);
        outcome.calculations += run.samples.count;
        outcome.end = Judge(run, outcome, std::move(at.surfaces), request);
        if (outcome.end != SeekEnd::NotConverged) break;
    }
    if (next != nullptr) *next = SignedHeight(run.Fill());
    if (request.write && outcome.end != SeekEnd::NotConverged) {
        if (std::string failure = Store(run); !failure.empty()) {
            return Failed(std::move(failure), clock);
        }
    }
    outcome.seconds = clock.Seconds();
    return outcome;
}

}  // namespace bermwise::cli
