// apps/bermwise-cli/cmd_seek_uncertain.cpp - `seek PROJECT --target T --uncertain FILE
// [--probability P] [--samples N] [--seed S] [--sampling latin|montecarlo] [--threads N]
// [--write]`: the goal seek under uncertain ground, its height and what the samples say there;
// with `--slice FIRST:LAST --out FILE [--heights H,...]` a slice of the samples for another
// machine, and with `--merge FILE...` the slices put together.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/probabilistic_seek.h"
#include "plot/result_charts.h"
#include "shell/goal_seek_strategy.h"
#include "shell/result_list.h"
#include "text/number_text.h"
#include "text/paths.h"
#include "uncertainty/sample_slices.h"
#include "uncertainty/seek_charts.h"

namespace bermwise::cli {

namespace {

// Runs the goal seek under uncertain ground from its command-line options: they are registered on
// a subcommand, folded into one request after parsing, and lead to a slice of the samples, a merge
// of slices or a full run. Merge and full run give the same kind of outcome, which is printed,
// drawn on request and turned into an exit code, while a slice returns before any of that. When
// nothing here was asked for, the run function returns no value and its caller goes on to the
// deterministic seek.
constexpr int kNotConverged = 3;
// Both codes equal those of the deterministic seek, so a script can read the exit of either seek
// alike.
constexpr int kUnreachable = 4;

// Heights and surfaces that two runs must agree on to the bit are compared as printed.
std::string Exact(double x) { return uncertainty::ExactText(x); }

// An empty list gives an empty vector, which is a success; no value comes back only when a piece
// between commas cannot be read, and then the heights already read are dropped.
std::optional<std::vector<double>> Heights(const std::string& list) {
    std::vector<double> heights;
    std::size_t start = 0;
    // With "1.5,2" the first pass reads "1.5" and moves start to 4, the second finds no comma,
    // reads "2" and moves start to 6, past the size of 5, which ends the loop. Because of <=, a
    // trailing comma still hands one last empty piece to the reader.
    while (!list.empty() && start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        const std::optional<double> h =
            uncertainty::ReadExact(std::string_view(list).substr(start, comma - start));
        if (!h) return std::nullopt;
        heights.push_back(*h);
        start = comma + 1;
    }
    return heights;
}

// The two charts beside the project, named as `plot` names its charts; their paths printed.
bool WriteCharts(const ProbabilisticSeekOutcome& outcome, const ProbabilisticSeekRequest& request) {
    const uncertainty::UncertainSeekSummary summary = SummaryOf(outcome, request);
    const std::string stem = text::SplitPath(request.project, 4);
    const std::pair<std::string, plot::Chart> charts[] = {
        {stem + "-surface-distribution.svg", uncertainty::SurfaceDistributionChart(summary)},
        {stem + "-height-probability.svg", uncertainty::HeightAgainstProbabilityChart(summary)},
    };
    for (const auto& [path, chart] : charts) {
        // The first failure ends the loop, so a chart written before it stays on disk with its
        // path already printed.
        if (!plot::WriteChartFile(path, plot::RenderChart(chart))) {
            ReportError("ﾌｧｲﾙに書き込めません。: " + path);
            return false;
        }
        std::cout << path << '\n';
    }
    return true;
}

// Failed runs have left before this call, so the default branch stands for a seek that used up its
// calculations. That end is told by the exit code alone, whereas an unreachable target also gets
// its message.
int Finish(const ProbabilisticSeekOutcome& outcome) {
    switch (outcome.end) {
        case SeekEnd::Converged:
            return kSuccess;
        case SeekEnd::Unreachable:
            ReportError(outcome.message);
            return kUnreachable;
        default:
            return kNotConverged;
    }
}

// The outcome must hold at least one tried height, since the last entry of the history is read at
// once and taken as the result; the caller returns earlier when there is none.
void Print(const ProbabilisticSeekOutcome& outcome, const ProbabilisticSeekRequest& request,
           bool history) {
    const shell::SeekPoint& last = outcome.history.back();
    auto row = [](const std::string& caption, const std::string& value) {
        std::cout << caption << '\t' << value << '\n';
    };
    row(outcome.byElevation ? "入力標高" : "入力層厚", Exact(last.height));
    row("ステージ", std::to_string(outcome.stage));
    row("確率", Exact(request.probability));
    // The target arrives as a float and widening it is exact, so this row shows the value held,
    // not the decimal typed: 20.1 is held as about 20.1000004.
    row("目標標高", Exact(static_cast<double>(request.target)));
    row("到達標高", Exact(last.surface));
    row("平均標高", Exact(outcome.summary.mean));
    row("標準偏差", Exact(outcome.summary.standardDeviation));
    // Names and shares are matched by index, so the summary needs a share for each parameter name,
    // in the same order.
    for (std::size_t j = 0; j < outcome.parameterNames.size(); ++j) {
        row("寄与 " + outcome.parameterNames[j],
            text::FormatReal(outcome.summary.shares[j], 3, true));
    }
    row("標本数", std::to_string(outcome.surfaces.size()));  // a merge: the slices' count
    row("試算高さ数", std::to_string(outcome.history.size()));
    row("計算回数", std::to_string(outcome.calculations));
    row("秒", text::FormatReal(outcome.seconds, 3, true));
    if (history) {
        for (std::size_t k = 0; k < outcome.history.size(); ++k) {
            const auto fields = shell::HistoryFields(k + 1, outcome.history[k], request.target);
            std::cout << fields[0] << '\t' << fields[1] << '\t' << fields[2] << '\t' << fields[3]
                      << '\n';
        }
    }
}

}  // namespace

// CLI11 keeps references to these fields and fills them during parsing, so the options object must
// outlive the parse. The defaults shown in the help are the values the fields hold at this moment.
void AddUncertainSamplingOptions(CLI::App& sub, UncertainSeekOptions& options) {
    ProbabilisticSeekRequest& r = options.request;
    sub.add_option("--uncertain", r.uncertainFile,
                   "file of uncertain soil parameters: seek the height at which the surface "
                   "reaches the target with --probability");
    sub.add_option("--probability", r.probability,
                   "with --uncertain: probability of reaching the target, between 0 and 1")
        ->check([](const std::string& text) -> std::string {
            // An empty string is how a CLI11 check accepts a value. Both ends are excluded: 0.95
            // passes, 0 and 1 are refused.
            const std::optional<double> p = text::StrictNumber(text);
            return p && *p > 0 && *p < 1 ? "" : "a probability strictly between 0 and 1";
        })
        ->capture_default_str();
    sub.add_option("--samples", r.samples, "with --uncertain: number of samples")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000000}))
        ->capture_default_str();
    sub.add_option("--seed", r.seed, "with --uncertain: seed of the samples")
        ->capture_default_str();
    sub.add_option("--sampling", options.sampling,
                   "with --uncertain: latin (Latin hypercube) or montecarlo")
        ->check(CLI::IsMember({"latin", "montecarlo"}))
        ->capture_default_str();
    sub.add_option("--threads", r.threads,
                   "with --uncertain: threads calculating the samples; 0: every processor")
        ->capture_default_str();
}

