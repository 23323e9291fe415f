// tests/plot/progress_charts_test.cpp - the charts of every step of a calculation: the degree
// of consolidation draws the settlement over the final settlement it is given, on a Terzaghi
// layer along the series; the settlement of each layer adds up to that of the surface.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "design/design_figures.h"
#include "engine/control/calculation.h"
#include "plot/result_charts.h"
#include "project/project.h"
#include "tests/engine/project_builder.h"
#include "tests/engine/textbook_cases.h"
#include "tests/plot/step_curves_fixture.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"

namespace bermwise::plot {
namespace {

using fixtures::ThreeSteps;

// The layers' labels as a project holds them (layer 2 without one of its own in the curves).
project::ProjectData TwoLayers() {
    // The project has labels but no result steps, so whatever a chart draws from it must come from
    // the curves.
    project::ProjectData p;
    for (const char* label : {"top", "Ac2"}) {
        project::ModelRecord layer;
        layer.Label = label;
        p.Layers.Models.Append(layer);
    }
    p.Layers.ModelCount = 2;
    return p;
}

// Each point is settlement over final settlement in percent: 0.05, 0.2 and 0.4 m of 0.5 m give 10,
// 40 and 80. The linear chart puts a point at day 0 before the three steps, which makes four.
TEST(DegreeChart, DrawsTheSettlementOverTheFinalSettlement) {
    const StepCurves curves = ThreeSteps();
    ChartOptions options;
    options.curves = &curves;
    const struct {
        ChartKind kind;
        std::vector<Point> points;
    } cases[] = {
        {ChartKind::Consolidation, {{0, 0}, {1, 10}, {10, 40}, {100, 80}}},
        {ChartKind::ConsolidationLog, {{1, 10}, {10, 40}, {100, 80}}},  // no day 0 on a log axis
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ChartName(c.kind)));
        const Chart chart = BuildChart(c.kind, TwoLayers(), options);
        EXPECT_EQ(chart.x.log, c.kind == ChartKind::ConsolidationLog);
        const Panel& panel = chart.panels.at(0);
        EXPECT_TRUE(panel.y.reversed) << "U grows downwards, as the settlement does";
        ASSERT_EQ(panel.series.size(), 1u);
        EXPECT_EQ(panel.series[0].label, "U = s / s∞、s∞ = 0.5 m");
        // The loop below indexes both lists by the same counter, so their lengths must agree
        // first.
        ASSERT_EQ(panel.series[0].points.size(), c.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i) {
            EXPECT_EQ(panel.series[0].points[i].x, c.points[i].x);
            EXPECT_NEAR(panel.series[0].points[i].y, c.points[i].y, 1e-12);
        }
        ASSERT_EQ(panel.rules.size(), 2u);
        EXPECT_EQ(panel.rules[1].value, 90);
        EXPECT_EQ(panel.rules[1].label, "U = 90 %");
    }
}

