// tests/monitoring/readings_charts_test.cpp - the readings on the settlement charts and the
// charts of Asaoka's and the hyperbolic method: what each series holds, in both languages.
#include "monitoring/readings_charts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bermwise::monitoring {
namespace {

// Settlement 0.5 - 0.4 exp(-0.01 t) runs from 0.1 at day 0 towards 0.5, a curve on which Asaoka's
// straight line is exact. The readings come from no file, so their line is 0.
std::vector<Reading> Exponential(double from, double to, double step) {
    std::vector<Reading> readings;
    // The slack of 1e-9 keeps the reading at the end day if repeated addition carries t slightly
    // past it.
    for (double t = from; t <= to + 1e-9; t += step)
        readings.push_back({t, 0.5 - 0.4 * std::exp(-0.01 * t), 0});
    return readings;
}

TEST(ReadingsCharts, ReadingsArePointsWithoutALineOnTheFirstPanel) {
    plot::Chart chart;
    chart.panels.resize(2);
    const PlateReadings plate{"No.1", {{0, 0, 2}, {10, 0.05, 3}}};
    AddReadings(chart, plate, plot::Language::Japanese);
    AddReadings(chart, {"No.2", {{5, 0.01, 4}}}, plot::Language::English, 1);
    ASSERT_EQ(chart.panels[0].series.size(), 2u);
    EXPECT_TRUE(chart.panels[1].series.empty());
    const plot::Series& first = chart.panels[0].series[0];
    EXPECT_EQ(first.label, "沈下板の読み No.1");
    EXPECT_FALSE(first.line);
    // The marker is dereferenced below, so a missing one has to stop the test here.
    ASSERT_TRUE(first.marker);
    ASSERT_EQ(first.points.size(), 2u);
    EXPECT_EQ(first.points[1].x, 10);
    EXPECT_EQ(first.points[1].y, 0.05);  // settlement downwards, as the chart draws it
    const plot::Series& second = chart.panels[0].series[1];
    EXPECT_EQ(second.label, "Settlement-plate readings No.2");
    EXPECT_NE(*second.marker, *first.marker);  // told apart without colour
    plot::Chart none;
    AddReadings(none, plate, plot::Language::Japanese);  // a chart without panels is left alone
    EXPECT_TRUE(none.panels.empty());
}

TEST(ReadingsCharts, AsaokasChartHasTheSamplesItsLineTheDiagonalAndTheFinalSettlement) {
    // Readings 7 days apart, sampled every 7 days, need no interpolation, so the fit is exact up
    // to rounding: b1 = exp(-0.07) = 0.9324, b0 = 0.5 (1 - b1) = 0.0338, and b0 / (1 - b1) gives
    // back 0.5.
    const std::optional<AsaokaFit> fit = FitAsaoka(Exponential(0, 140, 7), 7);
    ASSERT_TRUE(fit);
    const plot::Chart chart = AsaokaChart(*fit, plot::Language::English, "P1");
    EXPECT_EQ(chart.title, "Asaoka's method (P1)");
    ASSERT_EQ(chart.panels.size(), 1u);
    const plot::Panel& panel = chart.panels[0];
    // The indices below fix the order of the first three series. The fourth depends on a final
    // settlement: the last chart of this test has none and holds three series.
    ASSERT_EQ(panel.series.size(), 4u);
    const plot::Series& line = panel.series[0];
    for (const plot::Point& p : line.points) EXPECT_NEAR(p.y, fit->b0 + fit->b1 * p.x, 1e-12);
    // Both lines reach past the final settlement, where they cross.
    EXPECT_GT(line.points.back().x, fit->finalSettlement);
    const plot::Series& diagonal = panel.series[1];
    for (const plot::Point& p : diagonal.points) EXPECT_EQ(p.x, p.y);
    const plot::Series& samples = panel.series[2];
    // Each point pairs a sample with the one after it, so 21 samples give 20 points, the first at
    // about (0.1, 0.127).
    ASSERT_EQ(samples.points.size(), fit->samples.size() - 1);
    EXPECT_EQ(samples.points[0].x, fit->samples[0]);
    EXPECT_EQ(samples.points[0].y, fit->samples[1]);
    ASSERT_EQ(panel.rules.size(), 1u);
    EXPECT_TRUE(panel.rules[0].vertical);
    EXPECT_NEAR(panel.rules[0].value, 0.5, 1e-9);
    ASSERT_EQ(panel.notes.size(), 1u);
    EXPECT_EQ(panel.notes[0].text, "Final settlement 0.5 m ");
    EXPECT_EQ(AsaokaChart(*fit, plot::Language::Japanese, "").title, "浅岡法");

    // Settlement that speeds up has no final settlement to mark.
    std::vector<Reading> growing;
    // Settlement 1e-4 t² at t = 7 i, up to 0.49 at day 70. Its steps keep growing, so the fitted
    // slope b1 exceeds 1. A fit still comes back: what is missing is the final settlement, not the
    // fit.
    for (int i = 0; i <= 10; ++i) growing.push_back({7.0 * i, 1e-4 * 49 * i * i, i + 2});
    const std::optional<AsaokaFit> none = FitAsaoka(growing, 7);
    ASSERT_TRUE(none);
    const plot::Chart open = AsaokaChart(*none, plot::Language::Japanese, "");
    EXPECT_TRUE(open.panels[0].rules.empty());
    EXPECT_EQ(open.panels[0].series.size(), 3u);
}

TEST(ReadingsCharts, TheHyperbolicChartHasTheRatiosAndTheLine) {
    // At day 40 the settlement past s0 is 10 / (200 + 2 * 10) = 10 / 220, so the ratio plotted at
    // x = 10 is 220, on the line alpha + beta x.
    const double t0 = 30, s0 = 0.1, alpha = 200, beta = 2;
    std::vector<Reading> readings;
    for (double t = t0; t <= 400; t += 10)
        readings.push_back({t, s0 + (t - t0) / (alpha + beta * (t - t0)), 0});
    const std::optional<HyperbolicFit> fit = FitHyperbolic(readings);
    ASSERT_TRUE(fit);
    const plot::Chart chart = HyperbolicChart(*fit, readings, plot::Language::Japanese, "");
    EXPECT_EQ(chart.title, "双曲線法");
    const plot::Panel& panel = chart.panels[0];
    ASSERT_EQ(panel.series.size(), 2u);
    const plot::Series& points = panel.series[1];
    // At the first reading t - t0 and s - s0 are both 0 and their ratio is undefined, which leaves
    // 37 points for 38 readings.
    ASSERT_EQ(points.points.size(), readings.size() - 1);  // the first reading is the origin
    for (const plot::Point& p : points.points) EXPECT_NEAR(p.y, alpha + beta * p.x, 1e-8);
    const plot::Series& line = panel.series[0];
    EXPECT_NEAR(line.points.front().y, alpha, 1e-8);
    // x counts from t0, not from day 0: 400 - 30 = 370.
    EXPECT_EQ(line.points.back().x, 370);
    ASSERT_EQ(panel.notes.size(), 1u);
    EXPECT_EQ(panel.notes[0].text, "最終沈下量 s0 + 1/β = 0.6 m");
}

}  // namespace
}  // namespace bermwise::monitoring
