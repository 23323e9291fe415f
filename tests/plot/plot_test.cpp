// tests/plot/plot_test.cpp - the SVG writer's escaping and numbers, the axis ticks, the choice
// of isochrone steps, the stage bands, the charts of a small result section (one of them against
// its golden text) and the chart file written through the platform.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plot/axis_scale.h"
#include "plot/chart.h"
#include "plot/result_charts.h"
#include "plot/svg_writer.h"
#include "tests/plot/step_curves_fixture.h"
#include "tests/support/fakes.h"

namespace bermwise::plot {
namespace {

TEST(EscapeXml, EntitiesControlsAndMalformedBytes) {
    const struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"a < b & c > \"d\" 'e'", "a &lt; b &amp; c &gt; &quot;d&quot; &apos;e&apos;"},
        {"盛土 1.5m", "盛土 1.5m"},
        {"tab\tok", "tab\tok"},
        {"bell\x07", "bell\xEF\xBF\xBD"},
        {"lone \xFF byte", "lone \xEF\xBF\xBD byte"},
        {"cut \xE7\x9B", "cut \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong \xC0\xAF", "overlong \xEF\xBF\xBD\xEF\xBF\xBD"},
        {"surrogate \xED\xA0\x80", "surrogate \xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"private \xEE\x80\x81", "private \xEE\x80\x81"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EscapeXml(c.text), c.escaped);
    }
}

// The sign goes by the rounded value: -0.001 rounds to zero and prints without a minus. Trailing
// zeros go too, so 199.999 becomes "200" and 12.5 keeps one decimal.
TEST(SvgNumber, TwoDecimalsAtMostAndNoNegativeZero) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{12.5, "12.5"},   {-3, "-3"},       {1.0 / 3, "0.33"}, {-0.001, "0"},
                 {199.999, "200"}, {1e6, "1000000"}, {0.005, "0.01"}};
    for (const auto& c : cases) EXPECT_EQ(SvgNumber(c.value), c.text) << c.value;
    // NaN is no number in SVG; writing it as "0" keeps the attribute that holds it readable.
    EXPECT_EQ(SvgNumber(std::numeric_limits<double>::quiet_NaN()), "0");
}

TEST(LinearScale, NiceStepsEndsAndDecimals) {
    const struct {
        double lo, hi;
        double min, max, step;
        int decimals;
    } cases[] = {
        {0, 455, 0, 500, 100, 0},
        {0.0, 0.98, 0, 1, 0.2, 1},
        {1.42, 2.99, 1, 3, 0.5, 1},
        {0, 1.2, 0, 1.25, 0.25, 2},  // 2.5 times a power of ten needs a decimal more
        {-22, 0, -25, 0, 5, 0},
        {-19.6, 72.5, -20, 80, 20, 0},
        {3, 3, 2.6, 3.4, 0.2, 1},  // an empty range is widened by a tenth
        {0, 0, -1, 1, 0.5, 1},     // ... or by a unit around 0
        {5, 1, 1, 5, 1, 0},        // taken the other way round
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
        const AxisScale s = LinearScale(c.lo, c.hi);
        EXPECT_NEAR(s.min, c.min, 1e-12);
        EXPECT_NEAR(s.max, c.max, 1e-12);
        // The step is measured between the first two ticks, so a shorter list has to stop the test
        // before they are read.
        ASSERT_GE(s.ticks.size(), 2u);
        EXPECT_NEAR(s.ticks[1] - s.ticks[0], c.step, 1e-12);
        EXPECT_NEAR(s.ticks.back(), s.max, 1e-9);
        EXPECT_EQ(s.decimals, c.decimals);
        // The scale must cover its data. The ends are sorted here because the last case passes
        // them as 5 and 1.
        EXPECT_LE(s.min, std::min(c.lo, c.hi));
        EXPECT_GE(s.max, std::max(c.lo, c.hi));
    }
    // The decimals belong to the scale, not to the value: 0 to 1.2 steps by 0.25, so 0.5 is
    // written with two like its neighbours.
    EXPECT_EQ(TickLabel(LinearScale(0, 1.2), 0.5), "0.50");
    // A tick at negative zero has to read like a plain zero.
    EXPECT_EQ(TickLabel(LinearScale(-1, 1), -0.0), "0.0");
}

