// tests/engine/time_steps_test.cpp - the division of the stages into time steps.
#include <gtest/gtest.h>

#include <vector>

#include "engine/control/initial_state.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::FillLoad;
using testing::NewProject;

// The single layer's top is the ground surface that the steps start from. The tests pass 10, so a
// fill of 1 ends at level 11.
project::ProjectData ProjectOnGroundAt(float top) {
    project::ProjectData p = NewProject();
    AddLayer(p, testing::Model1Layer(top, 1, 0.001f, 10));
    return p;
}

// Copies the whole table into a vector, so that one comparison checks the row count as well as the
// values.
std::vector<double> Column(const Table<double>& t) { return {t.begin(), t.end()}; }

TEST(BuildTimeSteps, TwoStagesOfThreeDivisionsGiveSixSteps) {
    project::ProjectData p = ProjectOnGroundAt(10);
    // The numbers are the stage's duration, its divisions and its result flag; loads follow as an
    // optional list.
    AddStage(p, 30, 3, 0);
    AddStage(p, 30, 3, 0);
    // Starts at 0 on purpose: the builder has to overwrite it with the ground level 10.
    double surface = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    const EngineState& st = TheEngineState();
    EXPECT_EQ(surface, 10.0);
    ASSERT_EQ(st.StepCount, 6);
    // Times run on across stages: 30 / 3 gives steps of 10, and stage 2 continues from 30 with 40.
    EXPECT_EQ(Column(st.StepTime), (std::vector<double>{10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(Column(st.StepDt), (std::vector<double>{10, 10, 10, 10, 10, 10}));
    // Steps and stages are both numbered from 1.
    for (int s = 1; s <= 6; ++s) EXPECT_EQ(st.StepStage(s), s <= 3 ? 1 : 2);
}

TEST(BuildTimeSteps, DivisionsZeroGiveOneStepAndNegativeOnesNone) {
    project::ProjectData p = ProjectOnGroundAt(10);
    AddStage(p, 12, 0, 0);
    AddStage(p, 5, -2, 0, {FillLoad(1, 19)});  // no step, but the surface still moves
    // The third argument of FillLoad makes 13 a target elevation instead of a thickness.
    AddStage(p, 0, 2, 0, {FillLoad(13, 19, true)});
    double surface = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    const EngineState& st = TheEngineState();
    // One step for divisions 0, none for -2 and two for the last stage.
    ASSERT_EQ(st.StepCount, 3);
    EXPECT_EQ(st.StepDt(1), 12.0);
    EXPECT_EQ(st.StepDt(2), 0.0);  // the driver steps it with 1e-10
    // From 11 (after the stepless stage) to 13 in two steps.
    EXPECT_EQ(st.StepRise(2), 1.0);
    EXPECT_EQ(st.StepLevel(2), 12.0);
    EXPECT_EQ(st.StepLevel(3), 13.0);
}

TEST(BuildTimeSteps, RiseAndPlannedLevelOfFillAndRemoval) {
    const struct {
        const char* name;
        project::LoadRecord load;
        int divisions;
        // The change of the surface within each step. An elevation is first turned into a
        // distance: from 10 to 12 in 4 divisions is (12 - 10) / 4 = 0.5 a step.
        std::vector<double> rise;
        // The surface at the end of each step, the starting level plus the rises so far; a removal
        // counts downwards from 10 to 9, 8 and 7.
        std::vector<double> level;
    } cases[] = {
        {"FillByThickness", FillLoad(3, 19), 3, {1, 1, 1}, {11, 12, 13}},
        {"RemovalByThickness", testing::RemovalLoad(3, 19), 3, {-1, -1, -1}, {9, 8, 7}},
        {"FillToAnElevation",
         FillLoad(12, 19, true),
         4,
         {0.5, 0.5, 0.5, 0.5},
         {10.5, 11, 11.5, 12}},
        // A weightless fill still has its planned levels, so an elevation load moves the
        // surface to its target instead of to elevation 0.
        {"WeightlessFillToAnElevation", FillLoad(12, 0, true), 2, {1, 1}, {11, 12}},
        {"WaterHeadOnly", testing::HeadLoad(1, 2), 2, {0, 0}, {10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh project for each case, so that every one starts at 10 and not where the case
        // before it ended.
        project::ProjectData p = ProjectOnGroundAt(10);
        AddStage(p, 10, c.divisions, 0, {c.load});
        double surface = 0;
        BuildTimeSteps(TheEngineState(), surface, p);
        // Exact comparison works because all the expected rises and levels are exact in binary
        // floating point.
        EXPECT_EQ(Column(TheEngineState().StepRise), c.rise);
        EXPECT_EQ(Column(TheEngineState().StepLevel), c.level);
    }
}

TEST(BuildTimeSteps, AnElevationIsReachedFromWhereThePreviousStageLeftTheSurface) {
    project::ProjectData p = ProjectOnGroundAt(10);
    AddStage(p, 10, 1, 0, {FillLoad(2, 19)});
    AddStage(p, 10, 2, 0, {FillLoad(14, 19, true)});
    double surface = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    // The first stage ends at 12, which leaves 2 for two steps. Measured from the original ground
    // at 10, the second stage would rise by 2 a step instead.
    EXPECT_EQ(Column(TheEngineState().StepLevel), (std::vector<double>{12, 13, 14}));
}

TEST(BuildTimeSteps, TheStagesLastFillOrRemovalLoadCounts) {
    project::ProjectData p = ProjectOnGroundAt(10);
    // The removal comes last, so it alone sets the rise: -2 / 2 = -1 a step. Adding up fill and
    // removal would give +1.
    AddStage(p, 10, 2, 0, {FillLoad(4, 19), testing::HeadLoad(1, 3), testing::RemovalLoad(2, 19)});
    double surface = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    EXPECT_EQ(Column(TheEngineState().StepRise), (std::vector<double>{-1, -1}));
}

TEST(BuildTimeSteps, TheResultFlagMarksTheOutputSteps) {
    project::ProjectData p = ProjectOnGroundAt(10);
    AddStage(p, 3, 3, 0);
    AddStage(p, 3, 3, 1);
    AddStage(p, 3, 3, 2);
    AddStage(p, 3, 3, 3);
    double surface = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    std::vector<Flag> output(TheEngineState().StepOutput.begin(),
                             TheEngineState().StepOutput.end());
    // Three steps per stage: flag 0 marks none, 1 only the stage's last step, 2 all of them, and 3
    // none again.
    EXPECT_EQ(output, (std::vector<Flag>{0, 0, 0, 0, 0, kTrue, kTrue, kTrue, kTrue, 0, 0, 0}));
}

TEST(BuildTimeSteps, CountsThatDoNotFitSixteenBitsAreFaults) {
    {
        project::ProjectData p = ProjectOnGroundAt(10);
        AddStage(p, 3, 40000, 0);
        double surface = 0;
        EXPECT_THROW(BuildTimeSteps(TheEngineState(), surface, p), EngineFault);
    }
    {
        project::ProjectData p = ProjectOnGroundAt(10);
        // 30000 + 2767 = 32767, the largest signed 16-bit value, is still accepted.
        AddStage(p, 3, 30000, 0);
        AddStage(p, 3, 2767, 0);
        double surface = 0;
        BuildTimeSteps(TheEngineState(), surface, p);
        EXPECT_EQ(TheEngineState().StepCount, 32767);
        // One more step makes 32768. No stage is too long by itself here, so it is the running
        // total that has to be checked.
        AddStage(p, 3, 1, 0);
        EXPECT_THROW(BuildTimeSteps(TheEngineState(), surface, p), EngineFault);
    }
}

TEST(BuildTimeSteps, NoStagesGiveNoSteps) {
    project::ProjectData p = ProjectOnGroundAt(10);
    // The first build leaves three steps in the shared state, so the second one has to clear them
    // rather than merely add nothing.
    AddStage(p, 30, 3, 2);
    double surface = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    // The list and its separate count are emptied together to keep them in agreement.
    p.Process.Stages.Clear();
    p.Process.StageCount = 0;
    BuildTimeSteps(TheEngineState(), surface, p);
    EXPECT_EQ(TheEngineState().StepCount, 0);
    EXPECT_EQ(TheEngineState().StepTime.Count(), 0);
}

}  // namespace
}  // namespace bermwise::engine
