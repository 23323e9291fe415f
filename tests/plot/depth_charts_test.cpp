// tests/plot/depth_charts_test.cpp - the charts against elevation: the initial effective stress
// of the column, the t = 0 isochrone, the isochrones told apart without colour, the layers drawn
// and named, the yield stress only where a model has one, and times outside the results; on
// small result sections and on one the engine calculated.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "engine/control/calculation.h"
#include "plot/result_charts.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"

namespace bermwise::plot {
namespace {

using engine::testing::AddLayer;
using engine::testing::AddStage;
using engine::testing::CcLayer;
using engine::testing::FillLoad;
using engine::testing::Layer;
using engine::testing::Model1Layer;
using engine::testing::NewProject;

// Two layers, 0 to -2 (unit weight 18) and -2 to -4 (20), water level -1, water 10 kN/m³, on a
// result mesh of four elements of 1 m; element 2 is a drainage element (model 0), the others
// model `model`. Two output steps (10 and 20 days); at step k element e holds head e * k m,
// effective stress 100 + 10 e + k and yield stress 150 + e.
project::ProjectData LayeredResults(int model = 3) {
    project::ProjectData p;
    p.Property.WaterUnitWeight = 10;
    p.Layers.WaterLevel = -1;
    p.Layers.BottomElevation = -4;
    AddLayer(p, Layer(model, 0, 2, 18));
    AddLayer(p, Layer(model, -2, 2, 20));
    p.Layers.Models(1).Label = "Ac";
    p.Layers.Models(2).Label = "";
    project::ResultSection& r = p.Results;
    r.Divisions.Count = 4;
    for (int i = 0; i <= 4; ++i) {
        r.Divisions.Depth.Append(static_cast<float>(-i));
        r.Divisions.ModelNo.Append(i == 1 ? 0 : model);
    }
    r.Items.Count = 8;
    for (const int k : {1, 2}) {
        project::ResultStep step;
        step.Time = 10.0f * static_cast<float>(k);
        for (int e = 1; e <= 4; ++e) {
            const auto f = static_cast<float>(e);
            const auto g = static_cast<float>(k);
            project::Table<float> row;
            for (const float v : {0.0f, 0.0f, 0.0f, f * g, 0.0f, 100 + 10 * f + g, 150 + f, 0.0f})
                row.Append(v);
            step.Values.Append(row);
        }
        r.Steps.Append(step);
    }
    r.StepCount = 2;
    return p;
}

TEST(InitialEffectiveStresses, OverburdenLessBuoyancyBelowTheWaterTable) {
    // Mid-points -0.5, -1.5, -2.5, -3.5 under 18 and 20 kN/m³, buoyancy of 10 below the table.
    const struct {
        float waterLevel;
        std::vector<double> stresses;
    } cases[] = {
        {-1, {9, 27 - 5, 36 + 10 - 15, 36 + 30 - 25}},
        {-10, {9, 27, 46, 66}},                   // table below the column: dry
        {2, {9 - 5, 27 - 15, 46 - 25, 66 - 35}},  // above the ground: at the ground top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.waterLevel);
        project::ProjectData p = LayeredResults();
        p.Layers.WaterLevel = c.waterLevel;
        const std::vector<double> s = InitialEffectiveStresses(p);
        ASSERT_EQ(s.size(), c.stresses.size());
        for (std::size_t i = 0; i < s.size(); ++i) EXPECT_NEAR(s[i], c.stresses[i], 1e-9) << i;
    }
    project::ProjectData bare = LayeredResults();
    bare.Layers.Models.Clear();
    bare.Layers.ModelCount = 0;
    EXPECT_TRUE(InitialEffectiveStresses(bare).empty());
}

TEST(InitialExcessPressures, TheFirstStepsLoadExceptWhereTheWaterDrains) {
    const project::ProjectData p = LayeredResults();
    const std::vector<double> sv0 = InitialEffectiveStresses(p);
    const std::vector<double> u0 = InitialExcessPressures(p);
    ASSERT_EQ(u0.size(), 4u);
    for (int e = 1; e <= 4; ++e) {
        SCOPED_TRACE(e);
        // sigma' + u at the first step (head e m, 10 kN/m³) less sigma'v0; none in model 0.
        const double loaded = 100 + 10 * e + 1 + 10.0 * e;
        EXPECT_NEAR(u0[static_cast<std::size_t>(e - 1)], e == 2 ? 0 : loaded - sv0[e - 1], 1e-4);
    }
}

const Series* Labelled(const Panel& panel, const std::string& start) {
    for (const Series& s : panel.series) {
        if (s.label.rfind(start, 0) == 0) return &s;
    }
    return nullptr;
}

TEST(IsochroneChart, TheZeroLineAndTheStepsAsTheTimesAsk) {
    const project::ProjectData p = LayeredResults();
    const struct {
        std::vector<double> times;
        std::vector<std::string> labels;
    } cases[] = {
        {{}, {"t = 0（10 日の荷重）", "t = 10 日", "t = 20 日"}},
        {{0}, {"t = 0（10 日の荷重）"}},
        {{20, 0}, {"t = 0（10 日の荷重）", "t = 20 日"}},
        {{12}, {"t = 10 日"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels.size());
        ChartOptions options;
        options.isochroneTimes = c.times;
        const Chart chart = BuildChart(ChartKind::Isochrones, p, options);
        std::vector<std::string> labels;
        for (const Series& s : chart.panels.at(0).series) labels.push_back(s.label);
        EXPECT_EQ(labels, c.labels);
    }
    const Chart chart = BuildChart(ChartKind::Isochrones, p, ChartOptions{});
    const Series* zero = Labelled(chart.panels[0], "t = 0");
    ASSERT_NE(zero, nullptr);
    const std::vector<double> u0 = InitialExcessPressures(p);
    ASSERT_EQ(zero->points.size(), u0.size());
    for (std::size_t i = 0; i < u0.size(); ++i) EXPECT_EQ(zero->points[i].x, u0[i]);
    const Series* last = Labelled(chart.panels[0], "t = 20");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->points[3].x, 4 * 2 * 10.0, 1e-4) << "head 8 m at element 4";
}

TEST(IsochroneChart, EightLinesToldApartByDashAndMarker) {
    std::vector<double> times;
    for (int k = 1; k <= 40; ++k) times.push_back(k);
    project::ProjectData p = LayeredResults();
    project::ResultSection& r = p.Results;
    for (int k = 3; k <= 40; ++k) {
        project::ResultStep step = r.Steps(2);
        step.Time = static_cast<float>(k);
        r.Steps.Append(step);
    }
    r.Steps(1).Time = 1;
    r.Steps(2).Time = 2;
    r.StepCount = 40;
    const Chart chart = BuildChart(ChartKind::Isochrones, p, ChartOptions{});
    const std::vector<Series>& series = chart.panels.at(0).series;
    ASSERT_EQ(series.size(), 1u + kMostIsochrones) << "t = 0 and eight steps";
    std::set<std::tuple<std::vector<double>, int, bool>> looks;
    for (const Series& s : series) {
        looks.insert({s.dash, s.marker ? static_cast<int>(*s.marker) : -1, s.hollowMarkers});
    }
    EXPECT_EQ(looks.size(), series.size()) << "two lines look alike without colour";
}

TEST(DepthCharts, TheLayersDrawnAndNamedInsideThemselves) {
    // The isochrones name a layer above its bottom line, the stresses below its top line.
    const project::ProjectData p = LayeredResults();
    const struct {
        ChartKind kind;
        bool below;
        std::vector<std::string> labels;  // at 0, -2 and -4
    } cases[] = {
        {ChartKind::Isochrones, false, {"", "Ac", "層 2"}},
        {ChartKind::Stress, true, {"Ac", "層 2", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(ChartName(c.kind)));
        const Chart chart = BuildChart(c.kind, p, ChartOptions{});
        const std::vector<Rule>& rules = chart.panels.at(0).rules;
        ASSERT_EQ(rules.size(), 3u);
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(rules[i].value, -2.0 * static_cast<double>(i));
            EXPECT_EQ(rules[i].label, c.labels[i]);
            EXPECT_EQ(rules[i].labelBelow, c.below);
            EXPECT_FALSE(rules[i].vertical);
        }
    }
}

TEST(StressChart, InitialLoadedEffectiveAndTheYieldStressOnlyWhereAModelHasOne) {
    const struct {
        int model;
        std::size_t yieldRuns;  // element 2 (model 0) splits the Cc elements in two runs
    } cases[] = {{3, 2}, {4, 2}, {1, 0}, {2, 0}, {5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const project::ProjectData p = LayeredResults(c.model);
        const Chart chart = BuildChart(ChartKind::Stress, p, ChartOptions{});
        const Panel& panel = chart.panels.at(0);
        ASSERT_EQ(panel.series.size(), 3 + c.yieldRuns);
        const Series* initial = Labelled(panel, "初期有効応力");
        const Series* loaded = Labelled(panel, "σ'v0 + Δσ（20 日の荷重）");
        const Series* effective = Labelled(panel, "有効応力 σ'");
        ASSERT_TRUE(initial && loaded && effective);
        const std::vector<double> sv0 = InitialEffectiveStresses(p);
        for (int e = 1; e <= 4; ++e) {
            const auto i = static_cast<std::size_t>(e - 1);
            EXPECT_EQ(initial->points[i].x, sv0[i]);
            EXPECT_NEAR(effective->points[i].x, 100 + 10 * e + 2, 1e-4);
            EXPECT_NEAR(loaded->points[i].x, 100 + 10 * e + 2 + 10 * 2 * e, 1e-4);
        }
        std::vector<double> yieldAt;
        int labelled = 0;
        for (std::size_t i = 3; i < panel.series.size(); ++i) {
            labelled += panel.series[i].label.empty() ? 0 : 1;
            for (const Point& pt : panel.series[i].points) yieldAt.push_back(pt.y);
        }
        if (c.yieldRuns > 0) {
            EXPECT_EQ(labelled, 1) << "one legend row for the yield stress";
            EXPECT_EQ(yieldAt, (std::vector<double>{-0.5, -2.5, -3.5}));
        }
    }
}

TEST(TimeOutsideResults, BelowZeroOrAfterTheLastStep) {
    const project::ProjectData p = LayeredResults();
    EXPECT_EQ(LastResultTime(p.Results), 20);
    const struct {
        std::vector<double> times;
        std::optional<double> outside;
    } cases[] = {
        {{}, std::nullopt},
        {{0, 10, 20}, std::nullopt},
        {{20.00001}, std::nullopt},  // the stored day rounded to a 32-bit float
        {{5, -1}, -1},
        {{5000}, 5000},
        {{20.1, 30}, 20.1},
        {{std::nan("")}, std::nan("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.times.size());
        const std::optional<double> got = TimeOutsideResults(p.Results, c.times);
        ASSERT_EQ(got.has_value(), c.outside.has_value());
        if (got && !std::isnan(*c.outside)) {
            EXPECT_EQ(*got, *c.outside);
        }
    }
}

// The engine's own initial stresses: a Cc clay over a sand and a constant-mv clay, the water
// table 1 m down, a fill of 40 kN/m² placed in the first step. The t = 0 line must be that load
// in every consolidating element (so the column's initial stress agrees with the engine's) and
// 0 in the sand; the yield stress is drawn in the Cc clay only.
TEST(DepthChartsOfACalculation, TheZeroLineIsTheFirstLoad) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = -1;
    p.Layers.BottomElevation = -11;
    AddLayer(p, CcLayer(3, 0, 5, 1.5f, 0.6f, 0.06f, 1.2f, 0.05f, 16));
    project::ModelRecord sand = Layer(0, -5, 1, 19);
    sand.Mv = 1e-4f;
    AddLayer(p, sand);
    AddLayer(p, Model1Layer(-7, 4, 5e-4f, 0.02f, 17));
    AddStage(p, 1, 1, 1, {FillLoad(2, 20)});
    AddStage(p, 100, 10, 1);
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    ASSERT_EQ(engine::CalculateProject("/w/depth.csv", p, options).EngineError, 0);

    const std::vector<double> u0 = InitialExcessPressures(p);
    ASSERT_EQ(static_cast<int>(u0.size()), p.Results.Divisions.Count);
    int consolidating = 0;
    for (int e = 1; e <= p.Results.Divisions.Count; ++e) {
        SCOPED_TRACE(e);
        const bool drains = p.Results.Divisions.ModelNo(e) == 0;
        consolidating += drains ? 0 : 1;
        EXPECT_NEAR(u0[static_cast<std::size_t>(e - 1)], drains ? 0 : 40, 0.01);
    }
    EXPECT_EQ(consolidating, 9) << "five Cc and four constant-mv elements";

    const Chart stress = BuildChart(ChartKind::Stress, p, ChartOptions{});
    for (const Series& s : stress.panels.at(0).series) {
        if (s.label.rfind("有効応力", 0) == 0 || s.label.rfind("初期", 0) == 0 ||
            s.label.rfind("σ'v0", 0) == 0) {
            continue;
        }
        for (const Point& pt : s.points) EXPECT_TRUE(pt.y < 0 && pt.y > -5) << pt.y;
    }
}

}  // namespace
}  // namespace bermwise::plot
