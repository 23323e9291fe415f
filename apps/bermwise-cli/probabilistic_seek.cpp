// apps/bermwise-cli/probabilistic_seek.cpp - the secant on the quantile of the samples' surfaces,
// in one run or over slices of the samples.
#include "apps/bermwise-cli/probabilistic_seek.h"

#include <chrono>
#include <cmath>
#include <optional>

#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "shell/fill_load.h"
#include "shell/messages.h"
#include "shell/project_files.h"
#include "text/flag.h"
#include "text/paths.h"
#include "uncertainty/sample_slices.h"

namespace bermwise::cli {
namespace {

// The project of a run, its fill load and its samples.
struct Run {
    shell::EngineCalculation calculation;
    project::ProjectData project;
    std::string csvPath;
    // Set by Open once the project is read; Fill and Place index the project through it, so both
    // need an Open that succeeded.
    shell::FillLoadRef fill;
    std::optional<shell::HeldProject> held;  // from before the read to after the write-back
    uncertainty::UncertainParameters parameters;
    // Open leaves this empty: the callers draw the samples, because a merge takes their number and
    // seed from the slice files.
    uncertainty::SampleSet samples;

    project::LoadRecord& Fill() { return project.Process.Stages(fill.stage).Loads(fill.load); }
    void Place(double height) { shell::PlaceHeight(fill, height, project); }
};

// Reads the project (held: under its update lock, as the goal seek does, until the run ends)
// and the uncertain parameters; the failure's text, empty when both were read.
std::string Open(Run& run, const ProbabilisticSeekRequest& request, bool held) {
    run.csvPath = shell::ResultFileOf(request.project);
    if (!text::FileExists(request.project)) return shell::kProjectNotFound;
    if (held) {
        // The hold comes before the read because WriteBack refuses a file changed since it was
        // held; reading first would leave a gap in which another run's change goes unnoticed.
        run.held.emplace(request.project);
        if (!run.held->Held()) return shell::kFileInUse;
    }
    if (!project::ReadProject(request.project, run.project, true)) return shell::kProjectInvalid;
    run.fill = shell::FindFillLoad(run.project);
    if (!run.fill.Found()) return shell::kNoFillLoad;
    uncertainty::ParametersOutcome read =
        uncertainty::ReadUncertainParameters(request.uncertainFile);
    if (!read.parameters) return read.error;
    run.parameters = std::move(*read.parameters);
    // The check's own text is the result, so an empty one means that Open succeeded.
    return uncertainty::CheckAgainstProject(run.parameters, run.project);
}

// Copies what the outcome tells about the inputs; call it after Open, since it goes through the
// fill load.
void Describe(Run& run, ProbabilisticSeekOutcome& outcome) {
    for (const auto& p : run.parameters.parameters) outcome.parameterNames.push_back(p.Name());
    outcome.byElevation = run.Fill().ByElevation != text::kFalse;
    outcome.stage = run.fill.stage;
}

// Shared by the single run and the merge, so that both judge a height by the same target, allowed
// error and maximum.
shell::SeekLimits Limits(const ProbabilisticSeekRequest& request) {
    return {static_cast<double>(request.target), request.allow, request.max};
}

// Translates the goal seek's reason for stopping; a message is set only for Unreachable, and the
// callers word a failed calculation themselves.
SeekEnd EndOf(shell::SeekStop stop, ProbabilisticSeekOutcome& outcome) {
    switch (stop) {
        case shell::SeekStop::Converged:
            return SeekEnd::Converged;
        case shell::SeekStop::Unreachable:
            outcome.message = shell::kTargetUnreachable;
            return SeekEnd::Unreachable;
        case shell::SeekStop::Failed:
        case shell::SeekStop::TooLow:
            return SeekEnd::Failed;
        case shell::SeekStop::Exhausted:
            // Running out of heights is no failure: it leaves the switch and becomes NotConverged.
            break;
    }
    return SeekEnd::NotConverged;
}

// The samples' surfaces at the height the fill load holds: kept with that height, their summary,
// and the quantile the goal seek follows.
double TakeSurfaces(ProbabilisticSeekOutcome& outcome, std::vector<double> surfaces,
                    const ProbabilisticSeekRequest& request, Run& run) {
    // Copies the surfaces before the next line moves them away; the height is read from the fill
    // load, so this must run before another height is placed there.
    outcome.calculated.push_back({shell::SignedHeight(run.Fill()), surfaces});
    outcome.surfaces = std::move(surfaces);
    // Reads outcome.surfaces, not the parameter, which has just been moved from.
    outcome.summary = uncertainty::Summarize(outcome.surfaces, request.probability, run.samples);
    return outcome.summary.quantile;
}

// A height calculated elsewhere (a slice file), judged as the goal seek judges its own: the
// next height stored in the fill load while the quantile misses the target (or, when no height
// reaches it, the best one so far).
SeekEnd Judge(Run& run, ProbabilisticSeekOutcome& outcome, std::vector<double> surfaces,
              const ProbabilisticSeekRequest& request) {
    // This and the history entry below record the height still in the fill load, so both must come
    // before Place puts the verdict's height over it.
    const double quantile = TakeSurfaces(outcome, std::move(surfaces), request, run);
    outcome.history.push_back({shell::SignedHeight(run.Fill()), quantile});
    // The verdict is drawn from the whole history, the point just added included, so heights must
    // be judged in the order they were tried.
    const shell::SeekVerdict verdict = shell::JudgeCalculation(
        outcome.history, Limits(request), shell::StrategyFor(shell::SeekMethod::Secant));
    run.Place(verdict.height);
    return verdict.stop ? EndOf(*verdict.stop, outcome) : SeekEnd::NotConverged;
}

// With write: the project's own calculation at the height it holds, for its results and result
// file, then the goal seek's write-back. The failure's text, empty when stored.
std::string Store(Run& run) {
    // Runs before the write-back so that the project is written with the results for its present
    // height; an engine error returns before the project file is touched.
    run.calculation.Run(run.csvPath, run.project);
    if (run.calculation.EngineError() != 0) return run.calculation.ErrorText();
    // Needs run.held to be set: both callers that store open the project with the hold whenever
    // write is asked for.
    switch (run.held->WriteBack(run.project)) {
        case shell::HeldProject::WriteOutcome::Written:
            return {};
        case shell::HeldProject::WriteOutcome::Changed:
            return shell::kFileInUse;
        case shell::HeldProject::WriteOutcome::NotWritten:
            break;
    }
    return shell::kProjectNotWritten;
}

// Starts counting when it is constructed, so each run creates it before opening the project; the
// steady clock is unaffected by changes of the system time.
class Clock {
public:
    [[nodiscard]] double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    }

private:
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

// Builds a fresh outcome, whose end is Failed by default; heights and surfaces gathered before the
// failure are not carried over.
ProbabilisticSeekOutcome Failed(std::string message, const Clock& clock) {
    ProbabilisticSeekOutcome outcome;
    outcome.message = std::move(message);
    outcome.seconds = clock.Seconds();
    return outcome;
}

}  // namespace

uncertainty::UncertainSeekSummary SummaryOf(const ProbabilisticSeekOutcome& outcome,
                                            const ProbabilisticSeekRequest& request) {
    uncertainty::UncertainSeekSummary s;
    // Requires at least one height tried: back() of an empty history is undefined.
    const shell::SeekPoint& last = outcome.history.back();
    s.height = last.height;
    s.byElevation = outcome.byElevation;
    s.stage = outcome.stage;
    s.probability = request.probability;
    s.target = static_cast<double>(request.target);
    s.quantile = last.surface;
    s.mean = outcome.summary.mean;
    s.standardDeviation = outcome.summary.standardDeviation;
    s.names = outcome.parameterNames;
    s.shares = outcome.summary.shares;
    s.samples = outcome.surfaces.size();
    s.heightsTried = outcome.history.size();
    // Counts samples times heights: 200 samples at 5 heights give 1000.
    s.calculations = outcome.calculations;
    s.seconds = outcome.seconds;
    s.surfaces = outcome.surfaces;
    // Uses the surfaces of every height tried, not just those of the last.
    s.neededHeights = uncertainty::NeededHeights(outcome.calculated, s.target, s.height);
    return s;
}

ProbabilisticSeekOutcome RunProbabilisticSeek(const ProbabilisticSeekRequest& request) {
    const Clock clock;
    Run run;
    if (std::string failure = Open(run, request, true); !failure.empty()) {
        return Failed(std::move(failure), clock);
    }
    // Drawn once before the seek, so that a change of the quantile comes from the height and not
    // from new random numbers.
    run.samples =
        uncertainty::DrawSamples(run.parameters, request.samples, request.seed, request.sampling);
    ProbabilisticSeekOutcome outcome;
    Describe(run, outcome);
    std::string sampleFailure;
    std::int16_t sampleError = 0;
    // Called by the seek for each height, which it finds in run.project; it gives the quantile, or
    // nothing after an engine error, whose code and text it leaves in the two variables above.
    const auto calculate = [&]() -> std::optional<double> {
        uncertainty::SampleSurfaces calculated =
            uncertainty::CalculateSamples(run.project, run.parameters, run.samples, 0,
                                          run.samples.count, request.threads, run.csvPath);
        outcome.calculations += run.samples.count;
        if (calculated.engineError != 0) {
            sampleError = calculated.engineError;
            sampleFailure = "標本" + std::to_string(calculated.failedSample) + ": " +
                            engine::ErrorMessage(calculated.engineError);
            return std::nullopt;
        }
        return TakeSurfaces(outcome, std::move(calculated.surfaces), request, run);
    };
    shell::SeekResult seek = shell::SeekFillHeight(run.fill, Limits(request),
                                                   shell::StrategyFor(shell::SeekMethod::Secant),
                                                   run.project, calculate);
    // The seek itself knows only that the calculation gave no value; the text and the code for the
    // place come from what calculate left behind.
    if (seek.stop == shell::SeekStop::Failed) {
        ProbabilisticSeekOutcome failed = Failed(std::move(sampleFailure), clock);
        failed.place = engine::InputFaultPlace(sampleError, run.csvPath, run.project);
        return failed;
    }
    // Calculate fills the surfaces and the summary, while the list of heights and quantiles comes
    // from the seek.
    outcome.history = std::move(seek.history);
    outcome.end = EndOf(seek.stop, outcome);
    // With no height tried the project stays as it was read.
    if (request.write && !outcome.history.empty()) {
        // A seek that used up its heights is stored as well, unlike in MergeSampleSlices, where
        // NotConverged means that more slices may follow.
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
    // Samples count from 1 and both ends belong to the slice: of 200 samples, 101:200 is accepted,
    // while 0:100 and 150:201 are refused. Refusing 0 also keeps first - 1 below from wrapping
    // round.
    if (request.last > request.run.samples || request.first < 1 || request.first > request.last) {
        return "標本の範囲が標本数を超えています。";
    }
    // Draws the full set even for a small slice, so that sample 101 is the same on every machine
    // whichever slice holds it.
    run.samples = uncertainty::DrawSamples(run.parameters, request.run.samples, request.run.seed,
                                           request.run.sampling);
    uncertainty::SampleSlice slice;
    // Records what the samples were drawn from, so that a merge can draw them again and check the
    // fingerprint.
    slice.header = {request.run.samples, request.first,        request.last,
                    request.run.seed,    request.run.sampling, run.parameters.Fingerprint()};
    std::vector<double> heights = request.heights;
    if (heights.empty()) heights.push_back(shell::SignedHeight(run.Fill()));
    for (double height : heights) {
        run.Place(height);
        // The range passed on starts at 0 and excludes its end: slice 101:200 becomes 100 and 200,
        // which is 100 samples.
        uncertainty::SampleSurfaces calculated = uncertainty::CalculateSamples(
            run.project, run.parameters, run.samples, request.first - 1, request.last,
            request.run.threads, run.csvPath);
        if (calculated.engineError != 0) {
            return "標本" + std::to_string(calculated.failedSample) + ": " +
                   engine::ErrorMessage(calculated.engineError);
        }
        // Reads the height back from the fill load instead of copying the loop's value, so that
        // the file holds the height the calculation really used.
        slice.heights.push_back({shell::SignedHeight(run.Fill()), std::move(calculated.surfaces)});
    }
    // Written once, after every height has succeeded, so a failed sample leaves no partial slice
    // file.
    if (!platform::Text().ReplaceUtf8(request.out, uncertainty::SliceText(slice))) {
        return "標本ﾌｧｲﾙに書き込めません: " + request.out;
    }
    return {};
}

ProbabilisticSeekOutcome MergeSampleSlices(const ProbabilisticSeekRequest& request,
                                           std::span<const std::string> files, double* next) {
    const Clock clock;
    Run run;
    // Takes the hold only when the result may be stored; a merge that just asks for the next
    // height reads without it.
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
    // The samples are drawn again below from this run's parameters; with another parameter file
    // they would not belong to the surfaces in the slices.
    if (merged.header.parameters != run.parameters.Fingerprint()) {
        return Failed("標本ﾌｧｲﾙは別の不確定ﾊﾟﾗﾒｰﾀで計算されています。", clock);
    }
    // Number, seed and sampling come from the slices' header, and those in the request are
    // ignored.
    run.samples = uncertainty::DrawSamples(run.parameters, merged.header.samples,
                                           merged.header.seed, merged.header.sampling);

    ProbabilisticSeekOutcome outcome;
    Describe(run, outcome);
    // The default end is Failed, so this must be set for a merge whose loop judges no height.
    outcome.end = SeekEnd::NotConverged;
    for (uncertainty::HeightSurfaces& at : *merged.heights) {
        // Judge reads the height from the fill load, so the slice's own height must replace the
        // one the previous round placed there.
        run.Place(at.height);
        outcome.calculations += run.samples.count;
        outcome.end = Judge(run, outcome, std::move(at.surfaces), request);
        // Heights after the deciding one are left out, as a single run would have stopped there
        // and never calculated them.
        if (outcome.end != SeekEnd::NotConverged) break;
    }
    // The fill load now holds the height the last Judge placed, or the project's own when there
    // was none to judge.
    if (next != nullptr) *next = shell::SignedHeight(run.Fill());
    // While the seek is still under way the project file stays as it was, so that further slices
    // can start from it.
    if (request.write && outcome.end != SeekEnd::NotConverged) {
        if (std::string failure = Store(run); !failure.empty()) {
            return Failed(std::move(failure), clock);
        }
    }
    outcome.seconds = clock.Seconds();
    return outcome;
}

}  // namespace bermwise::cli
