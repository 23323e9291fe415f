// apps/bermwise-cli/cmd_seek_uncertain.cpp - `seek PROJECT --target T --uncertain FILE
// [--probability P] [--samples N] [--seed S] [--sampling latin|montecarlo] [--threads N]
// [--write]`: the goal seek under uncertain ground, its height and what the samples say there.
#include <CLI/CLI.hpp>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/probabilistic_seek.h"
#include "shell/addin.h"
#include "text/number_text.h"

namespace bermwise::cli {

struct UncertainSeekOptions {
    ProbabilisticSeekRequest request;
    std::string sampling = "latin";
};

namespace {

constexpr int kNotConverged = 3;
constexpr int kUnreachable = 4;

// The shortest text that reads back as the same double: heights and surfaces that two runs
// must agree on to the bit are compared as printed.
std::string Exact(double x) {
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, x);
    return error == std::errc() ? std::string(buffer, end) : text::FormatReal(x, 6, false);
}

void Print(const ProbabilisticSeekOutcome& outcome, const ProbabilisticSeekRequest& request,
           bool history) {
    const shell::SeekPoint& last = outcome.history.back();
    auto row = [](const std::string& caption, const std::string& value) {
        std::cout << caption << '\t' << value << '\n';
    };
    row(outcome.byElevation ? "入力標高" : "入力層厚", Exact(last.height));
    row("ステージ", std::to_string(outcome.stage));
    row("確率", Exact(request.probability));
    row("目標標高", Exact(static_cast<double>(request.target)));
    row("到達標高", Exact(last.surface));
    row("平均標高", Exact(outcome.summary.mean));
    row("標準偏差", Exact(outcome.summary.standardDeviation));
    for (std::size_t j = 0; j < outcome.parameterNames.size(); ++j) {
        row("寄与 " + outcome.parameterNames[j],
            text::FormatReal(outcome.summary.shares[j], 3, true));
    }
    row("標本数", std::to_string(request.samples));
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

std::shared_ptr<UncertainSeekOptions> AddUncertainSeekOptions(CLI::App& sub) {
    auto options = std::make_shared<UncertainSeekOptions>();
    ProbabilisticSeekRequest& r = options->request;
    sub.add_option("--uncertain", r.uncertainFile,
                   "file of uncertain soil parameters: seek the height at which the surface "
                   "reaches the target with --probability");
    sub.add_option("--probability", r.probability,
                   "with --uncertain: probability of reaching the target, between 0 and 1")
        ->check([](const std::string& text) -> std::string {
            const std::optional<double> p = text::StrictNumber(text);
            return p && *p > 0 && *p < 1 ? "" : "a probability strictly between 0 and 1";
        })
        ->capture_default_str();
    sub.add_option("--samples", r.samples, "with --uncertain: number of samples")
        ->check(CLI::Range(std::size_t{1}, std::size_t{100000000}))
        ->capture_default_str();
    sub.add_option("--seed", r.seed, "with --uncertain: seed of the samples")
        ->capture_default_str();
    sub.add_option("--sampling", options->sampling,
                   "with --uncertain: latin (Latin hypercube) or montecarlo")
        ->check(CLI::IsMember({"latin", "montecarlo"}))
        ->capture_default_str();
    sub.add_option("--threads", r.threads,
                   "with --uncertain: threads calculating the samples; 0: every processor")
        ->capture_default_str();
    sub.add_flag("--write", r.write,
                 "with --uncertain: store the height found in the project (the deterministic "
                 "seek always does)");
    return options;
}

std::optional<int> RunUncertainSeek(const UncertainSeekOptions& options,
                                    const std::string& projectPath, float target, float allow,
                                    std::int16_t max, bool history) {
    if (options.request.uncertainFile.empty()) return std::nullopt;
    ProbabilisticSeekRequest request = options.request;
    request.project = projectPath;
    request.target = target;
    request.allow = allow;
    request.max = max;
    request.sampling = options.sampling == "montecarlo"
                           ? uncertainty::SamplingMethod::MonteCarlo
                           : uncertainty::SamplingMethod::LatinHypercube;
    const ProbabilisticSeekOutcome outcome = RunProbabilisticSeek(request);
    if (outcome.end == SeekEnd::Failed || outcome.history.empty()) {
        ReportError(outcome.message);
        return kFailure;
    }
    Print(outcome, request, history);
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

}  // namespace bermwise::cli