// Works on a copy, so the parsed options stay as they were and a caller may still change the
// request, as the report does when it clears write.
ProbabilisticSeekRequest UncertainRequestOf(const UncertainSeekOptions& options,
                                            const std::string& projectPath, float target,
                                            float allow, std::int16_t max) {
    ProbabilisticSeekRequest request = options.request;
    request.project = projectPath;
    request.target = target;
    request.allow = allow;
    request.max = max;
    // Any text but "montecarlo" means Latin hypercube; the option's check has already limited the
    // text to the two names.
    request.sampling = options.sampling == "montecarlo"
                           ? uncertainty::SamplingMethod::MonteCarlo
                           : uncertainty::SamplingMethod::LatinHypercube;
    return request;
}

// Ownership is shared so that the action, which runs after parsing, can keep the options alive
// beyond this registration.
std::shared_ptr<UncertainSeekOptions> AddUncertainSeekOptions(CLI::App& sub) {
    auto options = std::make_shared<UncertainSeekOptions>();
    AddUncertainSamplingOptions(sub, *options);
    sub.add_option("--slice", options->slice,
                   "with --uncertain: calculate only samples FIRST:LAST (from 1) of --samples, "
                   "at --heights, and write their surfaces to --out")
        ->check([](const std::string& text) -> std::string {
            return uncertainty::ParseSliceRange(text) ? "" : "FIRST:LAST with 1 <= FIRST <= LAST";
        });
    sub.add_option("--heights", options->heights,
                   "with --slice: signed fill heights, comma-separated (default: the project's)");
    sub.add_option("--out", options->out, "with --slice: the slice file written");
    // At least one file is needed; the -1 leaves the largest number open.
    sub.add_option("--merge", options->merge,
                   "with --uncertain: slice files to merge; prints the result as one run would, "
                   "or the next height to calculate (exit 3)")
        ->expected(1, -1);
    sub.add_flag("--charts", options->charts,
                 "with --uncertain: the distribution of the surface at the height found and the "
                 "height against probability as SVG files beside the project");
    sub.add_flag("--write", options->request.write,
                 "with --uncertain: store the height found in the project (the deterministic "
                 "seek always does)");
    return options;
}

