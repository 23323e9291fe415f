// apps/bermwise-cli/cmd_plot.cpp - `plot PROJECT [--chart NAME|all] [--out FILE-or-FOLDER]
// [--target T] [--lang ja|en] [--times T,...]`: the charts of a project's results as SVG files.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "plot/result_charts.h"
#include "project/project.h"
#include "text/paths.h"
#include "text/utf8.h"

namespace bermwise::cli {
namespace {

// Draws the chosen charts of a project to SVG files and prints the path of each file once it is
// written. ConfigurePlot binds the options to a shared PlotArguments, which the returned action
// keeps alive until RunPlot reads it after parsing. RunPlot settles the list of charts, reads the
// project and then writes chart by chart, with ChartPath naming each file. The results must
// already be in the project, as no calculation is run here.
struct PlotArguments {
    std::string project;
    std::string chart = "all";
    std::string out;
    std::optional<double> target;
    std::string lang = "ja";
    std::vector<double> times;
};

// Case does not matter, so "A.SVG" counts. The size test keeps substr in range and leaves a bare
// ".svg", 4 characters, to be taken as a folder.
bool NamesSvgFile(const std::string& path) {
    return path.size() > 4 && text::AsciiLower(path.substr(path.size() - 4)) == ".svg";
}

// The file of one chart: the given .svg file, or "<name>-<chart>.svg" in the given folder, or
// beside the project (its folder and name up to the first ".", as the result file is named).
std::string ChartPath(const PlotArguments& args, plot::ChartKind kind) {
    const std::string suffix = "-" + std::string(plot::ChartName(kind)) + ".svg";
    if (args.out.empty()) return text::SplitPath(args.project, 4) + suffix;
    if (NamesSvgFile(args.out)) return args.out;
    // back() needs a non-empty path, which the first return ensures. For project "/p/site.kvp",
    // "charts" and "charts/" both give "charts/site-<chart>.svg".
    const char last = args.out.back();
    const std::string folder = last == '/' || last == '\\' ? args.out : args.out + "/";
    return folder + text::SplitPath(args.project, 1) + suffix;
}

int RunPlot(const PlotArguments& args) {
    std::vector<plot::ChartKind> kinds;
    if (args.chart == "all") {
        kinds.assign(std::begin(plot::kAllCharts), std::end(plot::kAllCharts));
        // ChartPath would return this one path for each chart, so they would overwrite one
        // another. An empty path passes: the files then go beside the project.
        if (NamesSvgFile(args.out)) {
            ReportError("--chart all の出力先にはフォルダを指定して下さい。: " + args.out);
            return kFailure;
        }
    } else {
        kinds.push_back(*plot::ChartNamed(args.chart));  // CLI11 checked the name
    }

    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;
    // The whole list is tested first, so one chart without results stops the command before a file
    // is written.
    for (const plot::ChartKind kind : kinds) {
        if (!plot::CanDraw(kind, data)) {
            ReportError(plot::kNoResults);
            return kFailure;
        }
    }

    plot::ChartOptions options;
    options.language = args.lang == "en" ? plot::Language::English : plot::Language::Japanese;
    options.target = args.target;
    options.isochroneTimes = args.times;
    for (const plot::ChartKind kind : kinds) {
        const std::string path = ChartPath(args, kind);
        // A failure ends the loop, but charts written earlier stay on disk with their paths
        // already printed.
        if (!plot::WriteChartFile(path, plot::ChartSvg(kind, data, options))) {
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
    // RunPlot dereferences ChartNamed's result untested, so a name accepted here must be "all" or
    // one that ChartNamed knows.
    for (const plot::ChartKind kind : plot::kAllCharts) charts.emplace_back(plot::ChartName(kind));
    sub.add_option("PROJECT", args->project, "project file (format 1.2) with results")->required();
    sub.add_option("--chart", args->chart, "the chart to draw, or all (the default)")
        ->check(CLI::IsMember(charts));
    sub.add_option("--out", args->out,
                   "an .svg file for one chart, or a folder; without it the files go beside the "
                   "project as <name>-<chart>.svg");
    sub.add_option("--target", args->target,
                   "target elevation drawn as a line on the surface chart [m]");
    sub.add_option("--lang", args->lang, "language of the labels: ja (the default) or en")
        ->check(CLI::IsMember({"ja", "en"}));
    sub.add_option("--times", args->times,
                   "times of the isochrones [days]; without it up to 8 evenly in log time")
        ->delimiter(',');
    return [args] { return RunPlot(*args); };
}

}  // namespace

Command PlotCommand() {
    return {"plot",
            "draw the charts of a project's results as SVG files: settlement (linear and log "
            "time), surface and fill, isochrones, stresses",
            ConfigurePlot};
}

}  // namespace bermwise::cli