TEST(ProgressCharts, NeedCurvesWithWhatEachDraws) {
    const project::ProjectData p = TwoLayers();
    // Starts from the full fixture and spoils one thing in it, so that each case fails for a
    // single reason.
    const auto without = [](auto change) {
        StepCurves curves = ThreeSteps();
        change(curves);
        return curves;
    };
    // The two kinds of chart depend on different parts of the curves. A missing or zero final
    // settlement leaves no divisor for the degree but does not touch the layers. Three steps of
    // two layers need six compressions; with the last one removed the layer chart is refused,
    // while the degree chart still draws.
    const struct {
        const char* what;
        StepCurves curves;
        bool degree;
        bool layers;
    } cases[] = {
        {"all", ThreeSteps(), true, true},
        {"no final", without([](StepCurves& c) { c.finalSettlement.reset(); }), false, true},
        {"final 0", without([](StepCurves& c) { c.finalSettlement = 0; }), false, true},
        {"no layers", without([](StepCurves& c) { c.layerCount = 0; }), true, false},
        {"a layer short", without([](StepCurves& c) { c.layerCompression.pop_back(); }), true,
         false},
        {"no steps", StepCurves{}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChartOptions options;
        options.curves = &c.curves;
        EXPECT_EQ(CanDraw(ChartKind::Consolidation, p, options), c.degree);
        EXPECT_EQ(CanDraw(ChartKind::ConsolidationLog, p, options), c.degree);
        EXPECT_EQ(CanDraw(ChartKind::LayerSettlement, p, options), c.layers);
        // A chart that cannot be drawn keeps its axes and draws no line.
        if (!c.degree) {
            EXPECT_TRUE(
                BuildChart(ChartKind::Consolidation, p, options).panels.at(0).series.empty());
        }
    }
    // NeedsCurves goes by the kind alone and must agree with the list here; a new chart of every
    // step has to be added to it.
    for (const ChartKind kind : kAllCharts) {
        EXPECT_EQ(NeedsCurves(kind), kind == ChartKind::Consolidation ||
                                         kind == ChartKind::ConsolidationLog ||
                                         kind == ChartKind::LayerSettlement);
    }
}

// The surface comes first and the layers follow in order. A layer's name is looked up in the
// curves and, if empty there, in the project: layer 1 is "Ac1" although the project says "top".
TEST(LayerChart, EachLayerNamedAndToldApartBesideTheSurface) {
    const StepCurves curves = ThreeSteps();
    ChartOptions options;
    options.curves = &curves;
    const Chart chart = BuildChart(ChartKind::LayerSettlement, TwoLayers(), options);
    const std::vector<Series>& series = chart.panels.at(0).series;
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[0].label, "地表面（各層の和）");
    EXPECT_EQ(series[1].label, "Ac1") << "the curves' name first";
    EXPECT_EQ(series[2].label, "Ac2") << "then the project's";
    // Compressions are stored step by step, layer after layer within a step, so layer 2 at the
    // third step is the sixth value, 0.1.
    EXPECT_EQ(series[2].points.back().y, 0.1);
    // Compared as a pair: it is enough that either the dash or the marker differs.
    EXPECT_NE(std::tie(series[1].dash, series[1].marker),
              std::tie(series[2].dash, series[2].marker));
}

// Every step of a calculation as the charts take it.
StepCurves CurvesOf(const engine::StepHistory& h) {
    // The history has no final settlement and no layer names, so these stay unset. The degree
    // chart needs the caller to fill in the first; for the second the layer chart falls back on
    // the project's labels.
    StepCurves curves;
    curves.time = h.Time;
    curves.settlement = h.Settlement;
    curves.surface = h.Surface;
    curves.fill = h.FillThickness;
    curves.layerCount = h.LayerCount;
    curves.layerCompression = h.LayerSettlement;
    return curves;
}

