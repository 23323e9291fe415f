// plot/time_charts.cpp - the charts against time: settlement of the surface (linear and log
// time), surface elevation with the fill thickness, over the construction stages.
#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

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
    const char* finalSeries;
    const char* fromTarget;
    const char* storedOnly;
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
                          "目標標高",
                          "最終地表面",
                          "目標との差",
                          "計算できないため、保存された出力ステップの結果のみを示します。"};

constexpr Words kEnglish{"Settlement of the surface against time",
                         "Settlement of the surface against time (log time)",
                         "Settlement [m]",
                         "Surface settlement",
                         "Surface elevation and fill thickness",
                         "Surface elevation [m]",
                         "Surface elevation",
                         "Fill thickness [m]",
                         "Fill thickness",
                         "Target elevation",
                         "Final surface",
                         "from the target",
                         "The project could not be calculated: the stored output steps only."};

const Words& WordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

// About as many ticks of settlement and surface: steps of 0.1 to 0.5 m on an embankment.
constexpr int kSettlementTicks = 11;
// Room above the surface, so that a target at the data's top stays off the frame.
constexpr double kSurfaceHeadroom = 0.06;

// The surface against time as the time charts draw it: every time step of a calculation from
// day 0 when the options carry them, else the stored output steps.
struct SurfaceCurves {
    std::vector<double> time, settlement, surface, fill;
    bool everyStep = false;
    [[nodiscard]] std::size_t Size() const { return time.size(); }
};

SurfaceCurves CurvesOf(const project::ProjectData& project, const ChartOptions& options) {
    SurfaceCurves c;
    const StepCurves* steps = options.curves;
    const std::size_t n = steps == nullptr ? 0
                                           : std::min({steps->time.size(), steps->settlement.size(),
                                                       steps->surface.size(), steps->fill.size()});
    if (n > 0) {
        c.everyStep = true;
        if (steps->time.front() > 0) {
            // Nothing has settled nor been placed when the calculation starts.
            c.time.push_back(0);
            c.settlement.push_back(0);
            c.surface.push_back(steps->surface.front() + steps->settlement.front() -
                                steps->fill.front());
            c.fill.push_back(0);
        }
        c.time.insert(c.time.end(), steps->time.begin(), steps->time.begin() + n);
        c.settlement.insert(c.settlement.end(), steps->settlement.begin(),
                            steps->settlement.begin() + n);
        c.surface.insert(c.surface.end(), steps->surface.begin(), steps->surface.begin() + n);
        c.fill.insert(c.fill.end(), steps->fill.begin(), steps->fill.begin() + n);
        return c;
    }
    const project::ResultSection& r = project.Results;
    for (int k = 1; k <= OutputSteps(r); ++k) {
        c.time.push_back(StepTime(r, k));
        c.settlement.push_back(StepSettlement(r, k));
        c.surface.push_back(StepSurface(r, k));
        c.fill.push_back(StepFill(r, k));
    }
    return c;
}

// Few output steps show where they are; the steps of a whole calculation make a curve.
void MarkFewPoints(Series& series, const SurfaceCurves& curves) {
    if (!curves.everyStep && series.points.size() <= 40) series.marker = MarkerShape::Circle;
}

// A length in metres to the millimetre, with its sign when asked ("+0.012 m").
std::string Metres(double value, bool sign) {
    char digits[48];
    const auto end =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3).ptr;
    std::string text(digits, end);
    if (text == "-0.000") text = "0.000";
    const bool plus = sign && text.front() != '-';
    return (plus ? "+" : "") + text + " m";
}

Chart TimeChart(const project::ProjectData& project, const ChartOptions& options, bool log) {
    Chart chart;
    chart.x = AxisSpec{CommonWordsOf(options.language).timeAxis, log, false, !log};  // from 0
    chart.bands = StageBands(project, options.language);
    chart.bandKey = true;  // a stage too short for its label gets a number and a row in the key
    if (options.storedStepsOnly) chart.subtitle = WordsOf(options.language).storedOnly;
    return chart;
}

Chart SettlementChart(const project::ProjectData& project, const ChartOptions& options, bool log) {
    const Words& words = WordsOf(options.language);
    Chart chart = TimeChart(project, options, log);
    chart.title = log ? words.settlementLogTitle : words.settlementTitle;
    Panel panel;
    panel.y = AxisSpec{words.settlementAxis, false, true, true, kSettlementTicks};
    Series series = MakeSeries(words.settlementSeries, kBlue);
    const SurfaceCurves curves = CurvesOf(project, options);
    for (std::size_t i = 0; i < curves.Size(); ++i) {
        series.points.push_back({curves.time[i], curves.settlement[i]});
    }
    MarkFewPoints(series, curves);
    panel.series.push_back(std::move(series));
    chart.panels.push_back(std::move(panel));
    return chart;
}

Chart SurfaceChart(const project::ProjectData& project, const ChartOptions& options) {
    const Words& words = WordsOf(options.language);
    Chart chart = TimeChart(project, options, false);
    chart.title = words.surfaceTitle;
    Panel surface;
    surface.y = AxisSpec{words.surfaceAxis};
    surface.y.ticks = kSettlementTicks;
    surface.y.headroom = kSurfaceHeadroom;
    surface.heightShare = 0.6;
    Panel fill;
    fill.y = AxisSpec{words.fillAxis, false, false, true};
    fill.heightShare = 0.4;
    Series level = MakeSeries(words.surfaceSeries, kBlue);
    Series thickness = MakeSeries(words.fillSeries, kBrown);
    const SurfaceCurves curves = CurvesOf(project, options);
    for (std::size_t i = 0; i < curves.Size(); ++i) {
        level.points.push_back({curves.time[i], curves.surface[i]});
        thickness.points.push_back({curves.time[i], curves.fill[i]});
    }
    MarkFewPoints(level, curves);
    MarkFewPoints(thickness, curves);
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
    if (!level.points.empty()) {
        // The goal seek's outcome: where the surface ends, and how far that is from the target.
        const Point end = level.points.back();
        Series final =
            MakeSeries(std::string(words.finalSeries) + " " + Metres(end.y, false), kBlue);
        final.points = {end};
        final.line = false;
        final.marker = MarkerShape::Square;
        final.hollowMarkers = true;
        surface.series.push_back(std::move(final));
        if (options.target) {
            const std::string difference = Metres(end.y - *options.target, true);
            Note note;
            note.at = end;
            note.text = options.language == Language::English
                            ? difference + " " + words.fromTarget
                            : std::string(words.fromTarget) + " " + difference;
            note.anchor = Anchor::End;
            note.offset = {-8, end.y >= *options.target ? -8.0 : 18.0};
            note.colour = kBlue;
            surface.notes.push_back(std::move(note));
        }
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
            return SettlementChart(project, options, false);
        case ChartKind::SettlementLog:
            return SettlementChart(project, options, true);
        case ChartKind::Surface:
            return SurfaceChart(project, options);
        default:
            return {};
    }
}

}  // namespace bermwise::plot::parts
