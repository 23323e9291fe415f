// apps/bermwise-cli/cmd_plot.cpp - `plot PROJECT [--chart NAME|all] [--out FILE-or-FOLDER]
// [--target T] [--lang ja|en] [--times T,...] [--readings READINGS]`: the charts of a project's
// results as SVG files, with settlement-plate readings on the settlement charts and the charts
// of Asaoka's and the hyperbolic method made from them.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/readings_argument.h"
#include "design/design_figures.h"
#include "monitoring/observe.h"
#include "monitoring/readings_charts.h"
#include "platform/files.h"
#include "plot/result_charts.h"
#include "project/project.h"
#include "shell/chart_source.h"
#include "shell/project_files.h"
#include "text/paths.h"
#include "text/utf8.h"

namespace bermwise::cli {
namespace {

struct PlotArguments {
    std::string project;
    std::string chart = "all";
    std::string out;
    std::optional<double> target;
    std::string lang = "ja";
    std::vector<double> times;
    ReadingsArguments readings;
    std::optional<double> from, to;
};

// The charts drawn from the readings rather than from the results.
constexpr const char* kReadingsCharts[] = {"asaoka", "hyperbolic"};

bool IsReadingsChart(const std::string& name) {
    return name == kReadingsCharts[0] || name == kReadingsCharts[1];
}

// Case does not matter, so "A.SVG" counts. The size test keeps substr in range and leaves a bare
// ".svg", 4 characters, to be taken as a folder.
bool NamesSvgFile(const std::string& path) {
    return path.size() > 4 && text::AsciiLower(path.substr(path.size() - 4)) == ".svg";
}

// The file of one chart: the given .svg file, or "<name>-<chart>.svg" in the given folder, or
// beside the project (its folder and name up to the first ".", as the result file is named).
std::string ChartPath(const PlotArguments& args, const std::string& chart) {
    const std::string suffix = "-" + chart + ".svg";
    if (args.out.empty()) return text::SplitPath(args.project, 4) + suffix;
    if (NamesSvgFile(args.out)) return args.out;
    const char last = args.out.back();
    const std::string folder = last == '/' || last == '\\' ? args.out : args.out + "/";
    return folder + text::SplitPath(args.project, 1) + suffix;
}

// The chart of one readings method on the project's window of the plate's readings; nullopt,
// after telling the user, when the method does not fit them.
std::optional<plot::Chart> ReadingsChart(const std::string& name, const PlotArguments& args,
                                         const project::ProjectData& data,
                                         const monitoring::PlateReadings& plate,
                                         plot::Language language) {
    monitoring::ObserveOptions options;
    options.from = args.from;
    options.to = args.to;
    options.project = &data;
    const monitoring::Method method =
        name == "asaoka" ? monitoring::Method::Asaoka : monitoring::Method::Hyperbolic;
    const monitoring::MethodReport report =
        monitoring::Observe(plate.readings, std::span(&method, 1), options).front();
    if (report.asaoka) return monitoring::AsaokaChart(*report.asaoka, language, plate.plate);
    if (report.hyperbolic) {
        const monitoring::ObserveWindow window = monitoring::SelectWindow(plate.readings, options);
        return monitoring::HyperbolicChart(*report.hyperbolic, window.readings, language,
                                           plate.plate);
    }
    ReportError("読みに当てはめられません。: " + name + " " + args.readings.path);
    return std::nullopt;
}

bool DrawsDegree(const std::string& chart) {
    const std::optional<plot::ChartKind> kind = plot::ChartNamed(chart);
    return kind == plot::ChartKind::Consolidation || kind == plot::ChartKind::ConsolidationLog;
}

// The settlement the column reaches under the last load, as the design figures define it: the
// calculation continued past the last day until the surface settles no more (in memory, no
// file written); nullopt when that calculation fails.
std::optional<double> FinalSettlement(const project::ProjectData& data,
                                      const std::string& projectPath) {
    const design::DesignFigures figures =
        design::CalculateDesignFigures(data, shell::ResultFileOf(projectPath), {});
    if (figures.EngineError != 0 || !(figures.FinalSettlement > 0)) return std::nullopt;
    return figures.FinalSettlement;
}

int RunPlot(const PlotArguments& args) {
    const bool withReadings = !args.readings.path.empty();
    std::vector<std::string> charts;
    if (args.chart == "all") {
        for (const plot::ChartKind kind : plot::kAllCharts)
            charts.emplace_back(plot::ChartName(kind));
        if (withReadings)
            charts.insert(charts.end(), std::begin(kReadingsCharts), std::end(kReadingsCharts));
        if (NamesSvgFile(args.out)) {
            ReportError("--chart all の出力先にはフォルダを指定して下さい。: " + args.out);
            return kFailure;
        }
    } else {
        charts.push_back(args.chart);  // CLI11 checked the name
    }
    if (!withReadings && IsReadingsChart(args.chart)) {
        ReportError("--chart " + args.chart + " には --readings で沈下板の読みを指定して下さい。");
        return kFailure;
    }

    project::ProjectData stored;
    if (!ReadProjectArgument(args.project, stored)) return kFailure;
    // The charts are drawn from the project calculated once more in memory, its files left as
    // they are: every time step for the charts against time, and output steps even when the
    // project was saved without results. One that cannot be calculated is drawn from what it
    // stores, and says so. The charts of the readings alone need no calculation.
    shell::ChartSource source;
    if (!std::all_of(charts.begin(), charts.end(), IsReadingsChart))
        source = shell::CalculateChartSource(stored, args.project);
    if (!source.curves && !source.failure.empty() && plot::HasResults(stored)) {
        ReportCalculationError("計算できないため、保存された結果から描きます。: " + source.failure,
                               source.engineError, shell::ResultFileOf(args.project), stored);
    }
    const project::ProjectData& data = source.calculated ? *source.calculated : stored;
    if (source.curves && std::any_of(charts.begin(), charts.end(), DrawsDegree)) {
        source.curves->finalSettlement = FinalSettlement(data, args.project);
    }
    plot::ChartOptions options = shell::ChartOptionsFor(
        source, args.project, args.target,
        args.lang == "en" ? plot::Language::English : plot::Language::Japanese);
    options.isochroneTimes = args.times;
    // The charts of every step need a calculation's curves: "all" leaves them out without one.
    if (args.chart == "all") {
        std::erase_if(charts, [&](const std::string& chart) {
            const std::optional<plot::ChartKind> kind = plot::ChartNamed(chart);
            return kind && plot::NeedsCurves(*kind) && !plot::CanDraw(*kind, data, options);
        });
    }
    for (const std::string& chart : charts) {
        if (IsReadingsChart(chart)) continue;
        const plot::ChartKind kind = *plot::ChartNamed(chart);
        if (plot::NeedsCurves(kind) && !plot::CanDraw(kind, data, options)) {
            ReportError("計算の各ステップの結果がないため描けません。: " + chart);
            return kFailure;
        }
        if (!plot::CanDraw(kind, data, options)) {
            ReportError(plot::kNoResults);
            return kFailure;
        }
    }
    // A time beyond the calculation would otherwise draw the last step under a wrong label.
    if (const auto outside = plot::TimeOutsideResults(data.Results, args.times);
        outside && std::find(charts.begin(), charts.end(),
                             plot::ChartName(plot::ChartKind::Isochrones)) != charts.end()) {
        ReportError("--times には 0 から " + plot::ShortNumber(plot::LastResultTime(data.Results)) +
                    " 日までの時刻を指定して下さい。: " + plot::ShortNumber(*outside));
        return kFailure;
    }
    monitoring::ReadingsFile readings;
    if (withReadings && !ReadReadingsArgument(args.readings, readings)) return kFailure;
    if (readings.plates.size() > 1 && std::any_of(charts.begin(), charts.end(), IsReadingsChart)) {
        ReportError("測点が複数あります。--plate で1つ指定して下さい。: " + args.readings.path);
        return kFailure;
    }

    // A folder named for the charts is made when it is missing, as the user asked for it.
    if (!args.out.empty() && !NamesSvgFile(args.out) && !platform::Files().MakeFolder(args.out)) {
        ReportError("ﾌｫﾙﾀﾞを作成できません。: " + args.out);
        return kFailure;
    }
    for (const std::string& name : charts) {
        plot::Chart chart;
        if (IsReadingsChart(name)) {
            std::optional<plot::Chart> made =
                ReadingsChart(name, args, data, readings.plates.front(), options.language);
            if (!made) return kFailure;
            chart = std::move(*made);
        } else {
            const plot::ChartKind kind = *plot::ChartNamed(name);
            chart = plot::BuildChart(kind, data, options);
            if (kind == plot::ChartKind::Settlement || kind == plot::ChartKind::SettlementLog) {
                for (std::size_t i = 0; i < readings.plates.size(); ++i) {
                    monitoring::AddReadings(chart, readings.plates[i], options.language,
                                            static_cast<int>(i));
                }
            }
        }
        const std::string path = ChartPath(args, name);
        if (!plot::WriteChartFile(path, plot::RenderChart(chart))) {
            ReportError("ﾌｧｲﾙに書き込めません。: " + path);
            return kFailure;
        }
        std::cout << path << '\n';
    }
    return kSuccess;
}

Action ConfigurePlot(CLI::App& sub) {
    auto args = std::make_shared<PlotArguments>();
    std::vector<std::string> charts{"all"};
    for (const plot::ChartKind kind : plot::kAllCharts) charts.emplace_back(plot::ChartName(kind));
    charts.insert(charts.end(), std::begin(kReadingsCharts), std::end(kReadingsCharts));
    sub.add_option("PROJECT", args->project,
                   "project file (format 1.2); calculated in memory for the charts")
        ->required();
    sub.add_option("--chart", args->chart, "the chart to draw, or all (the default)")
        ->check(CLI::IsMember(charts));
    sub.add_option("--out", args->out,
                   "an .svg file for one chart, or a folder; without it the files go beside the "
                   "project as <name>-<chart>.svg");
    sub.add_option("--target", args->target,
                   "target elevation drawn as a line on the surface chart [m]");
    sub.add_option("--lang", args->lang, "language of the labels: ja (the default) or en")
        ->check(CLI::IsMember({"ja", "en"}));
    sub.add_option(
           "--times", args->times,
           "times of the isochrones [days], from 0 (the t = 0 line) to the last output step; "
           "without it t = 0 and up to 8 evenly in log time")
        ->delimiter(',');
    sub.add_option("--readings", args->readings.path,
                   "settlement-plate readings: points on the settlement charts, and the charts "
                   "asaoka and hyperbolic (in all)");
    sub.add_option("--from", args->from,
                   "first day of the readings for asaoka and hyperbolic; default the end of the "
                   "last fill or removal stage before the last reading");
    sub.add_option("--to", args->to, "last day of the readings for asaoka and hyperbolic");
    AddReadingsOptions(sub, args->readings);
    return [args] { return RunPlot(*args); };
}

}  // namespace

Command PlotCommand() {
    return {"plot",
            "draw the charts of a project's results as SVG files: settlement (linear and log "
            "time), surface and fill, isochrones, stresses; with --readings the plates' readings "
            "and the charts of Asaoka's and the hyperbolic method",
            ConfigurePlot};
}

}  // namespace bermwise::cli