// The ends go out to whole powers of ten: 1 to 455 takes the decades up to 1000, hence the four
// ticks 1, 10, 100 and 1000. Labels are plain digits at 0.001 and 1000 but turn to the exponent
// form at 1e8.
TEST(LogScale, DecadesAroundTheDataAndTheirLabels) {
    const AxisScale s = LogScale(1, 455);
    EXPECT_EQ(s.min, 1);
    EXPECT_EQ(s.max, 1000);
    ASSERT_EQ(s.ticks.size(), 4u);
    EXPECT_EQ(TickLabel(s, s.ticks[3]), "1000");
    const AxisScale small = LogScale(0.002, 0.05);
    EXPECT_NEAR(small.min, 0.001, 1e-15);
    EXPECT_NEAR(small.max, 0.1, 1e-15);
    EXPECT_EQ(TickLabel(small, small.ticks[0]), "0.001");
    EXPECT_EQ(TickLabel(LogScale(1e7, 1e8), 1e8), "1e8");
    // Both ends fall on the same power of ten, which would leave an axis of no width; the upper
    // end moves up to 100.
    const AxisScale one = LogScale(10, 10);  // one decade at least
    EXPECT_EQ(one.min, 10);
    EXPECT_EQ(one.max, 100);
    // Positions are shares of the logarithm: on 1 to 1000 the value 10 lies one decade of three
    // along.
    EXPECT_NEAR(AxisFraction(s, 10), 1.0 / 3, 1e-12);
    const AxisScale bad = LogScale(-1, 50);  // no positive lower bound: the decade around hi
    EXPECT_EQ(bad.min, 10);
    EXPECT_EQ(bad.max, 100);
}

// The four digits limit the decimals and never the whole part: 190.41 loses its last decimal,
// while 12345.6 keeps all five whole digits and is rounded to 12346.
TEST(ShortNumber, FourSignificantDigitsWithoutExponent) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{30, "30"},     {1.23449, "1.234"}, {455.5, "455.5"}, {12345.6, "12346"},
                 {0.01, "0.01"}, {0, "0"},           {-2.5, "-2.5"},   {190.41, "190.4"}};
    for (const auto& c : cases) EXPECT_EQ(ShortNumber(c.value), c.text) << c.value;
}

// A result section of `steps` output steps at the given times on a mesh of two elements
// (boundaries 0, -1, -2), with eight values per element (head 1 and 2 m, stress 10 and 20,
// yield 15 and 25 at every step).
project::ProjectData ResultProject(const std::vector<double>& times) {
    // Step k, counted from 1, settles by 0.1 k and leaves the surface at 3 - 0.1 k, so the second
    // step has 0.2 m and 2.8 m. With no times the mesh is still there but has no steps, which the
    // tests use as a project without results.
    project::ProjectData p;
    p.Property.WaterUnitWeight = 10.0f;
    project::ResultSection& r = p.Results;
    r.Divisions.Count = 2;
    // Two elements have three boundaries, and depth and model number are stored for each boundary,
    // so both tables get three entries.
    for (const float z : {0.0f, -1.0f, -2.0f}) {
        r.Divisions.Depth.Append(z);
        r.Divisions.ModelNo.Append(1);
    }
    r.Items.Count = 8;
    for (int i = 1; i <= 8; ++i) {
        r.Items.Name.Append("item");
        r.Items.Code.Append(1);
    }
    for (std::size_t k = 0; k < times.size(); ++k) {
        project::ResultStep step;
        step.Time = static_cast<float>(times[k]);
        // Displacement is negative downwards; the charts turn it into a positive settlement.
        step.Displacement = -0.1f * static_cast<float>(k + 1);
        step.Bank = 3.0f - 0.1f * static_cast<float>(k + 1);
        step.BankHeight = 1.5f;
        for (int e = 1; e <= 2; ++e) {
            const auto f = static_cast<float>(e);
            project::Table<float> row;
            // The fourth value is the head, the sixth the stress and the seventh the yield stress.
            // Element 2 therefore gets 2, 20 and 25, the figures the chart tests count on.
            for (const float v : {0.0f, 0.0f, 0.0f, f, 0.0f, 10 * f, 10 * f + 5, 0.0f})
                row.Append(v);
            step.Values.Append(row);
        }
        r.Steps.Append(step);
    }
    r.StepCount = r.Steps.Count();
    return p;
}

TEST(IsochroneSteps, EvenlyInLogTimeOrAtTheGivenTimes) {
    std::vector<double> times;
    for (int k = 1; k <= 200; ++k) times.push_back(k * 2.5);  // 2.5 to 500 days
    const project::ProjectData p = ResultProject(times);
    // An empty list of times asks for the automatic choice, which gives eight steps here, the
    // first and the last among them.
    const std::vector<int> steps = IsochroneSteps(p.Results, {});
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps.front(), 1);
    EXPECT_EQ(steps.back(), 200);
    // The second time wanted is 2.5 * 200^(1/7) = 5.33 days: step 2 (5.0 days) is nearest in
    // log time; the fifth, 2.5 * 200^(4/7) = 51.7 days, takes step 21 (52.5 days).
    EXPECT_EQ(steps[1], 2);
    EXPECT_EQ(steps[4], 21);
    // Strictly rising numbers also mean that no step is taken twice.
    for (std::size_t i = 1; i < steps.size(); ++i) EXPECT_GT(steps[i], steps[i - 1]);

    // Each time takes its nearest step: 10, 11 and 10.1 all fall on step 4 (10 days), 499 on step
    // 200 (500 days). The result holds each step once and in rising order, whatever the order of
    // the times.
    const double given[] = {10, 11, 499, 10.1};
    EXPECT_EQ(IsochroneSteps(p.Results, given), (std::vector<int>{4, 200}));

    // With fewer than eight usable steps all of them are taken.
    const project::ProjectData few = ResultProject({0, 1, 2, 3});
    EXPECT_EQ(IsochroneSteps(few.Results, {}), (std::vector<int>{2, 3, 4})) << "time 0 has no log";
    EXPECT_TRUE(IsochroneSteps(ResultProject({}).Results, {}).empty());
}

