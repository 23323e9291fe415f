// plot/depth_charts.cpp - the charts against elevation: isochrones of the excess pore-water
// pressure at chosen output steps, effective and consolidation yield stress at the last one.
#include <algorithm>
#include <cmath>
#include <string>

#include "plot/result_parts.h"

namespace bermwise::plot {
namespace {

constexpr Colour kIsochroneColours[kMostIsochrones] = {Rgb(0x440154), Rgb(0x482878), Rgb(0x3e4989),
                                                       Rgb(0x31688e), Rgb(0x26828e), Rgb(0x1f9e89),
                                                       Rgb(0x35b779), Rgb(0x6ece58)};

// The texts of the depth charts in both languages.
struct Words {
    const char* isochroneTitle;
    const char* poreAxis;
    const char* stressTitle;
    const char* stressAxis;
    const char* stressSeries;
    const char* yieldSeries;
};

constexpr Words kJapanese{"過剰間隙水圧の等時曲線",
                          "過剰間隙水圧 [kN/m²]",
                          "有効応力と圧密降伏応力",
                          "応力 [kN/m²]",
                          "有効応力",
                          "圧密降伏応力"};

constexpr Words kEnglish{"Isochrones of excess pore-water pressure",
                         "Excess pore-water pressure [kN/m²]",
                         "Effective stress and consolidation yield stress",
                         "Stress [kN/m²]",
                         "Effective stress",
                         "Consolidation yield stress"};

const Words& WordsOf(Language language) {
    return language == Language::English ? kEnglish : kJapanese;
}

using namespace parts;

Chart IsochroneChart(const project::ProjectData& project, const ChartOptions& options) {
    const Words& words = WordsOf(options.language);
    Chart chart;
    chart.title = words.isochroneTitle;
    chart.x = AxisSpec{words.poreAxis, false, false, true};
    Panel panel;
    panel.y = AxisSpec{CommonWordsOf(options.language).elevationAxis};
    const project::ResultSection& r = project.Results;
    if (HasElementValues(project)) {
        // The recorded head times the unit weight of water is the excess pressure itself;
        // the pore-water pressure item adds the hydrostatic pressure below the water table.
        const double gw = project.Property.WaterUnitWeight;
        const std::vector<int> steps = IsochroneSteps(r, options.isochroneTimes);
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const int k = steps[i];
            Series s =
                MakeSeries(TimeLabel(StepTime(r, k), options.language), kIsochroneColours[i]);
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

Chart StressChart(const project::ProjectData& project, Language language) {
    const Words& words = WordsOf(language);
    Chart chart;
    chart.x = AxisSpec{words.stressAxis, false, false, true};
    Panel panel;
    panel.y = AxisSpec{CommonWordsOf(language).elevationAxis};
    const project::ResultSection& r = project.Results;
    chart.title = words.stressTitle;
    if (HasElementValues(project)) {
        const int k = OutputSteps(r);
        const std::string when = TimeLabel(StepTime(r, k), language);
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

namespace parts {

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
