// apps/bermwise-cli/cmd_report.cpp - `report PROJECT [--out FILE.html] [--target T] [--allow A]
// [--max N] [--method M] [--lang ja|en] [--from DAY] [--years N] [--allow-residual METRES]
// [--uncertain FILE ...]`: the printable report of a project, one HTML file for A4: the project,
// the fill height the goal seek finds for the target (under uncertain ground with the options
// of seek --uncertain, and then its charts), or the project as it is, the design figures and
// the charts, all from calculations in memory; the project file is left as it was.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/design_arguments.h"
#include "apps/bermwise-cli/probabilistic_seek.h"
#include "bermwise_version.h"
#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "project/project.h"
#include "report/report.h"
#include "shell/chart_source.h"
#include "shell/entry_run.h"
#include "shell/fill_load.h"
#include "shell/messages.h"
#include "shell/project_files.h"
#include "shell/run_settings.h"
#include "text/paths.h"
#include "uncertainty/seek_charts.h"

namespace bermwise::cli {
namespace {

struct ReportArguments : DesignArguments {
    std::string project;
    std::string out;
    std::optional<float> target;
    float allow = 0.1F;  // the window's defaults
    std::int16_t max = 10;
    std::string method = "fixed";
    std::string lang = "ja";
    std::string batch;
};

// Without --out the report goes beside the project, named as its charts are.
std::string ReportPath(const ReportArguments& args) {
    return args.out.empty() ? text::SplitPath(args.project, 4) + "-report.html" : args.out;
}

// One calculation of the project as it stands, its results kept in it and no file written.
std::optional<double> CalculateInMemory(const std::string& csv, project::ProjectData& data,
                                        std::int16_t& error) {
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    const engine::CalculationOutcome outcome = engine::CalculateProject(csv, data, options);
    error = outcome.EngineError;
    if (error != 0) return std::nullopt;
    return outcome.SurfaceLevel;
}

// The goal seek of the command seek, in memory: the project receives the height to keep.
std::optional<report::SeekSummary> Seek(const ReportArguments& args, const std::string& csv,
                                        project::ProjectData& data, std::int16_t& error) {
    const shell::FillLoadRef fill = shell::FindFillLoad(data);
    if (!fill.Found()) {
        ReportError(shell::kNoFillLoad);
        return std::nullopt;
    }
    shell::SeekLimits limits;
    limits.target = *args.target;
    limits.allowedError = args.allow;
    limits.maxCalculations = args.max;
    const shell::SeekMethod method =
        args.method == "secant" ? shell::SeekMethod::Secant : shell::SeekMethod::Fixed;
    const shell::SeekResult result =
        shell::SeekFillHeight(fill, limits, shell::StrategyFor(method), data,
                              [&] { return CalculateInMemory(csv, data, error); });
    if (result.stop == shell::SeekStop::Failed) {
        ReportCalculationError(error, csv, data);
        return std::nullopt;
    }
    report::SeekSummary seek;
    seek.target = *args.target;
    seek.allowedError = args.allow;
    seek.converged = result.stop == shell::SeekStop::Converged;
    seek.unreachable = result.stop == shell::SeekStop::Unreachable;
    seek.height = shell::SignedHeight(data.Process.Stages(fill.stage).Loads(fill.load));
    seek.stage = fill.stage;
    for (const shell::SeekPoint& point : result.history) {
        seek.history.push_back({point.height, point.surface});
    }
    seek.surface = result.history.empty() ? 0 : result.history.back().surface;
    return seek;
}

// The seek under uncertain ground, as seek --uncertain runs it without --write: the project
// receives the height found, and charts the two charts of what the samples say there.
std::optional<report::SeekSummary> UncertainSeek(const ReportArguments& args,
                                                 const UncertainSeekOptions& uncertain,
                                                 project::ProjectData& data,
                                                 std::vector<report::ReportChart>& charts) {
    ProbabilisticSeekRequest request =
        UncertainRequestOf(uncertain, args.project, *args.target, args.allow, args.max);
    request.write = false;
    const ProbabilisticSeekOutcome outcome = RunProbabilisticSeek(request);
    if (outcome.end == SeekEnd::Failed) {
        ReportErrorAt(outcome.message, outcome.place);
        return std::nullopt;
    }
    const shell::FillLoadRef fill = shell::FindFillLoad(data);
    report::SeekSummary seek;
    seek.target = *args.target;
    seek.allowedError = args.allow;
    seek.converged = outcome.end == SeekEnd::Converged;
    seek.unreachable = outcome.end == SeekEnd::Unreachable;
    seek.stage = fill.stage;
    seek.probability = request.probability;
    seek.samples = outcome.surfaces.size();
    for (const shell::SeekPoint& point : outcome.history) {
        seek.history.push_back({point.height, point.surface});
    }
    if (!outcome.history.empty()) {
        shell::PlaceHeight(fill, outcome.history.back().height, data);
        seek.surface = outcome.history.back().surface;
        const uncertainty::UncertainSeekSummary summary = SummaryOf(outcome, request);
        for (const plot::Chart& chart : {uncertainty::SurfaceDistributionChart(summary),
                                         uncertainty::HeightAgainstProbabilityChart(summary)}) {
            // Clip paths named apart from the result charts' on the same page.
            std::string prefix = "uncertain";
            prefix += std::to_string(charts.size() + 1);
            prefix += "-plot";
            charts.push_back({chart.title, plot::RenderChart(chart, prefix), {}});
        }
    }
    seek.height = shell::SignedHeight(data.Process.Stages(fill.stage).Loads(fill.load));
    return seek;
}

// The batch's own seek of the project: the target of the settings' entry that names it (the
// same file, however written) and the settings' allowed error, number of calculations and
// method, where the file gives them. False after telling the user why not.
bool TakeBatchEntry(ReportArguments& args) {
    if (!platform::Files().FileExists(args.batch)) {
        ReportError(std::string(shell::kSettingsNotFound) + ": " + args.batch);
        return false;
    }
    shell::RunSettings settings;
    settings.seek.allowedError = args.allow;
    settings.seek.maxIterations = args.max;
    settings.seek.method =
        args.method == "secant" ? shell::SeekMethod::Secant : shell::SeekMethod::Fixed;
    const std::int16_t count = shell::ReadBatchSettings(args.batch, settings);
    const std::string project = platform::Files().ResolvedPath(args.project);
    for (int k = 1; k <= count; ++k) {
        const shell::EntrySetting& entry = settings.entries(k);
        if (entry.projectFile != args.project &&
            platform::Files().ResolvedPath(entry.projectFile) != project) {
            continue;
        }
        if (!entry.targetGiven) {
            ReportError("目標標高が数ではありません。: " + args.batch);
            return false;
        }
        args.target = entry.target;
        args.allow = settings.seek.allowedError;
        args.max = settings.seek.maxIterations;
        args.method = settings.seek.method == shell::SeekMethod::Secant ? "secant" : "fixed";
        return true;
    }
    ReportError("計算用ファイルにこのプロジェクトがありません。: " + args.project);
    return false;
}

int RunReport(ReportArguments args, const UncertainSeekOptions& uncertain) {
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;
    if (!args.batch.empty() && !TakeBatchEntry(args)) return kFailure;
    // Nothing but the report is written; the definitions file is looked for beside the project.
    const std::string csv = shell::ResultFileOf(args.project);

    report::ReportRequest request;
    request.projectName = text::SplitPath(args.project, 3);
    request.language = args.lang == "en" ? report::Language::English : report::Language::Japanese;
    request.program = std::string("bermwise ") + BERMWISE_VERSION_TEXT;
    std::int16_t error = 0;
    std::vector<report::ReportChart> uncertainCharts;
    if (!uncertain.request.uncertainFile.empty()) {
        if (!args.target) {
            ReportError("--uncertain には --target が要ります。");
            return kFailure;
        }
        if (!shell::FindFillLoad(data).Found()) {
            ReportError(shell::kNoFillLoad);
            return kFailure;
        }
        request.seek = UncertainSeek(args, uncertain, data, uncertainCharts);
        if (!request.seek) return kFailure;
    } else if (args.target) {
        request.seek = Seek(args, csv, data, error);
        if (!request.seek) return kFailure;
    }
    // The charts show the project as it is kept: after a seek that ran out of calculations its
    // height was corrected once more than calculated.
    if (!CalculateInMemory(csv, data, error)) {
        ReportCalculationError(error, csv, data);
        return kFailure;
    }
    request.date = platform::WallClock().NowGeneralDate();

    const report::DesignPart design =
        report::CalculateDesignPart(data, csv, args.Options(), args.allowResidual);
    if (const std::int16_t code = report::DesignError(design); code != 0) {
        ReportCalculationError(code, csv, data);
        return kFailure;
    }
    // Every chart with its title block, through the steps of the design figures' calculation.
    shell::ChartSource source;
    source.curves = report::StepCurvesOf(design.figures, data);
    source.date = request.date;
    const std::optional<double> target =
        args.target ? std::optional<double>(*args.target) : std::nullopt;
    const plot::ChartOptions chartOptions =
        shell::ChartOptionsFor(source, args.project, target, request.language);
    std::vector<report::ReportChart> charts = report::ReportCharts(data, chartOptions, design);
    charts.insert(charts.end(), uncertainCharts.begin(), uncertainCharts.end());

    const std::string path = ReportPath(args);
    if (!platform::Text().ReplaceUtf8(
            path, report::ReportHtml(data, request, design, args.years, charts))) {
        ReportError("ﾌｧｲﾙに書き込めません。: " + path);
        return kFailure;
    }
    std::cout << path << '\n';
    return kSuccess;
}

Action ConfigureReport(CLI::App& sub) {
    auto args = std::make_shared<ReportArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2); left as it is")
        ->required();
    sub.add_option("--out", args->out,
                   "the HTML file; without it <name>-report.html beside the project");
    CLI::Option* target =
        sub.add_option("--target", args->target,
                       "target elevation of the surface [m]: the fill height is sought first (in "
                       "memory) and its calculations reported; without it the project as it is");
    sub.add_option("--batch", args->batch,
                   "batch settings (as bermwise -c reads them): the target of the entry that "
                   "names PROJECT, and the settings' allow, iteration and method")
        ->excludes(target);
    sub.add_option("--allow", args->allow, "largest accepted |surface - target| [m]")
        ->capture_default_str();
    sub.add_option("--max", args->max, "largest number of calculations of the seek")
        ->check(CLI::Range(0, 32767))
        ->capture_default_str();
    sub.add_option("--method", args->method, "fixed (the window's) or secant, as for seek")
        ->check(CLI::IsMember({"fixed", "secant"}))
        ->capture_default_str();
    sub.add_option("--lang", args->lang, "language of the report: ja (the default) or en")
        ->check(CLI::IsMember({"ja", "en"}));
    AddDesignOptions(sub, *args);
    auto uncertain = std::make_shared<UncertainSeekOptions>();
    AddUncertainSamplingOptions(sub, *uncertain);
    return [args, uncertain] { return RunReport(*args, *uncertain); };
}

}  // namespace

Command ReportCommand() {
    return {"report",
            "the printable report of a project as one HTML file for A4: layers, stages, the fill "
            "height sought for --target, the design figures and the charts",
            ConfigureReport};
}

}  // namespace bermwise::cli