// Each band starts where the one before ended: 30, 60 and 365 days give 0 to 30, 30 to 90 and 90
// to 455. The stage of 0 days yields no band, so four stages leave three, and a stage without a
// label gets its number in the chosen language.
TEST(StageBands, CumulativeDaysAndLabels) {
    project::ProjectData p;
    const struct {
        const char* label;
        float days;
    } stages[] = {{"一次盛土", 30}, {"", 60}, {"zero", 0}, {"放置", 365}};
    for (const auto& s : stages) {
        project::StageRecord stage;
        stage.Label = s.label;
        stage.Days = s.days;
        p.Process.Stages.Append(stage);
    }
    p.Process.StageCount = 4;
    const std::vector<Band> ja = StageBands(p, Language::Japanese);
    ASSERT_EQ(ja.size(), 3u);
    EXPECT_EQ(ja[0].label, "一次盛土");
    EXPECT_EQ(ja[1].label, "ステージ 2");
    EXPECT_EQ(ja[1].from, 30);
    EXPECT_EQ(ja[1].to, 90);
    EXPECT_EQ(ja[2].from, 90);
    EXPECT_EQ(ja[2].to, 455);
    EXPECT_EQ(StageBands(p, Language::English)[1].label, "Stage 2");
}

TEST(CanDraw, TimeChartsNeedStepsDepthChartsNeedElementValues) {
    const project::ProjectData none = ResultProject({});
    project::ProjectData surfaceOnly = ResultProject({1, 2});
    // Clearing the element values keeps time, displacement and surface, so the depth charts alone
    // lose their data.
    for (project::ResultStep& step : surfaceOnly.Results.Steps) step.Values.Clear();
    const project::ProjectData full = ResultProject({1, 2});
    const StepCurves curves = fixtures::ThreeSteps();
    ChartOptions withCurves;
    withCurves.curves = &curves;
    for (const ChartKind kind : kAllCharts) {
        SCOPED_TRACE(std::string(ChartName(kind)));
        const bool depth = kind == ChartKind::Isochrones || kind == ChartKind::Stress;
        const bool everyStep = NeedsCurves(kind);
        EXPECT_FALSE(CanDraw(kind, none));
        EXPECT_EQ(CanDraw(kind, surfaceOnly), !depth && !everyStep);
        EXPECT_EQ(CanDraw(kind, full), !everyStep) << "the charts of every step need curves";
        EXPECT_TRUE(CanDraw(kind, full, withCurves));
        // Name and kind must lead back to each other for every chart.
        EXPECT_EQ(ChartNamed(ChartName(kind)), kind);
    }
    // An unknown name gives an empty result; the capitalised form does not count as a name, nor
    // does "all".
    EXPECT_FALSE(ChartNamed("Settlement"));
    EXPECT_FALSE(ChartNamed("all"));
}