// The Terzaghi layer drained at both faces (drainage path 5 m: Tv 1 is 25 days), loaded in its
// first step and left to Tv 1.5, 400 steps to 1.0 of Tv; the final settlement is the design
// figures' (mv H q, 0.1 m).
TEST(DegreeChartOfACalculation, TheTerzaghiLayerFollowsTheSeries) {
    using namespace engine::testing;
    // Must be in place before the engine runs, as the calls below are given a path but no
    // platform.
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 10;
    AddLayer(p,
             Model1Layer(10, 40, static_cast<float>(kTerzaghiMv), static_cast<float>(kTerzaghiCv)));
    // A step is 25 / 400 = 0.0625 days, a power of two, so the casts to float below lose nothing
    // and the step times stay exact.
    const double step = 25.0 / 400;
    AddStage(p, static_cast<float>(step), 1, 0, {FillLoad(1, static_cast<float>(kTerzaghiLoad))});
    // The 599 steps of the waiting stage and the one loading step make 600, which is 37.5 days or
    // Tv 1.5.
    AddStage(p, static_cast<float>(step * 599), 599, 1);
    const design::DesignFigures figures = design::CalculateDesignFigures(p, "/w/u.csv", {});
    ASSERT_EQ(figures.EngineError, 0);
    // Every degree below is divided by this figure, so an error here would look like an error of
    // the curve.
    ASSERT_NEAR(figures.FinalSettlement, 0.1, 1e-4);

    engine::StepHistory history;
    engine::CalculationOptions run;
    run.WriteResultFile = false;
    // The engine writes its steps through this pointer, so the history has to outlive the
    // calculation.
    run.History = &history;
    ASSERT_EQ(engine::CalculateProject("/w/u.csv", p, run).EngineError, 0);
    StepCurves curves = CurvesOf(history);
    curves.finalSettlement = figures.FinalSettlement;
    ChartOptions options;
    options.curves = &curves;
    const Chart chart = BuildChart(ChartKind::Consolidation, p, options);
    const std::vector<Point>& u = chart.panels.at(0).series.at(0).points;
    // The extra point is day 0. It also moves the index: point k belongs to entry k - 1 of the
    // history.
    ASSERT_EQ(u.size(), history.Steps() + 1);
    // Tv 0.197 and 0.848 are the textbook values for 50 % and 90 % consolidation.
    for (const double tv : {0.05, 0.1, 0.197, 0.3, 0.5, 0.848, 1.0, 1.5}) {
        SCOPED_TRACE(tv);
        // Rounded to the nearest step, as 0.197 * 400 = 78.8 gives step 79. Cutting off could also
        // miss a step when a product such as 0.3 * 400 falls just short of its whole number.
        const auto k = static_cast<std::size_t>(std::lround(tv * 400));  // point k is step k
        EXPECT_NEAR(u[k].x, tv * 25, step / 2);
        // The series is evaluated at the point's own time instead of tv, so the rounding to a step
        // does not count against the tolerance of half a percent.
        EXPECT_NEAR(u[k].y / 100, TerzaghiDegree(u[k].x / 25), 0.005);
        EXPECT_DOUBLE_EQ(u[k].y, 100 * history.Settlement[k - 1] / figures.FinalSettlement);
    }
}

// The shipped example: four layers, a drained sand among them, a water head lowered.
TEST(LayerChartOfACalculation, TheLayersAddUpToTheSurface) {
    // The example is read from disk, which the fake platform of the test above does not offer.
    test::RealPlatform os;
    project::ProjectData p;
    ASSERT_TRUE(project::ReadProject(BERMWISE_EXAMPLES "/embankment.kvp", p, false));
    engine::StepHistory history;
    engine::CalculationOptions run;
    run.WriteResultFile = false;
    run.History = &history;
    // The path is needed for the call although no result file is written.
    ASSERT_EQ(engine::CalculateProject(::testing::TempDir() + "layers.csv", p, run).EngineError, 0);
    const StepCurves curves = CurvesOf(history);
    ChartOptions options;
    options.curves = &curves;
    const Chart chart = BuildChart(ChartKind::LayerSettlement, p, options);
    const std::vector<Series>& series = chart.panels.at(0).series;
    ASSERT_EQ(series.size(), 1u + 4u) << "the surface and four layers";
    for (std::size_t i = 0; i < series[0].points.size(); ++i) {
        double sum = 0;
        // Series 0 is the surface itself and is left out of the sum. The checked access throws if
        // a layer has fewer points than the surface.
        for (std::size_t b = 1; b < series.size(); ++b) sum += series[b].points.at(i).y;
        EXPECT_NEAR(sum, series[0].points[i].y, 1e-9) << "point " << i;
    }
    // Curves of zeros would add up as well; this shows that there is a settlement to share out.
    EXPECT_GT(series[0].points.back().y, 0.5) << "the example settles by more than half a metre";
}

}  // namespace
}  // namespace bermwise::plot
