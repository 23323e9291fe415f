// uncertainty/seek_charts.cpp - the histogram of the surfaces and the height for each
// probability, as charts.
#include "uncertainty/seek_charts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "plot/result_charts.h"
#include "text/number_text.h"

namespace bermwise::uncertainty {
namespace {

// Draws the results of a goal seek under uncertain ground as two chart descriptions built from one
// UncertainSeekSummary. SurfaceDistributionChart bins the samples' surfaces and adds the target
// and the quantile; HeightAgainstProbabilityChart asks HeightForProbability for a curve and marks
// the height found. Both read the summary without changing it and still return a chart when their
// sample data is empty.
std::string Metres(double x) { return text::FormatReal(x, 3, false) + " m"; }

std::string Percent(double p) { return plot::ShortNumber(100 * p) + " %"; }

std::string HeightTitle(const UncertainSeekSummary& s) {
    return s.byElevation ? "盛土の入力標高 [m]" : "盛土の入力層厚 [m]";
}

}  // namespace

// The clamp takes over at both ends: 0 samples give 5 bars, 100 give ceil(9.28) = 10, and from
// 8000 on the number stays at 40.
std::size_t HistogramBins(std::size_t n) noexcept {
    const double rice = std::ceil(2 * std::cbrt(static_cast<double>(n)));
    return static_cast<std::size_t>(std::clamp(rice, 5.0, 40.0));
}

plot::Chart SurfaceDistributionChart(const UncertainSeekSummary& s) {
    plot::Chart chart;
    chart.title = "最終地表面標高の分布（盛土 " + Metres(s.height) + "、標本 " +
                  std::to_string(s.surfaces.size()) + "）";
    chart.x.title = "最終地表面標高 [m]";
    plot::Panel panel;
    panel.y.title = "標本数";
    panel.y.includeZero = true;

    if (!s.surfaces.empty()) {
        const auto [low, high] = std::minmax_element(s.surfaces.begin(), s.surfaces.end());
        const std::size_t bins = HistogramBins(s.surfaces.size());
        // Samples that all reach one surface stand in one bar a centimetre wide.
        const double from = *high > *low ? *low : *low - 0.005;
        // The substitute span of 0.01 keeps the width above zero when all surfaces are equal, so
        // the division in the counting loop stays defined.
        const double width = (*high > *low ? *high - *low : 0.01) / static_cast<double>(bins);
        std::vector<double> counts(bins, 0.0);
        for (double x : s.surfaces) {
            const auto k = static_cast<std::size_t>((x - from) / width);
            // The highest surface falls on the upper edge and would index one past the end. With
            // 10 bins from 98.0 to 99.0, a surface of 99.0 gives about 10 and is counted in bin 9.
            ++counts[std::min(k, bins - 1)];
        }
        plot::Series bars;
        bars.label = "標本";
        // The outline starts and ends at zero, and each bin adds the two ends of its flat top, so
        // consecutive bins are joined by vertical steps.
        bars.points.push_back({from, 0});
        for (std::size_t k = 0; k < bins; ++k) {
            const double left = from + width * static_cast<double>(k);
            bars.points.push_back({left, counts[k]});
            bars.points.push_back({left + width, counts[k]});
        }
        bars.points.push_back({from + width * static_cast<double>(bins), 0});
        panel.series.push_back(std::move(bars));
    }

    plot::Rule target;
    target.vertical = true;
    target.value = s.target;
    target.label = "目標標高 " + Metres(s.target);
    target.colour = plot::Rgb(0xc0392b);
    target.width = 1.5;
    panel.rules.push_back(target);
    // The quantile lies within the allowed error of the target, so its line goes in the legend
    // rather than carry a label over the target's.
    if (panel.series.empty()) {
        chart.panels.push_back(std::move(panel));
        return chart;
    }
    // The quantile line is drawn only as high as the tallest bar. This reads series[0], so the
    // bars must be pushed before any other series.
    double tallest = 0;
    for (const plot::Point& p : panel.series[0].points) tallest = std::max(tallest, p.y);
    plot::Series quantile;
    quantile.label = "確率 " + Percent(s.probability) + " の到達標高 " + Metres(s.quantile);
    quantile.points = {{s.quantile, 0}, {s.quantile, tallest}};
    quantile.colour = plot::Rgb(0x1e7b34);
    quantile.dash = {6, 4};
    quantile.width = 1.5;
    panel.series.push_back(std::move(quantile));
    chart.panels.push_back(std::move(panel));
    return chart;
}

plot::Chart HeightAgainstProbabilityChart(const UncertainSeekSummary& s) {
    plot::Chart chart;
    chart.title = "到達確率と盛土高（目標標高 " + Metres(s.target) + "）";
    chart.x.title = "目標標高に達する確率 [%]";
    plot::Panel panel;
    panel.y.title = HeightTitle(s);

    if (!s.neededHeights.empty()) {
        plot::Series curve;
        curve.label = "標本から";
        for (int percent = 1; percent <= 99; ++percent) {
            // Heights can be +infinity where samples never reach the target; those percentages get
            // no point, and the curve covers only the probabilities with a finite height.
            const double h = HeightForProbability(s.neededHeights, percent / 100.0);
            if (std::isfinite(h)) curve.points.push_back({static_cast<double>(percent), h});
        }
        panel.series.push_back(std::move(curve));
    }
    plot::Series found;
    found.label = "探索結果 " + Metres(s.height);
    // Added whether or not there is a curve; the probability is scaled to percent to match the
    // axis.
    found.points.push_back({100 * s.probability, s.height});
    found.line = false;
    found.marker = plot::MarkerShape::Circle;
    found.colour = plot::Rgb(0xc0392b);
    panel.series.push_back(std::move(found));
    chart.panels.push_back(std::move(panel));
    return chart;
}

}  // namespace bermwise::uncertainty
