// plot/time_charts.cpp - the charts against time: settlement of the surface (linear and log
// time), surface elevation with the fill thickness, over the construction stages.
#include <algorithm>
#include <string>

#include "plot/result_parts.h"

namespace bermwise::plot::parts {
namespace {

// The texts of the time charts in both languages.
struct Words {
    const char* settlementTitle;
    const char* settlementLogTitle;
    const char* settlementAxis;
    const char* settlementSeries;
    const char* surfaceTitle;
    const char* surfaceAxis;
    const char* surfaceSeries;
    const char* fillAxis;
    const char* fillSeries;
    const char* targetSeries;
};

constexpr Words kJapanese{"地表面の沈下量と経過時間",
                          "地表面の沈下量と経過時間（対数時間）",
                          "沈下量 [m]",
                          "地表面沈下量",
                          "地表面標高と盛土厚",
                          "地表面標高 [m]",
                          "地表面標高",
                          "盛土厚 [m]",
                          "盛土厚",
                          "目標標高"};

constexpr Words kEnglish{"Settlement of the surface against time",
                         "Settlement of the surface against time (log time)",
                         "Settlement [m]",
                         "Surface settlement",
                         "Surface elevation and fill thickness",
                         "Surface elevation [m]",
                         "Surface elevation",
                         "Fill thickness [m]",
                         "Fill thickness",
                         "Target elevation"};

const Words& WordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

Chart TimeChart(const project::ProjectData& project, Language language, bool log) {
    Chart chart;
    chart.x = AxisSpec{CommonWordsOf(language).timeAxis, log, false, !log};  // linear from 0
    chart.bands = StageBands(project, language);
    return chart;
}

Chart SettlementChart(const project::ProjectData& project, Language language, bool log) {
    const Words& words = WordsOf(language);
    Chart chart = TimeChart(project, language, log);
    chart.title = log ? words.settlementLogTitle : words.settlementTitle;
    Panel panel;
    panel.y = AxisSpec{words.settlementAxis, false, true, true};
    Series series = MakeSeries(words.settlementSeries, kBlue);
    const project::ResultSection& r = project.Results;
    for (int k = 1; k <= OutputSteps(r); ++k) {
        series.points.push_back({StepTime(r, k), StepSettlement(r, k)});
    }
    if (series.points.size() <= 40) series.marker = MarkerShape::Circle;
    panel.series.push_back(std::move(series));
    chart.panels.push_back(std::move(panel));
    return chart;
}

Chart SurfaceChart(const project::ProjectData& project, const ChartOptions& options) {
    const Words& words = WordsOf(options.language);
    Chart chart = TimeChart(project, options.language, false);
    chart.title = words.surfaceTitle;
    const project::ResultSection& r = project.Results;
    Panel surface;
    surface.y = AxisSpec{words.surfaceAxis};
    surface.heightShare = 0.6;
    Panel fill;
    fill.y = AxisSpec{words.fillAxis, false, false, true};
    fill.heightShare = 0.4;
    Series level = MakeSeries(words.surfaceSeries, kBlue);
    Series thickness = MakeSeries(words.fillSeries, kBrown);
    for (int k = 1; k <= OutputSteps(r); ++k) {
        level.points.push_back({StepTime(r, k), StepSurface(r, k)});
        thickness.points.push_back({StepTime(r, k), StepFill(r, k)});
    }
    if (level.points.size() <= 40) level.marker = thickness.marker = MarkerShape::Circle;
    if (options.target && !level.points.empty()) {
        // Across the whole time range of the results.
        const double first = std::min(0.0, level.points.front().x);
        const double last = level.points.back().x;
        Series target =
            MakeSeries(std::string(words.targetSeries) + " " + ShortNumber(*options.target) + " m",
                       kRed, {8, 4});
        target.width = 1.5;
        target.points = {{first, *options.target}, {last, *options.target}};
        surface.series.push_back(std::move(target));
    }
    surface.series.insert(surface.series.begin(), std::move(level));
    fill.series.push_back(std::move(thickness));
    chart.panels.push_back(std::move(surface));
    chart.panels.push_back(std::move(fill));
    return chart;
}

}  // namespace

Chart BuildTimeChart(ChartKind kind, const project::ProjectData& project,
                     const ChartOptions& options) {
    switch (kind) {
        case ChartKind::Settlement:
            return SettlementChart(project, options.language, false);
        case ChartKind::SettlementLog:
            return SettlementChart(project, options.language, true);
        case ChartKind::Surface:
            return SurfaceChart(project, options);
        default:
            return {};
    }
}

}  // namespace bermwise::plot::parts
