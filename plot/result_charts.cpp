// plot/result_charts.cpp - the charts of a project's result section and their labels.
#include "plot/result_charts.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "platform/text_files.h"

namespace bermwise::plot {
namespace {

// The result section's items as the engine records them (numbered from 1).
constexpr int kHeadItem = 4;    // ElemPore / WaterUnitWeight: the excess pressure as a head
constexpr int kStressItem = 6;  // effective stress
constexpr int kYieldItem = 7;   // consolidation yield stress

constexpr Colour kIsochroneColours[kMostIsochrones] = {Rgb(0x440154), Rgb(0x482878), Rgb(0x3e4989),
                                                       Rgb(0x31688e), Rgb(0x26828e), Rgb(0x1f9e89),
                                                       Rgb(0x35b779), Rgb(0x6ece58)};
constexpr Colour kBlue = Rgb(0x1f4e9c);
constexpr Colour kRed = Rgb(0xc0392b);
constexpr Colour kBrown = Rgb(0x8c5a2b);

// The texts of the charts in both languages.
struct Words {
    const char* days;
    const char* timeAxis;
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
    const char* isochroneTitle;
    const char* poreAxis;
    const char* elevationAxis;
    const char* stressTitle;
    const char* stressAxis;
    const char* stressSeries;
    const char* yieldSeries;
    const char* stage;
};

constexpr Words kJapanese{"日",
                          "経過時間 [日]",
                          "地表面の沈下量と経過時間",
                          "地表面の沈下量と経過時間（対数時間）",
                          "沈下量 [m]",
                          "地表面沈下量",
                          "地表面標高と盛土厚",
                          "地表面標高 [m]",
                          "地表面標高",
                          "盛土厚 [m]",
                          "盛土厚",
                          "目標標高",
                          "過剰間隙水圧の等時曲線",
                          "過剰間隙水圧 [kN/m²]",
                          "標高 [m]",
                          "有効応力と圧密降伏応力",
                          "応力 [kN/m²]",
                          "有効応力",
                          "圧密降伏応力",
                          "ステージ"};

constexpr Words kEnglish{"days",
                         "Time [days]",
                         "Settlement of the surface against time",
                         "Settlement of the surface against time (log time)",
                         "Settlement [m]",
                         "Surface settlement",
                         "Surface elevation and fill thickness",
                         "Surface elevation [m]",
                         "Surface elevation",
                         "Fill thickness [m]",
                         "Fill thickness",
                         "Target elevation",
                         "Isochrones of excess pore-water pressure",
                         "Excess pore-water pressure [kN/m²]",
                         "Elevation [m]",
                         "Effective stress and consolidation yield stress",
                         "Stress [kN/m²]",
                         "Effective stress",
                         "Consolidation yield stress",
                         "Stage"};

const Words& WordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

// The result section read through these few functions only, so that a change of how the
// section stores its steps changes them and nothing else.
int OutputSteps(const project::ResultSection& r) { return std::min(r.StepCount, r.Steps.Count()); }
double StepTime(const project::ResultSection& r, int k) { return r.Steps(k).Time; }
double StepSettlement(const project::ResultSection& r, int k) { return -r.Steps(k).Displacement; }
double StepSurface(const project::ResultSection& r, int k) { return r.Steps(k).Bank; }
double StepFill(const project::ResultSection& r, int k) { return r.Steps(k).BankHeight; }
int MeshElements(const project::ResultSection& r) {
    return std::min(r.Divisions.Count, r.Divisions.Depth.Count() - 1);
}
// The mid elevation of element e: half way between its upper and lower boundary.
double ElementMid(const project::ResultSection& r, int e) {
    return (static_cast<double>(r.Divisions.Depth(e)) + r.Divisions.Depth(e + 1)) / 2;
}
// Value `item` of element e at step k; nullopt when the row lacks it.
std::optional<double> ElementValue(const project::ResultSection& r, int k, int e, int item) {
    const project::ResultStep& step = r.Steps(k);
    if (e > step.Values.Count() || item > step.Values(e).Count()) return std::nullopt;
    return step.Values(e)(item);
}

Series MakeSeries(std::string label, Colour colour, std::vector<double> dash = {}) {
    Series series;
    series.label = std::move(label);
    series.colour = colour;
    series.dash = std::move(dash);
    return series;
}

std::string TimeLabel(double days, const Words& words) {
    return "t = " + ShortNumber(days) + " " + words.days;
}

Chart TimeChart(const project::ProjectData& project, const Words& words, Language language,
                bool log) {
    Chart chart;
    chart.x = AxisSpec{words.timeAxis, log, false, !log};  // linear time starts at 0
    chart.bands = StageBands(project, language);
    return chart;
}

Chart SettlementChart(const project::ProjectData& project, const Words& words, Language language,
                      bool log) {
    Chart chart = TimeChart(project, words, language, log);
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

Chart SurfaceChart(const project::ProjectData& project, const ChartOptions& options,
                   const Words& words) {
    Chart chart = TimeChart(project, words, options.language, false);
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

Chart IsochroneChart(const project::ProjectData& project, const ChartOptions& options,
                     const Words& words) {
    Chart chart;
    chart.title = words.isochroneTitle;
    chart.x = AxisSpec{words.poreAxis, false, false, true};
    Panel panel;
    panel.y = AxisSpec{words.elevationAxis};
    const project::ResultSection& r = project.Results;
    if (HasElementValues(project)) {
        // The recorded head times the unit weight of water is the excess pressure itself;
        // the pore-water pressure item adds the hydrostatic pressure below the water table.
        const double gw = project.Property.WaterUnitWeight;
        const std::vector<int> steps = IsochroneSteps(r, options.isochroneTimes);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const int k = steps[i];
            Series s = MakeSeries(TimeLabel(StepTime(r, k), words), kIsochroneColours[i]);
            for (int e = 1; e <= MeshElements(r); ++e) {
                if (const auto head = ElementValue(r, k, e, kHeadItem)) {
                    s.points.push_back({*head * gw, ElementMid(r, e)});
                }
            }
            panel.series.push_back(std::move(s));
        }
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

Chart StressChart(const project::ProjectData& project, const Words& words, Language language) {
    Chart chart;
    chart.x = AxisSpec{words.stressAxis, false, false, true};
    Panel panel;
    panel.y = AxisSpec{words.elevationAxis};
    const project::ResultSection& r = project.Results;
    chart.title = words.stressTitle;
    if (HasElementValues(project)) {
        const int k = OutputSteps(r);
        const std::string when = TimeLabel(StepTime(r, k), words);
        chart.title += language == Language::English ? " (" + when + ")" : "（" + when + "）";
        Series stress = MakeSeries(words.stressSeries, kBlue);
        Series yield = MakeSeries(words.yieldSeries, kRed, {6, 3});
        for (int e = 1; e <= MeshElements(r); ++e) {
            if (const auto v = ElementValue(r, k, e, kStressItem)) {
                stress.points.push_back({*v, ElementMid(r, e)});
            }
            if (const auto v = ElementValue(r, k, e, kYieldItem)) {
                yield.points.push_back({*v, ElementMid(r, e)});
            }
        }
        panel.series.push_back(std::move(stress));
        panel.series.push_back(std::move(yield));
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

}  // namespace

std::string_view ChartName(ChartKind kind) noexcept {
    switch (kind) {
        case ChartKind::Settlement:
            return "settlement";
        case ChartKind::SettlementLog:
            return "settlement-log";
        case ChartKind::Surface:
            return "surface";
        case ChartKind::Isochrones:
            return "isochrones";
        case ChartKind::Stress:
            return "stress";
    }
    return "settlement";
}

std::optional<ChartKind> ChartNamed(std::string_view name) noexcept {
    for (const ChartKind kind : kAllCharts) {
        if (ChartName(kind) == name) return kind;
    }
    return std::nullopt;
}

bool HasResults(const project::ProjectData& project) { return OutputSteps(project.Results) > 0; }

bool HasElementValues(const project::ProjectData& project) {
    const project::ResultSection& r = project.Results;
    if (!HasResults(project) || MeshElements(r) < 1) return false;
    const int last = OutputSteps(r);
    for (int e = 1; e <= MeshElements(r); ++e) {
        if (ElementValue(r, last, e, kYieldItem)) return true;
    }
    return false;
}

bool CanDraw(ChartKind kind, const project::ProjectData& project) {
    if (kind == ChartKind::Isochrones || kind == ChartKind::Stress) {
        return HasElementValues(project);
    }
    return HasResults(project);
}

std::vector<int> IsochroneSteps(const project::ResultSection& results,
                                std::span<const double> times, int most) {
    std::vector<int> positive;
    for (int k = 1; k <= OutputSteps(results); ++k) {
        if (StepTime(results, k) > 0) positive.push_back(k);
    }
    std::vector<int> chosen;
    if (positive.empty() || most < 1) return chosen;
    const auto take = [&](int k) {
        if (std::find(chosen.begin(), chosen.end(), k) == chosen.end() &&
            static_cast<int>(chosen.size()) < most) {
            chosen.push_back(k);
        }
    };
    if (!times.empty()) {
        for (const double t : times) {
            int best = positive.front();
            for (const int k : positive) {
                if (std::fabs(StepTime(results, k) - t) < std::fabs(StepTime(results, best) - t)) {
                    best = k;
                }
            }
            take(best);
        }
    } else if (static_cast<int>(positive.size()) <= most) {
        chosen = positive;
    } else {
        const double lo = std::log(StepTime(results, positive.front()));
        const double hi = std::log(StepTime(results, positive.back()));
        for (int i = 0; i < most; ++i) {
            const double wanted = most == 1 ? hi : lo + (hi - lo) * i / (most - 1);
            int best = positive.front();
            for (const int k : positive) {
                if (std::fabs(std::log(StepTime(results, k)) - wanted) <
                    std::fabs(std::log(StepTime(results, best)) - wanted)) {
                    best = k;
                }
            }
            take(best);
        }
    }
    std::sort(chosen.begin(), chosen.end());
    return chosen;
}

std::vector<Band> StageBands(const project::ProjectData& project, Language language) {
    std::vector<Band> bands;
    double start = 0;
    const int stages = std::min(project.Process.StageCount, project.Process.Stages.Count());
    for (int j = 1; j <= stages; ++j) {
        const project::StageRecord& stage = project.Process.Stages(j);
        const double days = stage.Days;
        if (!(days > 0)) continue;
        std::string label = stage.Label;
        if (label.empty()) label = std::string(WordsOf(language).stage) + " " + std::to_string(j);
        bands.push_back({start, start + days, std::move(label)});
        start += days;
    }
    return bands;
}

Chart BuildChart(ChartKind kind, const project::ProjectData& project, const ChartOptions& options) {
    const Words& words = WordsOf(options.language);
    switch (kind) {
        case ChartKind::Settlement:
            return SettlementChart(project, words, options.language, false);
        case ChartKind::SettlementLog:
            return SettlementChart(project, words, options.language, true);
        case ChartKind::Surface:
            return SurfaceChart(project, options, words);
        case ChartKind::Isochrones:
            return IsochroneChart(project, options, words);
        case ChartKind::Stress:
            return StressChart(project, words, options.language);
    }
    return {};
}

platform::ChartSheet ChartSheetOf(ChartKind kind, const project::ProjectData& project,
                                  const ChartOptions& options) {
    platform::ChartSheet sheet;
    sheet.name = ChartName(kind);
    sheet.picture = LayOutChart(BuildChart(kind, project, options));
    sheet.svg = SvgDocument(sheet.picture, kChartFonts);
    return sheet;
}

std::string ChartSvg(ChartKind kind, const project::ProjectData& project,
                     const ChartOptions& options) {
    return RenderChart(BuildChart(kind, project, options));
}

bool WriteChartFile(const std::string& path, std::string_view svg) {
    return platform::Text().ReplaceUtf8(path, svg);
}

std::string ShortNumber(double value) {
    if (!std::isfinite(value)) return "0";
    char digits[64];
    std::to_chars_result result{};
    if (std::fabs(value) >= 1000) {
        result = std::to_chars(digits, digits + sizeof digits, std::round(value),
                               std::chars_format::fixed, 0);
    } else {
        // Four significant digits as fixed decimals, then the zeros that carry nothing go.
        const int magnitude =
            value == 0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(value))));
        const int decimals = std::clamp(3 - magnitude, 0, 12);
        result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed,
                               decimals);
    }
    std::string text(digits, result.ptr);
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

}  // namespace bermwise::plot
