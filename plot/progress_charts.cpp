// plot/progress_charts.cpp - the charts of a calculation's every step: the degree of
// consolidation of the whole column against time (linear and log time) and the settlement of
// each layer against time, over the construction stages.
#include <algorithm>
#include <string>

#include "plot/result_parts.h"

namespace bermwise::plot::parts {
namespace {

// The texts of these charts in both languages.
struct Words {
    const char* degreeTitle;
    const char* degreeLogTitle;
    const char* degreeAxis;
    const char* degreeSeries;  // followed by the final settlement in metres
    const char* layerTitle;
    const char* settlementAxis;
    const char* surfaceSeries;
    const char* layer;
};

constexpr Words kJapanese{"全層の圧密度と経過時間", "全層の圧密度と経過時間（対数時間）",
                          "圧密度 U [%]",           "U = s / s∞、s∞ = ",
                          "層別の沈下量と経過時間", "沈下量 [m]",
                          "地表面（各層の和）",     "層"};

constexpr Words kEnglish{"Degree of consolidation of the column against time",
                         "Degree of consolidation of the column against time (log time)",
                         "Degree of consolidation U [%]",
                         "U = s / s∞, s∞ = ",
                         "Settlement of each layer against time",
                         "Settlement [m]",
                         "Surface (sum of the layers)",
                         "Layer"};

const Words& WordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

// About eight markers along a line of many steps; each line starts at its own step so that the
// markers of lines lying on each other do not hide one another.
constexpr int kMarkersAlongALine = 8;

void SpreadMarkers(Series& s, std::size_t index, std::size_t lines) {
    const auto every = std::max<std::size_t>(1, s.points.size() / kMarkersAlongALine);
    s.markerEvery = static_cast<int>(every);
    s.markerFirst = static_cast<int>(index * every / std::max<std::size_t>(1, lines));
}

Chart ProgressChart(const project::ProjectData& project, Language language, bool log) {
    Chart chart;
    chart.x = AxisSpec{CommonWordsOf(language).timeAxis, log, false, !log};  // linear from 0
    chart.bands = StageBands(project, language);
    chart.bandKey = true;  // a stage too short for its label gets a number and a row in the key
    return chart;
}

// A value of every step against its time, from (0, 0) on a linear axis (nothing has settled
// before the first step); a log axis leaves that point out.
Series AgainstTime(Series s, const StepCurves& curves, bool log, auto value) {
    if (!log) s.points.push_back({0, 0});
    for (std::size_t i = 0; i < curves.Steps(); ++i) {
        s.points.push_back({curves.time[i], value(i)});
    }
    return s;
}

Chart DegreeChart(const project::ProjectData& project, const ChartOptions& options, bool log) {
    const Words& words = WordsOf(options.language);
    Chart chart = ProgressChart(project, options.language, log);
    chart.title = log ? words.degreeLogTitle : words.degreeTitle;
    Panel panel;
    panel.y = AxisSpec{words.degreeAxis, false, true, true};
    if (CanDraw(log ? ChartKind::ConsolidationLog : ChartKind::Consolidation, project, options)) {
        const StepCurves& curves = *options.curves;
        const double final = *curves.finalSettlement;
        for (const double degree : {50.0, 90.0}) {
            Rule rule;
            rule.value = degree;
            rule.label = "U = " + ShortNumber(degree) + " %";
            rule.colour = Rgb(0x808080);
            rule.dash = {4, 3};
            panel.rules.push_back(std::move(rule));
        }
        Series degree =
            AgainstTime(MakeSeries(words.degreeSeries + ShortNumber(final) + " m", kBlue), curves,
                        log, [&](std::size_t i) { return 100 * curves.settlement[i] / final; });
        degree.marker = MarkerShape::Circle;
        SpreadMarkers(degree, 0, 1);
        panel.series.push_back(std::move(degree));
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

std::string LayerName(const project::ProjectData& project, const StepCurves& curves, int b,
                      Language language) {
    const auto i = static_cast<std::size_t>(b - 1);
    if (i < curves.layerNames.size() && !curves.layerNames[i].empty()) return curves.layerNames[i];
    if (b <= project.Layers.Models.Count() && !project.Layers.Models(b).Label.empty()) {
        return project.Layers.Models(b).Label;
    }
    return std::string(WordsOf(language).layer) + " " + std::to_string(b);
}

Chart LayerChart(const project::ProjectData& project, const ChartOptions& options) {
    const Words& words = WordsOf(options.language);
    Chart chart = ProgressChart(project, options.language, false);
    chart.title = words.layerTitle;
    Panel panel;
    panel.y = AxisSpec{words.settlementAxis, false, true, true};
    if (CanDraw(ChartKind::LayerSettlement, project, options)) {
        const StepCurves& curves = *options.curves;
        const auto layers = static_cast<std::size_t>(curves.layerCount);
        Series surface = AgainstTime(MakeSeries(words.surfaceSeries, Rgb(0x000000)), curves, false,
                                     [&](std::size_t i) { return curves.settlement[i]; });
        surface.width = 3;
        panel.series.push_back(std::move(surface));
        for (int b = 1; b <= curves.layerCount; ++b) {
            const auto i = static_cast<std::size_t>(b - 1);
            const LineStyle& style = DistinctStyle(i);
            Series s =
                AgainstTime(MakeSeries(LayerName(project, curves, b, options.language),
                                       style.colour, style.dash),
                            curves, false, [&](std::size_t k) { return curves.LayerAt(k, b); });
            s.marker = style.marker;
            s.hollowMarkers = style.hollow;
            SpreadMarkers(s, i, layers);
            panel.series.push_back(std::move(s));
        }
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

}  // namespace

Chart BuildProgressChart(ChartKind kind, const project::ProjectData& project,
                         const ChartOptions& options) {
    switch (kind) {
        case ChartKind::Consolidation:
            return DegreeChart(project, options, false);
        case ChartKind::ConsolidationLog:
            return DegreeChart(project, options, true);
        case ChartKind::LayerSettlement:
            return LayerChart(project, options);
        default:
            return {};
    }
}

}  // namespace bermwise::plot::parts
