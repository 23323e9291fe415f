// tests/shell/fill_load_test.cpp - which load the goal seeking changes, and the kind its new
// height gives it.
#include "shell/fill_load.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "tests/shell/scripted_calculation.h"
#include "text/flag.h"

namespace bermwise::shell {
namespace {

using bermwise::test::Load;
using bermwise::test::ProjectWithStages;

constexpr Load Fill(float h) { return {0, false, h}; }
constexpr Load Removal(float h) { return {1, false, h}; }
constexpr Load Head(float h) { return {2, false, h}; }
constexpr Load FillAt(float level) { return {0, true, level}; }
constexpr Load RemovalAt(float level) { return {1, true, level}; }
constexpr Load HeadAt(float level) { return {2, true, level}; }

TEST(FindFillLoad, FirstFillOrRemovalOfTheLastStageThatHasOne) {
    struct Case {
        const char* name;
        project::ProjectData project;
        FillLoadRef expected;
    };
    const Case cases[] = {
        {"fill in stage 1, heads after it",
         ProjectWithStages(10, {{Fill(1)}, {Head(2)}, {Head(3)}}),
         {1, 1}},
        {"head first, then two fills",
         ProjectWithStages(10, {{Fill(1)}, {Head(1), Fill(2), Fill(3)}}),
         {2, 2}},
        {"a removal counts as well",
         ProjectWithStages(10, {{Fill(1)}, {Head(1), Removal(0.5F)}}),
         {2, 2}},
        {"an elevation head is still a head",
         ProjectWithStages(10, {{FillAt(12)}, {HeadAt(11)}}),
         {1, 1}},
        {"only heads", ProjectWithStages(10, {{Head(1)}, {Head(2)}}), {0, 0}},
        {"no loads at all", ProjectWithStages(10, {{}, {}}), {0, 0}},
        {"no stages", ProjectWithStages(10, {}), {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FillLoadRef found = FindFillLoad(c.project);
        EXPECT_EQ(found.stage, c.expected.stage);
        EXPECT_EQ(found.load, c.expected.load);
        EXPECT_EQ(found.Found(), c.expected.stage != 0);
    }
}

TEST(NormalizeFillLoad, ThicknessSignDecidesBetweenFillAndRemoval) {
    struct Case {
        Load load;
        int kind;
        float height;
    };
    const Case cases[] = {
        {Fill(-0.4F), 1, 0.4F},    // corrected below zero: a removal of that thickness
        {Removal(0.2F), 0, 0.2F},  // a positive thickness is a fill, whatever it was before
        {Fill(0.0F), 0, 0.0F},     // zero is a fill
        {Removal(-0.3F), 1, 0.3F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.load.height);
        auto project = ProjectWithStages(10, {{Fill(1)}, {c.load}});
        NormalizeFillLoad(2, 1, project);
        const auto& load = project.Process.Stages(2).Loads(1);
        EXPECT_EQ(load.Kind, c.kind);
        EXPECT_EQ(load.Height, c.height);
        EXPECT_EQ(load.ByElevation, text::kFalse);
    }
}

TEST(NormalizeFillLoad, ElevationLoadAgainstTheGroundUnderIt) {
    struct Case {
        const char* name;
        project::ProjectData project;
        int stage;
        int load;
        int kind;
    };
    const Case cases[] = {
        // Ground 12.0: layer top 11.0 plus an earlier fill of 1.0.
        {"below the ground digs", ProjectWithStages(11, {{Fill(1)}, {Head(5)}, {FillAt(10)}}), 3, 1,
         1},
        {"level with the ground fills",
         ProjectWithStages(11, {{Fill(1)}, {Head(5)}, {RemovalAt(12)}}), 3, 1, 0},
        {"above the ground fills", ProjectWithStages(11, {{Fill(1)}, {RemovalAt(12.5F)}}), 2, 1, 0},
        // A removal's thickness is added like a fill's: ground 11.5, not 10.5.
        {"removal thickness adds", ProjectWithStages(11, {{Removal(0.5F)}, {FillAt(11.2F)}}), 2, 1,
         1},
        // The nearest earlier elevation load gives the level: 15 + 1 = 16.
        {"earlier elevation load",
         ProjectWithStages(11, {{FillAt(15)}, {Fill(1)}, {FillAt(15.5F)}}), 3, 1, 1},
        // Within a stage, thickness loads before an elevation load count, those after it not.
        {"thickness before level in a stage",
         ProjectWithStages(11, {{Fill(0.5F), FillAt(13)}, {FillAt(13.4F)}}), 2, 1, 1},
        {"thickness after level in a stage",
         ProjectWithStages(11, {{FillAt(13), Fill(0.5F)}, {RemovalAt(13.4F)}}), 2, 1, 0},
        // Heads are no ground, neither as thickness nor as level: 11 + 1 = 12.
        {"heads pass over",
         ProjectWithStages(11, {{Fill(1), Head(100), HeadAt(50)}, {HeadAt(50), FillAt(20)}}), 2, 2,
         0},
        // The load's own stage never counts: ground 12, not 17.
        {"own stage ignored", ProjectWithStages(11, {{Fill(1)}, {Fill(5), RemovalAt(13)}}), 2, 2,
         0},
        // Nothing earlier: the kind read from the file stays.
        {"first stage keeps a removal", ProjectWithStages(11, {{RemovalAt(20)}}), 1, 1, 1},
        {"first stage keeps a fill", ProjectWithStages(11, {{Head(1)}, {FillAt(5)}}), 2, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData project = c.project;
        const float height = project.Process.Stages(c.stage).Loads(c.load).Height;
        NormalizeFillLoad(static_cast<std::int16_t>(c.stage), static_cast<std::int16_t>(c.load),
                          project);
        const auto& load = project.Process.Stages(c.stage).Loads(c.load);
        EXPECT_EQ(load.Kind, c.kind);
        EXPECT_EQ(load.Height, height);  // an elevation is never changed
        // Nothing else of the project changes.
        project.Process.Stages(c.stage).Loads(c.load).Kind =
            c.project.Process.Stages(c.stage).Loads(c.load).Kind;
        EXPECT_EQ(project, c.project);
    }
}

}  // namespace
}  // namespace bermwise::shell