// The project has two steps, so index 1 is the final state. The stored numbers are floats, hence
// the tolerance of 1e-6 where a decimal fraction is compared, while 20, -1.5 and 2.75 are exact in
// binary and compared as they are.
TEST(BuildChart, SeriesCarryTheResultValues) {
    project::ProjectData p = ResultProject({10, 20});
    ChartOptions options;
    options.target = 2.75;
    const Chart settlement = BuildChart(ChartKind::Settlement, p, options);
    ASSERT_EQ(settlement.panels.size(), 1u);
    EXPECT_TRUE(settlement.panels[0].y.reversed) << "settlement grows downwards";
    ASSERT_EQ(settlement.panels[0].series[0].points.size(), 2u);
    EXPECT_NEAR(settlement.panels[0].series[0].points[1].y, 0.2, 1e-6);
    EXPECT_TRUE(BuildChart(ChartKind::SettlementLog, p, options).x.log);

    const Chart surface = BuildChart(ChartKind::Surface, p, options);
    ASSERT_EQ(surface.panels.size(), 2u);
    ASSERT_EQ(surface.panels[0].series.size(), 3u) << "surface, target and final surface";
    EXPECT_EQ(surface.panels[0].series[1].points[0].y, 2.75);
    EXPECT_EQ(surface.panels[0].series[1].label, "目標標高 2.75 m");
    EXPECT_NEAR(surface.panels[1].series[0].points[0].y, 1.5, 1e-6);

    const Chart iso = BuildChart(ChartKind::Isochrones, p, options);
    ASSERT_EQ(iso.panels[0].series.size(), 2u);
    // Head 2 m times the unit weight of water 10: 20 kN/m², at the mid elevation -1.5 m.
    EXPECT_EQ(iso.panels[0].series[0].points[1].x, 20);
    EXPECT_EQ(iso.panels[0].series[0].points[1].y, -1.5);
    EXPECT_EQ(iso.panels[0].series[1].label, "t = 20 日");

    options.language = Language::English;
    // The project is changed in place, so the charts above have to be built first. The model
    // number is set at all three boundaries.
    for (int e = 1; e <= 3; ++e) p.Results.Divisions.ModelNo(e) = 3;  // a Cc layer: pc drawn
    const Chart stress = BuildChart(ChartKind::Stress, p, options);
    EXPECT_EQ(stress.title, "Effective stress and consolidation yield stress (t = 20 days)");
    // Without layers no initial stress: sigma'v0 + delta sigma, sigma' and the yield stress.
    ASSERT_EQ(stress.panels[0].series.size(), 3u);
    EXPECT_EQ(stress.panels[0].series[0].points[1].x, 20 + 20) << "sigma' + u at element 2";
    EXPECT_EQ(stress.panels[0].series[1].points[0].x, 10);
    EXPECT_EQ(stress.panels[0].series[2].points[1].x, 25);
}

std::string ReadWhole(const std::string& path) {
    // Binary mode keeps line ends as stored, so the comparison is byte for byte. A file that
    // cannot be opened gives an empty string, and the golden test then fails on the difference.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RenderChart, MatchesTheGoldenPictureOfASmallChart) {
    // Two steps, one stage with a label that needs escaping.
    project::ProjectData p = ResultProject({10, 20});
    project::StageRecord stage;
    stage.Label = "盛土 <1> & \"2\"";
    // The stage lasts to the last output step at 20 days, so its band spans the whole calculation.
    stage.Days = 20;
    p.Process.Stages.Append(stage);
    p.Process.StageCount = 1;
    const std::string svg = ChartSvg(ChartKind::Settlement, p, ChartOptions{});
    const std::string golden = ReadWhole(BERMWISE_TEST_DATA "/plot/small_settlement.svg");
    if (svg != golden) {
        // The picture as drawn now, to compare by eye (rsvg-convert) and take over when right.
        std::ofstream(::testing::TempDir() + "small_settlement.svg", std::ios::binary) << svg;
    }
    EXPECT_EQ(svg, golden) << "written to " << ::testing::TempDir() << "small_settlement.svg";
}

TEST(RenderChart, EveryChartIsOneDocumentWithItsTexts) {
    const project::ProjectData p = ResultProject({1, 10, 100});
    const StepCurves curves = fixtures::ThreeSteps();
    ChartOptions options;
    options.curves = &curves;
    for (const ChartKind kind : kAllCharts) {
        SCOPED_TRACE(std::string(ChartName(kind)));
        const std::string svg = ChartSvg(kind, p, options);
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test of the prefix.
        EXPECT_EQ(svg.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg ", 0), 0u);
        // The closing tag has six characters and one more follows it. As the search finds the
        // first closing tag, a second document in the text would fail here.
        EXPECT_EQ(svg.find("</svg>"), svg.size() - 7);
        EXPECT_NE(svg.find("<polyline"), std::string::npos) << "a line of data";
    }
    const std::string log = ChartSvg(ChartKind::SettlementLog, p, ChartOptions{});
    EXPECT_NE(log.find(">100</text>"), std::string::npos) << "a decade label";
    EXPECT_NE(log.find("（対数時間）"), std::string::npos);
}

// WriteChartFile is handed no platform, so the fake must exist before the first call. When the
// rename is refused the call reports false and the earlier text must still be there in full.
TEST(WriteChartFile, ReplacesTheFileWholeOrLeavesIt) {
    test::FakePlatform os;
    EXPECT_TRUE(WriteChartFile("/w/a.svg", "<svg/>\n"));
    EXPECT_EQ(os.text.Utf8("/w/a.svg"), "<svg/>\n");
    os.text.Fail(test::WriteFault::RenameRefused, "/w/a.svg");
    EXPECT_FALSE(WriteChartFile("/w/a.svg", "<other/>\n"));
    EXPECT_EQ(os.text.Utf8("/w/a.svg"), "<svg/>\n");
}

}  // namespace
}  // namespace bermwise::plot
