// tests/shell/goal_seek_test.cpp - one calculation with its test and correction, and the result
// list, over a scripted calculation.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "shell/entry_run.h"
#include "shell/result_list.h"
#include "tests/shell/scripted_calculation.h"
#include "text/flag.h"

namespace bermwise::shell {
namespace {

using bermwise::test::Load;
using bermwise::test::Outcome;
using bermwise::test::ProjectWithStages;
using bermwise::test::ScriptedCalculation;

struct IterationCase {
    const char* name;
    Load fill;  // the load under test, in stage 2 after a fill of 1.0 over ground 10.0
    float target;
    float allowed;
    Outcome outcome;
    bool more;  // the continue flag RunIteration returns
    int kind;
    float height;
};

void PrintTo(const IterationCase& c, std::ostream* os) { *os << c.name; }

class RunIterationTest : public ::testing::TestWithParam<IterationCase> {};

TEST_P(RunIterationTest, CorrectsTheFillByTheFullDifference) {
    const IterationCase& c = GetParam();
    // Ground under stage 2: layer top 10.0 plus the fill of 1.0 in stage 1.
    project::ProjectData project = ProjectWithStages(10, {{{0, false, 1}}, {c.fill}});
    ScriptedCalculation calculation{c.outcome};

    const bool more =
        RunIteration({2, 1}, c.target, c.allowed, "/w/site.csv", project, calculation);

    EXPECT_EQ(more, c.more);
    ASSERT_EQ(calculation.runs.size(), 1U);
    EXPECT_EQ(calculation.runs[0].csvPath, "/w/site.csv");
    const auto& load = project.Process.Stages(2).Loads(1);
    EXPECT_EQ(load.Kind, c.kind);
    // Within 4 ulps: the expected heights are decimal, the correction a 32-bit float.
    EXPECT_FLOAT_EQ(load.Height, c.height);
    EXPECT_EQ(load.ByElevation, c.fill.byElevation ? text::kTrue : text::kFalse);
    // The earlier stage is not touched.
    EXPECT_EQ(project.Process.Stages(1).Loads(1).Height, 1.0F);
}

// Test names from the case names: letters and digits kept, everything else "_".
std::string CaseName(const ::testing::TestParamInfo<IterationCase>& param) {
    std::string name = param.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
}

constexpr Load Fill(float h) { return {0, false, h}; }
constexpr Load Removal(float h) { return {1, false, h}; }
constexpr Load FillAt(float level) { return {0, true, level}; }

INSTANTIATE_TEST_SUITE_P(
    GoalSeek, RunIterationTest,
    ::testing::Values(
        IterationCase{"fill corrected down", Fill(2), 20, 0.1F, {0, 20.5}, true, 0, 1.5F},
        IterationCase{
            "fill through zero into a removal", Fill(2), 20, 0.1F, {0, 22.5}, true, 1, 0.5F},
        IterationCase{
            "removal back into a fill", Removal(0.4F), 20, 0.1F, {0, 19.4}, true, 0, 0.2F},
        IterationCase{
            "removal corrected into a fill", Removal(0.3F), 20, 0.1F, {0, 19.6}, true, 0, 0.1F},
        IterationCase{"removal made deeper", Removal(0.3F), 20, 0.1F, {0, 20.2}, true, 1, 0.5F},
        IterationCase{"elevation fill raised", FillAt(12), 12, 0.1F, {0, 11.7}, true, 0, 12.3F},
        // Lowered below the ground of 11.0 it digs; an elevation keeps its value.
        IterationCase{"elevation fill lowered below the ground",
                      FillAt(11.2F),
                      12,
                      0.1F,
                      {0, 12.5},
                      true,
                      1,
                      10.7F},
        IterationCase{"within the allowed error", Fill(2), 20, 0.1F, {0, 20.05}, false, 0, 2},
        IterationCase{"below the target within the allowed error",
                      Fill(2),
                      20,
                      0.1F,
                      {0, 19.95},
                      false,
                      0,
                      2},
        // 0.100000004 is above 0.1f in 64 bits but rounds to it in 32: converged.
        IterationCase{"equal to the allowed error after rounding",
                      Fill(2),
                      20,
                      0.1F,
                      {0, 20.100000004},
                      false,
                      0,
                      2},
        IterationCase{"just beyond the allowed error",
                      Fill(2),
                      20,
                      0.1F,
                      {0, 20.10000002},
                      true,
                      0,
                      1.89999998F},
        IterationCase{"allowed 0: exact match", Fill(2), 20, 0, {0, 20.0}, false, 0, 2},
        IterationCase{"allowed 0: a micrometre is not a match",
                      Fill(2),
                      20,
                      0,
                      {0, 20.000001},
                      true,
                      0,
                      1.999999F},
        // 1e-50 is 0 as a 32-bit float: an exact match after rounding.
        IterationCase{
            "allowed 0: a difference that rounds to zero", Fill(2), 0, 0, {0, 1e-50}, false, 0, 2},
        // Stored positive, a converged removal must not come back as a fill of that height.
        IterationCase{"converged removal stays a removal",
                      Removal(0.3F),
                      20,
                      0.1F,
                      {0, 20.05},
                      false,
                      1,
                      0.3F},
        // Converged, but below the ground of 11.0: its kind is fixed all the same.
        IterationCase{"converged elevation load gets its kind",
                      FillAt(10.5F),
                      20,
                      0.1F,
                      {0, 20.0},
                      false,
                      1,
                      10.5F},
        // A failed calculation is neither tested nor corrected nor normalised.
        IterationCase{"calculation error", Fill(-0.4F), 20, 0.1F, {2001, 25.0}, true, 0, -0.4F}),
    CaseName);

project::ProjectData ProjectWithResults(float height, bool byElevation, int steps) {
    project::ProjectData project =
        ProjectWithStages(10, {{{0, false, 1}}, {{0, byElevation, height}}});
    auto& results = project.Results;
    for (int s = 1; s <= steps; ++s) {
        project::ResultStep step;
        step.Values.Resize(2);
        step.Values(1).Append(-0.1F * static_cast<float>(s));  // settlement of the surface row
        step.Values(1).Append(99.0F);
        results.Steps.Append(step);
    }
    results.StepCount = results.Steps.Count();
    return project;
}

TEST(ShowResults, SixRowsOfTheLastRun) {
    const project::ProjectData project = ProjectWithResults(1.75F, false, 3);

    const auto rows = ShowResults(2, {2, 1}, 20.04, 20, 0.1F, project);

    const std::array<ResultRow, 6> expected = {{
        {"入力層厚", "1.750", "file"},
        {"ステージ", "2", "file"},
        {"誤差", "0.040", "success"},
        {"目標標高", "20.040", "standard"},
        {"沈下量", "-0.300", "standard"},  // first value of the last step's first row
        {"計算回数", "2", "standard"},
    }};
    EXPECT_EQ(rows, expected);
}

TEST(ShowResults, ElevationCaptionErrorIconAndMissingSettlement) {
    struct Case {
        const char* name;
        bool byElevation;
        int steps;
        double surface;
        const char* caption;
        const char* icon;
        const char* settlement;
    };
    const Case cases[] = {
        {"elevation load", true, 1, 19.8, "入力標高", "error", "-0.100"},
        // Converged by the 32-bit test, yet beyond the allowed error in 64 bits.
        {"icon in 64 bits", false, 1, 20.100000004, "入力層厚", "error", "-0.100"},
        {"within the allowed error", false, 1, 20.05, "入力層厚", "success", "-0.100"},
        {"no result steps", false, 0, 20.0, "入力層厚", "success", kNoSettlement},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const project::ProjectData project = ProjectWithResults(12.5F, c.byElevation, c.steps);
        const auto rows = ShowResults(1, {2, 1}, c.surface, 20, 0.1F, project);
        EXPECT_EQ(rows[0].caption, c.caption);
        EXPECT_EQ(rows[0].value, "12.500");
        EXPECT_EQ(rows[2].icon, c.icon);
        EXPECT_EQ(rows[4].value, c.settlement);
    }
}

TEST(ShowResults, EmptyFirstRowHasNoSettlement) {
    project::ProjectData project = ProjectWithResults(1, false, 2);
    project.Results.Steps(2).Values(1).Clear();  // the file gave the row no values
    EXPECT_EQ(ShowResults(1, {2, 1}, 20.0, 20, 0, project)[4].value, kNoSettlement);
}

}  // namespace
}  // namespace bermwise::shell
