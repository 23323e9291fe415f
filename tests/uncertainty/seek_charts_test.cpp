// tests/uncertainty/seek_charts_test.cpp - the charts of a seek under uncertain ground: the
// histogram holds every sample once, the target and the quantile are marked, the height rises
// with the probability, and both draw.
#include "uncertainty/seek_charts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bermwise::uncertainty {
namespace {

// Checks the two charts built from a seek summary, by their series, points and rules and partly by
// the rendered text. Summary supplies a summary with fixed answer values around the surfaces a
// test gives, and Bars turns a histogram outline back into bars that can be counted and measured.
// The probability test leaves the surfaces empty and fills neededHeights instead; it changes one
// summary step by step, so its later checks depend on its earlier lines.
UncertainSeekSummary Summary(std::vector<double> surfaces) {
    UncertainSeekSummary s;
    s.height = 3.712;
    s.byElevation = true;
    s.probability = 0.95;
    s.target = 3.0;
    s.quantile = 2.9987;
    s.surfaces = std::move(surfaces);
    return s;
}

// The bars of the outline: (left, count) of every bar, from its points.
std::vector<std::pair<double, double>> Bars(const plot::Series& outline) {
    std::vector<std::pair<double, double>> bars;
    // The outline starts and ends on the base line and has two top points per bar, so 5 bars make
    // 12 points and k runs 1, 3, 5, 7, 9. Adding 2 to k, rather than subtracting it from the
    // unsigned size, keeps an empty outline from wrapping.
    for (std::size_t k = 1; k + 2 < outline.points.size(); k += 2) {
        EXPECT_EQ(outline.points[k].y, outline.points[k + 1].y);
        bars.emplace_back(outline.points[k].x, outline.points[k].y);
    }
    return bars;
}

TEST(SeekCharts, BinsGrowWithTheCubeRootOfTheSamples) {
    // The expected counts fit twice the cube root, rounded up and held between 5 and 40: 16
    // samples give 5.04 and so 6 bars, 200 give 11.7 and so 12, and a million stop at 40.
    const struct {
        std::size_t n, bins;
    } cases[] = {{1, 5}, {10, 5}, {16, 6}, {200, 12}, {1000, 20}, {8000, 40}, {1000000, 40}};
    for (const auto& c : cases) EXPECT_EQ(HistogramBins(c.n), c.bins) << c.n;
}

TEST(SeekCharts, TheHistogramHoldsEverySampleOnce) {
    std::vector<double> surfaces;
    for (int i = 0; i < 200; ++i) surfaces.push_back(3.2 + 0.1 * std::sin(i * 0.7));
    const plot::Chart chart = SurfaceDistributionChart(Summary(surfaces));
    ASSERT_EQ(chart.panels.size(), 1U);
    const plot::Panel& panel = chart.panels[0];
    ASSERT_GE(panel.series.size(), 1U);
    const auto bars = Bars(panel.series[0]);
    ASSERT_EQ(bars.size(), HistogramBins(200));
    // The highest surface lies on the right edge of the last bar, so a sum of exactly 200 shows
    // that it is not dropped and that no sample counts in two bars.
    double total = 0;
    for (const auto& bar : bars) total += bar.second;
    EXPECT_EQ(total, 200);
    // Equal bars from the lowest surface to the highest.
    const double width = bars[1].first - bars[0].first;
    EXPECT_EQ(bars.front().first, *std::min_element(surfaces.begin(), surfaces.end()));
    EXPECT_NEAR(panel.series[0].points.back().x,
                *std::max_element(surfaces.begin(), surfaces.end()), 1e-12);
    for (std::size_t k = 1; k < bars.size(); ++k) {
        EXPECT_NEAR(bars[k].first - bars[k - 1].first, width, 1e-12);
    }
    EXPECT_EQ(panel.series[0].points.front().y, 0);
    EXPECT_EQ(panel.series[0].points.back().y, 0);

    // The target as a vertical rule, the quantile as a dashed line over the bars' height in
    // the legend.
    ASSERT_EQ(panel.rules.size(), 1U);
    EXPECT_TRUE(panel.rules[0].vertical);
    EXPECT_EQ(panel.rules[0].value, 3.0);
    EXPECT_EQ(panel.rules[0].label, "目標標高 3.000 m");
    ASSERT_EQ(panel.series.size(), 2U);
    const plot::Series& quantile = panel.series[1];
    // The label rounds to three decimals, while the line itself must stand at the unrounded
    // 2.9987.
    EXPECT_EQ(quantile.label, "確率 95 % の到達標高 2.999 m");
    ASSERT_EQ(quantile.points.size(), 2U);
    EXPECT_EQ(quantile.points[0].x, 2.9987);
    EXPECT_EQ(quantile.points[1].x, 2.9987);
    double tallest = 0;
    for (const auto& bar : bars) tallest = std::max(tallest, bar.second);
    EXPECT_EQ(quantile.points[0].y, 0);
    EXPECT_EQ(quantile.points[1].y, tallest);
    const std::string svg = plot::RenderChart(chart);
    EXPECT_NE(svg.find("最終地表面標高の分布"), std::string::npos);
    EXPECT_NE(svg.find("目標標高 3.000 m"), std::string::npos);
}

TEST(SeekCharts, SamplesOfOneSurfaceStandInOneBar) {
    const plot::Chart chart = SurfaceDistributionChart(Summary(std::vector<double>(30, 3.25)));
    const auto bars = Bars(chart.panels[0].series[0]);
    // Equal surfaces have no range to divide into bars; all 30 must still land together in exactly
    // one.
    std::size_t full = 0;
    for (const auto& bar : bars) {
        if (bar.second == 30) ++full;
        EXPECT_TRUE(bar.second == 0 || bar.second == 30);
    }
    EXPECT_EQ(full, 1U);
}

TEST(SeekCharts, HeightRisesWithTheProbability) {
    UncertainSeekSummary s = Summary({});
    for (int i = 0; i < 500; ++i) s.neededHeights.push_back(3.0 + 0.002 * i);
    const plot::Chart chart = HeightAgainstProbabilityChart(s);
    const plot::Panel& panel = chart.panels[0];
    ASSERT_EQ(panel.series.size(), 2U);
    const plot::Series& curve = panel.series[0];
    ASSERT_EQ(curve.points.size(), 99U);
    EXPECT_EQ(curve.points.front().x, 1);
    EXPECT_EQ(curve.points.back().x, 99);
    for (std::size_t k = 1; k < curve.points.size(); ++k) {
        EXPECT_GE(curve.points[k].y, curve.points[k - 1].y);
    }
    // The curve starts at 1 %, so point 49 is 50 %. Among 500 sorted samples that is position 0.5
    // x 499 = 249.5, halfway between two heights: 3.499.
    EXPECT_NEAR(curve.points[49].y, HeightForProbability(s.neededHeights, 0.5), 1e-12);
    const plot::Series& found = panel.series[1];
    ASSERT_EQ(found.points.size(), 1U);
    EXPECT_EQ(found.points[0].x, 95);
    EXPECT_EQ(found.points[0].y, 3.712);
    EXPECT_FALSE(found.line);
    EXPECT_TRUE(found.marker.has_value());
    EXPECT_EQ(panel.y.title, "盛土の入力標高 [m]");
    EXPECT_NE(plot::RenderChart(chart).find("到達確率と盛土高"), std::string::npos);

    // Samples that never reach the target leave the high probabilities out; one height tried
    // leaves only the answer.
    for (int i = 0; i < 100; ++i) s.neededHeights.push_back(INFINITY);
    const plot::Chart cut = HeightAgainstProbabilityChart(s);
    // Now 500 of 600 samples are finite. At 83 % the position is 0.83 x 599 = 497.2, between
    // finite heights; at 84 % it is 503.2, among the infinite ones, so the curve stops after 83
    // points.
    EXPECT_EQ(cut.panels[0].series[0].points.size(), 83U);
    s.neededHeights.clear();
    s.byElevation = false;
    const plot::Chart single = HeightAgainstProbabilityChart(s);
    ASSERT_EQ(single.panels[0].series.size(), 1U);
    EXPECT_EQ(single.panels[0].y.title, "盛土の入力層厚 [m]");
}

}  // namespace
}  // namespace bermwise::uncertainty