// No value means that the uncertain seek was not asked for; any value is the exit code of the
// command.
std::optional<int> RunUncertainSeek(const UncertainSeekOptions& options,
                                    const std::string& projectPath, float target, float allow,
                                    std::int16_t max, bool history) {
    if (options.request.uncertainFile.empty()) {
        // The deterministic seek rewrites the project: a slice or a merge asked for without
        // the file must not turn into it.
        if (options.slice.empty() && options.merge.empty() && options.out.empty() &&
            options.heights.empty()) {
            return std::nullopt;
        }
        ReportError("--slice, --merge, --heights と --out には --uncertain が要ります。");
        return kFailure;
    }
    const ProbabilisticSeekRequest request =
        UncertainRequestOf(options, projectPath, target, allow, max);
    // Tested before the merge, so a slice is what runs when both options are given.
    if (!options.slice.empty()) {
        SliceRequest slice;
        slice.run = request;
        // Dereferenced without a test because the option's check ran the same parser on this text
        // and refused what it could not read.
        const auto range = uncertainty::ParseSliceRange(options.slice);
        slice.first = range->first;
        slice.last = range->second;
        slice.out = options.out;
        const std::optional<std::vector<double>> heights = Heights(options.heights);
        if (!heights || slice.out.empty()) {
            ReportError("--slice には --out と、読める --heights が要ります。");
            return kFailure;
        }
        slice.heights = *heights;
        // The returned text is the failure; an empty one means the slice succeeded.
        if (std::string failure = RunSampleSlice(slice); !failure.empty()) {
            ReportError(failure);
            return kFailure;
        }
        return kSuccess;
    }

    // Handed only to the merge, and printed only when the merged slices have not converged yet.
    double next = 0;
    const ProbabilisticSeekOutcome outcome = options.merge.empty()
                                                 ? RunProbabilisticSeek(request)
                                                 : MergeSampleSlices(request, options.merge, &next);
    // Has to come before the test for an empty history, or a failure before the first height would
    // exit with 3 and no message.
    if (outcome.end == SeekEnd::Failed) {
        ReportErrorAt(outcome.message, outcome.place);
        return kFailure;
    }
    if (outcome.history.empty()) return kNotConverged;  // --max 0: no height was tried
    Print(outcome, request, history);
    // The result rows are already printed here, so a chart that cannot be written changes the exit
    // code to 1 but does not lose the figures.
    if (options.charts && !WriteCharts(outcome, request)) return kFailure;
    // Printed in the exact form that --heights reads back, so the next slices can be calculated at
    // this very height; the exit code is then 3.
    if (!options.merge.empty() && outcome.end == SeekEnd::NotConverged) {
        std::cout << "次の高さ" << '\t' << Exact(next) << '\n';
    }
    return Finish(outcome);
}

}  // namespace bermwise::cli
