// plot/depth_charts.cpp - the charts against elevation: isochrones of the excess pore-water
// pressure at chosen output steps and at t = 0, and the vertical stresses at the last output step
// (initial, initial plus the load, effective, and the consolidation yield stress where the
// compression model has one), each over the layers of the column with their names.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "plot/result_parts.h"
#include "project/kinds.h"

namespace bermwise::plot {
namespace {

constexpr Colour kBlack = Rgb(0x000000);
constexpr Colour kLayerGrey = Rgb(0x808080);
// Markers on every fourth mid-point of a long line keep eight lines readable where they meet.
constexpr int kMarkerEvery = 4;
constexpr int kPointsForEveryMarker = 12;

// The texts of the depth charts in both languages.
struct Words {
    const char* isochroneTitle;
    const char* poreAxis;
    const char* zeroLine;  // followed by the first output time
    const char* zeroLineEnd;
    const char* stressTitle;
    const char* stressAxis;
    const char* initialSeries;
    const char* loadedSeries;  // followed by the time of the step
    const char* loadedSeriesEnd;
    const char* stressSeries;
    const char* yieldSeries;
    const char* layer;
};

constexpr Words kJapanese{"過剰間隙水圧の等時曲線",
                          "過剰間隙水圧 [kN/m²]",
                          "t = 0（",
                          " 日の荷重）",
                          "有効応力と圧密降伏応力",
                          "応力 [kN/m²]",
                          "初期有効応力 σ'v0",
                          "σ'v0 + Δσ（",
                          " 日の荷重）",
                          "有効応力 σ'",
                          "圧密降伏応力 pc",
                          "層"};

constexpr Words kEnglish{"Isochrones of excess pore-water pressure",
                         "Excess pore-water pressure [kN/m²]",
                         "t = 0 (load at ",
                         " days)",
                         "Effective stress and consolidation yield stress",
                         "Stress [kN/m²]",
                         "Initial effective stress σ'v0",
                         "σ'v0 + Δσ (load at ",
                         " days)",
                         "Effective stress σ'",
                         "Consolidation yield stress pc",
                         "Layer"};

const Words& WordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

using namespace parts;

int LayerCount(const project::LayerSection& layers) {
    return std::min(layers.ModelCount, layers.Models.Count());
}

double LayerBottom(const project::LayerSection& layers, int b) {
    return b < LayerCount(layers) ? layers.Models(b + 1).TopElevation : layers.BottomElevation;
}

// Where a layer's name stands: above the line at its bottom (the isochrones, whose excess
// pressure is smallest at the drained bottom of a layer), or below the line at its top (the
// stresses, which are largest at the bottom of the column).
enum class NamePlace { AboveBottom, BelowTop };

// The layers of the column: a line at the ground top and one at the bottom of every layer,
// each layer named inside it at the right end of one of its lines.
std::vector<Rule> LayerRules(const project::ProjectData& project, Language language,
                             NamePlace place) {
    const project::LayerSection& layers = project.Layers;
    std::vector<Rule> rules;
    const int count = LayerCount(layers);
    if (count < 1) return rules;
    const auto name = [&](int b) {
        const std::string& label = layers.Models(b).Label;
        return label.empty() ? std::string(WordsOf(language).layer) + " " + std::to_string(b)
                             : label;
    };
    Rule line;
    line.colour = kLayerGrey;
    line.labelBelow = place == NamePlace::BelowTop;
    for (int b = 0; b <= count; ++b) {  // the top of layer 1, then the bottom of every layer
        line.value = b == 0 ? layers.Models(1).TopElevation : LayerBottom(layers, b);
        const int named = place == NamePlace::BelowTop ? b + 1 : b;
        line.label = named >= 1 && named <= count ? name(named) : "";
        rules.push_back(line);
    }
    return rules;
}

// A line through the element mid-points with its style and markers spread along it.
Series DepthSeries(std::string label, const LineStyle& style, std::size_t index) {
    Series s = MakeSeries(std::move(label), style.colour, style.dash);
    s.marker = style.marker;
    s.hollowMarkers = style.hollow;
    s.markerEvery = kMarkerEvery;
    s.markerFirst = static_cast<int>(index % kMarkerEvery);
    return s;
}

void SpreadMarkersOnlyWhenLong(Series& s) {
    if (static_cast<int>(s.points.size()) <= kPointsForEveryMarker) s.markerEvery = 1;
}

// Item `item` at step k for every element (NaN where the row lacks it).
std::vector<double> ElementColumn(const project::ResultSection& r, int k, int item) {
    std::vector<double> values;
    for (int e = 1; e <= MeshElements(r); ++e) {
        values.push_back(
            ElementValue(r, k, e, item).value_or(std::numeric_limits<double>::quiet_NaN()));
    }
    return values;
}

// The initial effective stress plus the load at step k, sigma'v0 + delta sigma: the effective
// stress plus the excess pressure, sigma' + u, since the part of the load the water still
// carries is not yet in sigma'.
std::vector<double> LoadedStress(const project::ProjectData& project, int k) {
    const project::ResultSection& r = project.Results;
    const double gw = project.Property.WaterUnitWeight;
    std::vector<double> loaded = ElementColumn(r, k, kStressItem);
    const std::vector<double> head = ElementColumn(r, k, kHeadItem);
    for (std::size_t i = 0; i < loaded.size(); ++i) loaded[i] += head[i] * gw;
    return loaded;
}

Series AlongMesh(Series s, const project::ResultSection& r, const std::vector<double>& values) {
    for (int e = 1; e <= MeshElements(r) && e <= static_cast<int>(values.size()); ++e) {
        s.points.push_back({values[static_cast<std::size_t>(e - 1)], ElementMid(r, e)});
    }
    return s;
}

bool HasYieldStress(const project::ResultSection& r, int e) {
    if (e > r.Divisions.ModelNo.Count()) return false;
    const project::CompressionModel model = project::ModelOf(r.Divisions.ModelNo(e));
    return model == project::CompressionModel::Cc || model == project::CompressionModel::CcPrime;
}

Chart IsochroneChart(const project::ProjectData& project, const ChartOptions& options) {
    const Words& words = WordsOf(options.language);
    Chart chart;
    chart.title = words.isochroneTitle;
    chart.x = AxisSpec{words.poreAxis, false, false, true};
    Panel panel;
    panel.y = AxisSpec{CommonWordsOf(options.language).elevationAxis};
    const project::ResultSection& r = project.Results;
    if (HasElementValues(project)) {
        panel.rules = LayerRules(project, options.language, NamePlace::AboveBottom);
        const std::vector<double>& times = options.isochroneTimes;
        std::vector<double> later;
        std::copy_if(times.begin(), times.end(), std::back_inserter(later),
                     [](double t) { return t > 0; });
        const bool zeroLine = times.empty() || later.size() < times.size();
        if (const std::vector<double> u0 = InitialExcessPressures(project);
            zeroLine && !u0.empty()) {
            Series s = MakeSeries(words.zeroLine + ShortNumber(StepTime(r, 1)) + words.zeroLineEnd,
                                  kBlack, {1.5, 2.5});
            s.width = 1.5;
            panel.series.push_back(AlongMesh(std::move(s), r, u0));
        }
        // The recorded head times the unit weight of water is the excess pressure itself;
        // the pore-water pressure item adds the hydrostatic pressure below the water table.
        const double gw = project.Property.WaterUnitWeight;
        const std::vector<int> steps =
            !times.empty() && later.empty() ? std::vector<int>{} : IsochroneSteps(r, later);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const int k = steps[i];
            Series s =
                DepthSeries(TimeLabel(StepTime(r, k), options.language), DistinctStyle(i), i);
            std::vector<double> u = ElementColumn(r, k, kHeadItem);
            for (double& v : u) v *= gw;
            s = AlongMesh(std::move(s), r, u);
            SpreadMarkersOnlyWhenLong(s);
            panel.series.push_back(std::move(s));
        }
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

Chart StressChart(const project::ProjectData& project, Language language) {
    const Words& words = WordsOf(language);
    Chart chart;
    chart.x = AxisSpec{words.stressAxis, false, false, true};
    Panel panel;
    panel.y = AxisSpec{CommonWordsOf(language).elevationAxis};
    const project::ResultSection& r = project.Results;
    chart.title = words.stressTitle;
    if (HasElementValues(project)) {
        panel.rules = LayerRules(project, language, NamePlace::BelowTop);
        const int k = OutputSteps(r);
        const std::string when = TimeLabel(StepTime(r, k), language);
        chart.title += language == Language::English ? " (" + when + ")" : "（" + when + "）";
        if (const std::vector<double> initial = InitialEffectiveStresses(project);
            !initial.empty()) {
            Series s = MakeSeries(words.initialSeries, kBlack, {2, 3});
            s.width = 1.5;
            panel.series.push_back(AlongMesh(std::move(s), r, initial));
        }
        panel.series.push_back(AlongMesh(
            MakeSeries(words.loadedSeries + ShortNumber(StepTime(r, k)) + words.loadedSeriesEnd,
                       kBrown, {8, 4}),
            r, LoadedStress(project, k)));
        Series stress =
            AlongMesh(DepthSeries(words.stressSeries, {kBlue, {}, MarkerShape::Circle, false}, 0),
                      r, ElementColumn(r, k, kStressItem));
        SpreadMarkersOnlyWhenLong(stress);
        panel.series.push_back(std::move(stress));
        // The yield stress only where the compression model has one (the Cc and Cc' models):
        // elsewhere the engine keeps it at the effective stress, which says nothing. One line
        // per run of such elements, so that no line crosses a layer without it; the first
        // carries the legend.
        const std::vector<double> yield = ElementColumn(r, k, kYieldItem);
        Series run = DepthSeries(words.yieldSeries, {kRed, {6, 3}, MarkerShape::Triangle, true}, 2);
        const auto close = [&] {
            if (run.points.empty()) return;
            SpreadMarkersOnlyWhenLong(run);
            panel.series.push_back(run);
            run.points.clear();
            run.label.clear();
        };
        for (int e = 1; e <= MeshElements(r); ++e) {
            if (!HasYieldStress(r, e)) {
                close();
                continue;
            }
            run.points.push_back({yield[static_cast<std::size_t>(e - 1)], ElementMid(r, e)});
        }
        close();
    }
    chart.panels.push_back(std::move(panel));
    return chart;
}

}  // namespace

bool HasElementValues(const project::ProjectData& project) {
    const project::ResultSection& r = project.Results;
    if (!HasResults(project) || MeshElements(r) < 1) return false;
    const int last = OutputSteps(r);
    for (int e = 1; e <= MeshElements(r); ++e) {
        if (ElementValue(r, last, e, kYieldItem)) return true;
    }
    return false;
}

std::vector<int> IsochroneSteps(const project::ResultSection& results,
                                std::span<const double> times, int most) {
    using parts::OutputSteps;
    using parts::StepTime;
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

double LastResultTime(const project::ResultSection& results) {
    const int last = parts::OutputSteps(results);
    return last > 0 ? parts::StepTime(results, last) : 0;
}

std::optional<double> TimeOutsideResults(const project::ResultSection& results,
                                         std::span<const double> times) {
    // The stored time is a 32-bit float: a last day typed as it was planned must still count.
    const double last = LastResultTime(results);
    const double slack = 1e-6 * std::max(1.0, std::fabs(last));
    for (const double t : times) {
        if (!(t >= 0 && t <= last + slack)) return t;
    }
    return std::nullopt;
}

std::vector<double> InitialEffectiveStresses(const project::ProjectData& project) {
    const project::LayerSection& layers = project.Layers;
    const project::ResultSection& r = project.Results;
    std::vector<double> stresses;
    if (LayerCount(layers) < 1) return stresses;
    const double gw = project.Property.WaterUnitWeight;
    const double groundTop = layers.Models(1).TopElevation;
    const double waterTable = groundTop >= layers.WaterLevel ? layers.WaterLevel : groundTop;
    for (int e = 1; e <= parts::MeshElements(r); ++e) {
        const double z = parts::ElementMid(r, e);
        double overburden = 0;
        for (int b = 1; b <= LayerCount(layers); ++b) {
            const double top = layers.Models(b).TopElevation;
            const double above = top - std::max(LayerBottom(layers, b), z);
            if (above > 0) overburden += layers.Models(b).UnitWeight * above;
        }
        if (z <= waterTable) overburden += (z - waterTable) * gw;
        stresses.push_back(overburden);
    }
    return stresses;
}

std::vector<double> InitialExcessPressures(const project::ProjectData& project) {
    if (!HasElementValues(project)) return {};
    std::vector<double> u0 = InitialEffectiveStresses(project);
    if (u0.empty()) return u0;
    const std::vector<double> loaded = LoadedStress(project, 1);
    for (std::size_t i = 0; i < u0.size(); ++i) {
        const int e = static_cast<int>(i) + 1;
        const bool drains = e > project.Results.Divisions.ModelNo.Count() ||
                            project.Results.Divisions.ModelNo(e) == 0;
        u0[i] = drains ? 0 : loaded[i] - u0[i];
    }
    return u0;
}

namespace parts {

const LineStyle& DistinctStyle(std::size_t i) {
    // Colours dark enough to stay apart from the grid and the layer lines when printed in grey.
    static const LineStyle styles[kMostIsochrones] = {
        {Rgb(0x1b1b6e), {}, MarkerShape::Circle, false},
        {Rgb(0xc0392b), {8, 4}, MarkerShape::Square, false},
        {Rgb(0x1a7f37), {3, 3}, MarkerShape::Triangle, false},
        {Rgb(0x8e44ad), {10, 3, 2, 3}, MarkerShape::Diamond, false},
        {Rgb(0xb35900), {}, MarkerShape::Cross, false},
        {Rgb(0x1f78b4), {8, 4}, MarkerShape::Circle, true},
        {Rgb(0x555555), {3, 3}, MarkerShape::Square, true},
        {Rgb(0x7f6000), {10, 3, 2, 3}, MarkerShape::Triangle, true}};
    return styles[i % kMostIsochrones];
}

Chart BuildDepthChart(ChartKind kind, const project::ProjectData& project,
                      const ChartOptions& options) {
    switch (kind) {
        case ChartKind::Isochrones:
            return IsochroneChart(project, options);
        case ChartKind::Stress:
            return StressChart(project, options.language);
        default:
            return {};
    }
}

}  // namespace parts
}  // namespace bermwise::plot
