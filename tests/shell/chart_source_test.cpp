// tests/shell/chart_source_test.cpp - the charts of the shipped example calculated in memory:
// every time step from day 0 through the stored output steps, no file touched; a project that
// cannot be calculated drawn from its stored results with a note; the title block's fields.
#include "shell/chart_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bermwise_version.h"
#include "engine/control/calculation.h"
#include "engine/models/file_lines.h"
#include "plot/result_charts.h"
#include "project/project.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::shell {
namespace {

// The shipped example calculated and stored with its results (one output step per stage) in
// a folder of its own.
struct StoredExample {
    test::TempDir dir;
    test::RealPlatform real;
    std::string path = dir.File("site.kvp");
    project::ProjectData project;

    StoredExample() {
        EXPECT_TRUE(project::ReadProject(BERMWISE_EXAMPLES "/embankment.kvp", project, false));
        engine::RunCalculation(dir.File("site.csv"), project);
        project::WriteProject(path, project, engine::ModelFileLines);
    }
};

TEST(CalculateChartSource, TheExampleInMemoryGivesEveryStepAndTouchesNoFile) {
    StoredExample example;
    const project::ResultSection& stored = example.project.Results;
    ASSERT_EQ(stored.StepCount, 3) << "one output step per stage as shipped";
    const std::vector<std::string> listing = test::Listing(example.dir);
    const std::string projectBytes = test::ReadBytes(example.path);
    const std::string csvBytes = test::ReadBytes(example.dir.File("site.csv"));

    const ChartSource source = CalculateChartSource(example.project, example.path);
    ASSERT_TRUE(source.curves) << source.failure;
    EXPECT_EQ(source.failure, "");
    EXPECT_FALSE(source.date.empty());
    EXPECT_EQ(test::Listing(example.dir), listing);
    EXPECT_EQ(test::ReadBytes(example.path), projectBytes);
    EXPECT_EQ(test::ReadBytes(example.dir.File("site.csv")), csvBytes);
    EXPECT_EQ(example.project.Results, stored) << "the project's results stay as read";

    const plot::StepCurves& curves = *source.curves;
    EXPECT_GT(curves.Steps(), 100u);
    EXPECT_EQ(curves.layerCount, example.project.Layers.ModelCount);
    ASSERT_EQ(curves.layerNames.size(), static_cast<std::size_t>(curves.layerCount));
    EXPECT_EQ(curves.layerNames[0], example.project.Layers.Models(1).Label);
    // The curve runs through every stored output step (kept there as 32-bit floats).
    for (int k = 1; k <= stored.StepCount; ++k) {
        const double t = stored.Steps(k).Time;
        std::size_t i = 0;
        while (i < curves.Steps() && std::fabs(curves.time[i] - t) > 1e-6) ++i;
        ASSERT_LT(i, curves.Steps()) << "no step at day " << t;
        EXPECT_NEAR(curves.settlement[i], -stored.Steps(k).Displacement, 1e-6);
        EXPECT_NEAR(curves.surface[i], stored.Steps(k).Bank, 1e-5);
        EXPECT_NEAR(curves.fill[i], stored.Steps(k).BankHeight, 1e-5);
    }

    const plot::ChartOptions options =
        ChartOptionsFor(source, example.path, 3.0, plot::Language::Japanese);
    const plot::Chart chart =
        plot::BuildChart(plot::ChartKind::Settlement, example.project, options);
    const std::vector<plot::Point>& points = chart.panels[0].series[0].points;
    ASSERT_EQ(points.size(), curves.Steps() + 1);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[0].y, 0);
    EXPECT_EQ(chart.subtitle, "");
    ASSERT_TRUE(chart.titleBlock);
    EXPECT_EQ(chart.titleBlock->project, "site.kvp");
    EXPECT_EQ(chart.titleBlock->target, "目標標高 3 m");
    EXPECT_EQ(chart.titleBlock->date, source.date);
    EXPECT_EQ(chart.titleBlock->program, std::string("bermwise ") + BERMWISE_VERSION_TEXT);
}

TEST(CalculateChartSource, AProjectThatCannotBeCalculatedIsDrawnFromItsStoredSteps) {
    StoredExample example;
    project::ProjectData broken = example.project;
    // Its stress file gone since the results were stored.
    broken.Property.UseStressFile = project::kTrue;
    broken.Property.StressFile = example.dir.File("gone.str");
    const ChartSource source = CalculateChartSource(broken, example.path);
    EXPECT_FALSE(source.curves);
    EXPECT_NE(source.failure, "");
    EXPECT_EQ(source.date, "");
    for (const plot::Language language : {plot::Language::Japanese, plot::Language::English}) {
        const plot::ChartOptions options = ChartOptionsFor(source, example.path, {}, language);
        EXPECT_EQ(options.curves, nullptr);
        const plot::Chart chart = plot::BuildChart(plot::ChartKind::Surface, broken, options);
        EXPECT_NE(chart.subtitle, "");
        EXPECT_EQ(chart.panels[0].series[0].points.size(), 3u) << "the stored output steps";
    }
}

}  // namespace
}  // namespace bermwise::shell
