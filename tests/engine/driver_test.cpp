// tests/engine/driver_test.cpp - whole calculations: the codes a project can end with, the
// result file of a small project byte for byte, and the passes of the submergence load.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::CcLayer;
using testing::FillLoad;
using testing::Layer;
using testing::Model1Layer;
using testing::NewProject;
using testing::TableLayer;

constexpr char kCsv[] = "/w/site.csv";

// A clay layer of 10 m in 5 elements, drained at both ends, filled by 1 m in two steps of 5 days.
project::ProjectData ClayProject() {
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(10, 5, 0.001f, 1));
    AddStage(p, 10, 2, 2, {FillLoad(1, 19)});
    return p;
}

// The same with the clay as a layer of the given model and valid parameters.
project::ProjectData ProjectOfModel(int model) {
    project::ProjectData p = ClayProject();
    switch (model) {
        case 2:
            p.Layers.Models(1) = TableLayer(2, 10, 5, {{10, 0.01f}, {100, 0.001f}}, 1);
            break;
        case 3:
        case 4:
            p.Layers.Models(1) = CcLayer(model, 10, 5, 2, 0.6f, 0.06f, 1.2f, 1);
            break;
        case 5:
            p.Layers.Models(1) = TableLayer(5, 10, 5, {{1, 2.0f}, {100, 1.5f}}, 1);
            break;
        default:
            break;
    }
    return p;
}

int Calculate(project::ProjectData& p, const std::string& csv = kCsv) {
    RunCalculation(csv, p);
    return TheEngineState().EngineError;
}

project::ModelRecord& L1(project::ProjectData& p) { return p.Layers.Models(1); }

struct Fixture {
    const char* name;
    int model;
    std::function<void(project::ProjectData&)> change;
    int code;
};

class CalculationCodeTest : public ::testing::TestWithParam<Fixture> {};

TEST_P(CalculationCodeTest, EndsWithTheCodeOfItsFault) {
    const Fixture& f = GetParam();
    test::FakePlatform os;
    project::ProjectData p = ProjectOfModel(f.model);
    f.change(p);
    EXPECT_EQ(Calculate(p), f.code) << ErrorMessage(TheEngineState().EngineError);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, CalculationCodeTest,
    ::testing::Values(
        Fixture{"ConstantMv", 1, [](auto&) {}, 0},
        Fixture{"MvTable", 2, [](auto&) {}, 0},
        Fixture{"Cc", 3, [](auto&) {}, 0},
        Fixture{"CcPrime", 4, [](auto&) {}, 0},
        Fixture{"PeTable", 5, [](auto&) {}, 0},
        Fixture{"WaterUnitWeight", 1, [](auto& p) { p.Property.WaterUnitWeight = -1; }, 7001},
        Fixture{"NoLayers", 1,
                [](auto& p) {
                    p.Layers.Models.Clear();
                    p.Layers.ModelCount = 0;
                },
                1001},
        Fixture{"LayerTops", 1, [](auto& p) { AddLayer(p, Model1Layer(11, 1, 0.001f, 1)); },
                1002},
        Fixture{"BottomElevation", 1, [](auto& p) { p.Layers.BottomElevation = 10; }, 1003},
        Fixture{"UnitWeight", 1, [](auto& p) { L1(p).UnitWeight = 9; }, 5001},
        Fixture{"DrainPitch", 1, [](auto& p) { L1(p).Drains = kTrue; }, 4002},
        Fixture{"DrainDiameter", 1,
                [](auto& p) {
                    L1(p).Drains = kTrue;
                    L1(p).DrainPitch = 1.5f;
                },
                4001},
        Fixture{"Mv", 1, [](auto& p) { L1(p).Mv = 0; }, 2001},
        Fixture{"Cv", 1, [](auto& p) { L1(p).Cv = 0; }, 2101},
        Fixture{"NoMvPairs", 2, [](auto& p) { L1(p).PTable = {}; }, 6001},
        Fixture{"MvOfAPair", 2, [](auto& p) { L1(p).PTable.Value(1) = -0.01f; }, 2001},
        Fixture{"CvcOfTheMvTable", 2, [](auto& p) { L1(p).Cvc = 0; }, 2102},
        Fixture{"CvsOfTheMvTable", 2,
                [](auto& p) {
                    L1(p).CrMode = 1;
                    L1(p).Cvs = 0;
                },
                2103},
        Fixture{"UnloadingMvOfTheMvTable", 2, [](auto& p) { L1(p).CrMode = 1; }, 2002},
        Fixture{"CvcOfTheCcModel", 3, [](auto& p) { L1(p).Cvc = 0; }, 2102},
        Fixture{"CompressionIndex", 3, [](auto& p) { L1(p).Cc = 0; }, 2201},
        Fixture{"CsWithoutCvs", 4,
                [](auto& p) {
                    L1(p).Cs = 0;
                    L1(p).Cvs = 0;
                },
                2202},
        Fixture{"Ce", 3, [](auto& p) { L1(p).CrMode = 1; }, 2203},
        Fixture{"E0", 4, [](auto& p) { L1(p).E0 = -1; }, 2301},
        Fixture{"Alpha", 3, [](auto& p) { L1(p).SecondaryMode = 1; }, 2401},
        Fixture{"V0", 4,
                [](auto& p) {
                    L1(p).SecondaryMode = 1;
                    L1(p).Alpha = 0.01f;
                },
                2402},
        Fixture{"K0", 3, [](auto& p) { L1(p).FlowType = 1; }, 2104},
        Fixture{"OnePePair", 5,
                [](auto& p) {
                    L1(p).PTable.Count = 1;
                    L1(p).PTable.P.Resize(1);
                    L1(p).PTable.Value.Resize(1);
                },
                6002},
        Fixture{"NoCalculationSteps", 1, [](auto& p) { p.Process.Stages(1).TimeDivisions = -1; },
                7005},
        // With a drained top, 999 divisions need a 1000th element and a 1001st node.
        Fixture{"ElementLimit", 1,
                [](auto& p) {
                    L1(p).Divisions = 999;
                    p.Layers.BottomDrainage = 0;
                },
                10001},
        Fixture{"NineHundredNinetyNineElements", 1,
                [](auto& p) {
                    L1(p).Divisions = 998;
                    p.Layers.BottomDrainage = 0;
                },
                0},
        // Assembling nothing leaves a zero pivot for the first solve.
        Fixture{"SolverMethod", 1, [](auto& p) { p.Property.SolverMethod = 2; }, 20004},
        Fixture{"SolverMethodInTheSteadySolution", 1,
                [](auto& p) {
                    p.Property.SolverMethod = 2;
                    p.Property.InitialStressSolve = kTrue;
                },
                20001},
        // The initial void ratios are the first to read the p-e table.
        Fixture{"EqualNeighbouringPressures", 5,
                [](auto& p) { L1(p).PTable.P(2) = L1(p).PTable.P(1); }, 20001},
        Fixture{"FiftyOneDrainageLayers", 1,
                [](auto& p) {
                    for (int k = 0; k < 51; ++k)
                        AddLayer(p, Layer(0, static_cast<float>(-k), 0));
                    p.Layers.BottomElevation = -60;
                },
                20000},
        Fixture{"StageDivisionsBeyondSixteenBits", 1,
                [](auto& p) { p.Process.Stages(1).TimeDivisions = 40000; }, 20000},
        Fixture{"StepCountBeyondSixteenBits", 1,
                [](auto& p) {
                    p.Process.Stages(1).TimeDivisions = 20000;
                    AddStage(p, 10, 20000, 0);
                },
                20000},
        Fixture{"PassCountBeyondSixteenBits", 1,
                [](auto& p) { p.Property.FloatIterations = 70000; }, 20000}),
    [](const ::testing::TestParamInfo<Fixture>& param) { return param.param.name; });

TEST(RunCalculation, ANegativeInitialEffectiveStressIsReportedAtTheEnd) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.BottomElevation = 6;
    // A yield stress below zero: the element starts at it, with the rest of its overburden as
    // pore pressure; it drains so slowly that its stress stays below zero in the first step.
    project::ModelRecord clay = CcLayer(3, 10, 1, 2, 0.6f, 0.06f, 1, 1e-4f);
    clay.PcMode = 0;
    clay.Pc = -1;
    AddLayer(p, clay);
    AddStage(p, 2, 2, 2);
    EXPECT_EQ(Calculate(p), 11001) << ErrorMessage(TheEngineState().EngineError);
    EXPECT_EQ(p.Results.StepCount, 2);  // and the calculation went on to its end
}

// Soil cannot carry tension: a step after which an element with soil in it has an effective
// stress below zero (beyond rounding) ends the calculation with 11001, that step unwritten. The
// clay's top element bears 18 kN/m2 at its middle; the drained top boundary, an element of no
// thickness, bears nothing and goes below zero with any removal.
TEST(RunCalculation, SoilInTensionAfterAStepEndsTheCalculation) {
    const struct {
        const char* name;
        project::LoadRecord load;
        bool tensionEnds;  // CalculationOptions::TensionEndsCalculation
        int code;
        int steps;  // output steps recorded
    } cases[] = {
        {"a fill", FillLoad(1, 19), true, 0, 2},
        {"a removal of 0.2 m the soil bears", testing::RemovalLoad(0.2f, 19), true, 0, 2},
        // The removal first lowers the pore pressure; the tension comes as that drains, in the
        // second step, which is not recorded.
        {"a removal of 3 m, 57 kN/m2 off 18", testing::RemovalLoad(3, 19), true, 11001, 1},
        {"the same where the steps go on through it", testing::RemovalLoad(3, 19), false, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePlatform os;
        project::ProjectData p = NewProject();
        AddLayer(p, Model1Layer(10, 5, 0.001f, 1));
        AddStage(p, 10, 2, 2, {c.load});
        CalculationOptions options;
        options.TensionEndsCalculation = c.tensionEnds;
        RunCalculation(kCsv, p, TheEngineState(), options);
        EXPECT_EQ(TheEngineState().EngineError, c.code);
        EXPECT_EQ(p.Results.StepCount, c.steps);
        EXPECT_EQ(ErrorMessage(11001), "有効応力が負になりました。");
    }
}

TEST(RunCalculation, AResultFileThatCannotBeOpenedIs7004AndLeavesTheOldOne) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    os.text.Fail(test::WriteFault::CannotCreate, kCsv);
    project::ProjectData p = ClayProject();
    EXPECT_EQ(Calculate(p), 7004);
    EXPECT_EQ(os.text.Text(kCsv), "old\n");
    EXPECT_EQ(p.Results.StepCount, 0);
}

TEST(RunCalculation, AResultFileThatCannotBeCommittedIs7004) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    os.text.Fail(test::WriteFault::RenameRefused, kCsv);
    project::ProjectData p = ClayProject();
    EXPECT_EQ(Calculate(p), 7004);
    EXPECT_EQ(os.text.Text(kCsv), "old\n");
}

// A calculation whose CSV the next one replaces leaves the flush to the system; the same lines
// all the same, and every other calculation still waits for the disk.
TEST(RunCalculation, OnlyAResultFileThatStaysIsFlushedToDisk) {
    test::FakePlatform os;
    project::ProjectData p = ClayProject();
    EXPECT_EQ(Calculate(p), 0);
    const std::vector<std::string> durable = os.text.Lines(kCsv);
    EXPECT_TRUE(os.text.unsynced.empty());
    EngineState st;
    CalculationOptions options;
    options.DurableResultFile = false;
    p = ClayProject();
    RunCalculation(kCsv, p, st, options);
    EXPECT_EQ(st.EngineError, 0);
    EXPECT_EQ(os.text.unsynced, std::vector<std::string>{kCsv});
    EXPECT_EQ(os.text.Lines(kCsv), durable);
    EXPECT_GT(durable.size(), 10u);
}

TEST(RunCalculation, AFailedInputCheckLeavesTheOldResultFile) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    project::ProjectData p = ClayProject();
    L1(p).Mv = 0;
    EXPECT_EQ(Calculate(p), 2001);
    EXPECT_EQ(os.text.Text(kCsv), "old\n");
}

TEST(RunCalculation, WithoutStepsTheResultFileIsEmpty) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    project::ProjectData p = ClayProject();
    p.Process.Stages(1).TimeDivisions = -3;
    EXPECT_EQ(Calculate(p), 7005);
    ASSERT_TRUE(os.text.Has(kCsv));
    EXPECT_TRUE(os.text.Lines(kCsv).empty());
}

TEST(RunCalculation, AFaultKeepsTheResultFileAsFarAsItWasWritten) {
    test::FakePlatform os;
    project::ProjectData p = ClayProject();
    p.Property.SolverMethod = 2;
    EXPECT_EQ(Calculate(p), 20004);
    // The header of the seven elements (two boundaries, five clay) was written in pass set-up.
    EXPECT_EQ(os.text.Lines(kCsv).size(), 3u + 7u + 1u);
    EXPECT_EQ(p.Results.StepCount, 0);
}

TEST(RunCalculation, TheFirstStepsSettlementDoesNotLowerTheSurface) {
    test::FakePlatform os;
    project::ProjectData p = ClayProject();
    ASSERT_EQ(Calculate(p), 0);
    const project::ResultSection& r = p.Results;
    ASSERT_EQ(r.StepCount, 2);
    // After step 1 the surface stands at the top of the fill placed so far, however much the
    // clay has settled; step 2 lowers it by its own settlement only.
    EXPECT_FLOAT_EQ(r.Steps(1).Bank, 10.5f);
    EXPECT_LT(r.Steps(1).Displacement, 0.0f);
    EXPECT_FLOAT_EQ(r.Steps(2).Bank, 11.0f + (r.Steps(2).Displacement - r.Steps(1).Displacement));
    EXPECT_FLOAT_EQ(static_cast<float>(TheEngineState().SurfaceLevel), r.Steps(2).Bank);
    EXPECT_FLOAT_EQ(r.Steps(2).Values(1)(1), r.Steps(2).Displacement);
}

TEST(RunCalculation, ARepeatedCalculationGivesTheSameAnswer) {
    test::FakePlatform os;
    project::ProjectData big = ProjectOfModel(3);
    big.Layers.Models(1).Divisions = 40;
    ASSERT_EQ(Calculate(big), 0);
    project::ProjectData p = ProjectOfModel(5);
    ASSERT_EQ(Calculate(p), 0);
    const double first = TheEngineState().SurfaceLevel;
    const std::vector<std::string> csv = os.text.Lines(kCsv);
    ASSERT_EQ(Calculate(big), 0);
    project::ProjectData again = ProjectOfModel(5);
    ASSERT_EQ(Calculate(again), 0);
    EXPECT_EQ(TheEngineState().SurfaceLevel, first);
    EXPECT_EQ(os.text.Lines(kCsv), csv);
    EXPECT_EQ(again.Results, p.Results);
}

TEST(RunCalculation, AStepOfNoLengthIsSteppedWithTheShortestStep) {
    test::FakePlatform os;
    project::ProjectData p = ClayProject();
    p.Process.Stages(1).Days = 0;
    ASSERT_EQ(Calculate(p), 0);
    EXPECT_EQ(TheEngineState().StepDtNow, 0.0);
    // Hardly any water has left: the clay has not settled yet.
    EXPECT_GT(p.Results.Steps(2).Displacement, -1e-9f);
    EXPECT_LE(p.Results.Steps(2).Displacement, 0.0f);
}

TEST(RunCalculation, WithoutSubmergenceOnePassRunsWhateverTheNumberOfPasses) {
    test::FakePlatform os;
    project::ProjectData one = ClayProject();
    one.Property.FloatIterations = 1;
    ASSERT_EQ(Calculate(one), 0);
    project::ProjectData three = ClayProject();
    three.Property.FloatIterations = 3;
    ASSERT_EQ(Calculate(three), 0);
    EXPECT_EQ(three.Results, one.Results);
    EXPECT_EQ(three.Results.StepCount, 2);
}

TEST(RunCalculation, SubmergencePassesWriteResultsOnlyInTheLast) {
    test::FakePlatform os;
    // The surface stands above the water at 5, so each step's settlement submerges part of the
    // fill and lightens the later steps in the next pass.
    auto submerged = [](int passes) {
        project::ProjectData p = ClayProject();
        p.Layers.WaterLevel = 5;
        p.Property.FloatEnabled = kTrue;
        p.Property.FloatIterations = passes;
        p.Property.FloatFactor = 9.8f;
        return p;
    };
    project::ProjectData p = submerged(3);
    ASSERT_EQ(Calculate(p), 0);
    EXPECT_EQ(p.Results.StepCount, 2);                         // written in one pass only
    EXPECT_EQ(os.text.Lines(kCsv).size(), 11u + 2 * (2 + 7));  // header once, two blocks

    // Pass 1 has no submergence load: a single pass is the calculation without it.
    project::ProjectData single = submerged(1);
    ASSERT_EQ(Calculate(single), 0);
    project::ProjectData plain = ClayProject();
    plain.Layers.WaterLevel = 5;
    ASSERT_EQ(Calculate(plain), 0);
    EXPECT_EQ(single.Results, plain.Results);
    // In the later passes step 1's settlement takes load off step 2: less settlement.
    EXPECT_GT(p.Results.Steps(2).Displacement, plain.Results.Steps(2).Displacement);
    EXPECT_EQ(p.Results.Steps(1).Displacement, plain.Results.Steps(1).Displacement);
}

TEST(RunCalculation, SubmergenceWithoutAPassNumberedAsTheLastWritesNoResults) {
    test::FakePlatform os;
    project::ProjectData p = ClayProject();
    p.Property.FloatEnabled = kTrue;
    p.Property.FloatIterations = 0;
    p.Results.StepCount = 1;
    p.Results.Steps = Table<project::ResultStep>(1);
    p.Results.Steps(1).Time = 99;
    ASSERT_EQ(Calculate(p), 0);
    EXPECT_EQ(p.Results.StepCount, 1);  // as read
    EXPECT_EQ(p.Results.Steps(1).Time, 99.0f);
    EXPECT_EQ(os.text.Lines(kCsv).size(), 11u);  // the header only
}

TEST(RunCalculation, TheSteadyInitialSolutionStartsFromDrainedPressures) {
    test::FakePlatform os;
    project::ProjectData p = ClayProject();
    project::ModelRecord sand = Layer(0, 5, 0);
    sand.Hd = 2;  // a head of 2 in the sand below the clay
    p.Layers.Models(1).Divisions = 4;
    AddLayer(p, sand);
    AddLayer(p, Model1Layer(4, 4, 0.001f, 1));
    p.Process.Stages(1).Loads.Clear();
    p.Process.Stages(1).LoadCount = 0;
    p.Property.InitialStressSolve = kTrue;
    ASSERT_EQ(Calculate(p), 0);
    // Steady flow between 0 at the top, 2 gw in the sand and 0 at the bottom: the pressures
    // are linear in each clay layer and stay as they are, so nothing settles.
    const project::ResultStep& last = p.Results.Steps(p.Results.StepCount);
    EXPECT_NEAR(last.Displacement, 0.0f, 1e-6f);
    EXPECT_NEAR(last.Values(7)(4), 2.0f, 1e-5f);  // head in the middle of the sand
    // The second clay element's mid-point lies 1.875 below the top of the 5 m clay.
    EXPECT_NEAR(last.Values(3)(4), 2.0f * 1.875f / 5.0f, 1e-5f);
}

TEST(RunCalculation, EveryPassOfTheSteadySolutionStartsWithoutCompression) {
    test::FakePlatform os;
    // Water above the surface: no submergence load, so the last of two passes must repeat the
    // one pass of a calculation without submergence. A compression left from the end of the
    // first pass must not reach the second pass's steady solution.
    auto project = [](bool passes) {
        project::ProjectData p = ClayProject();
        p.Layers.WaterLevel = 20;
        p.Property.InitialStressSolve = kTrue;
        p.Property.FloatEnabled = passes ? kTrue : kFalse;
        p.Property.FloatIterations = 2;
        return p;
    };
    project::ProjectData once = project(false);
    ASSERT_EQ(Calculate(once), 0);
    project::ProjectData twice = project(true);
    ASSERT_EQ(Calculate(twice), 0);
    EXPECT_EQ(twice.Results, once.Results);
}

TEST(RunCalculation, GoldenResultFileOfThreeElements) {
    test::TempDir dir;
    test::RealPlatform os;
    // Clay 2 m thick between drained boundaries: mv 2^-10, cv 1, water unit weight 10, so
    // every value of the two steps is exact in binary and the file can be written by hand.
    project::ProjectData p = NewProject();
    p.Property.WaterUnitWeight = 10;
    p.Layers.WaterLevel = 10;
    p.Layers.BottomElevation = 8;
    project::ModelRecord clay = Model1Layer(10, 1, 0.0009765625f, 1);
    clay.Label = "粘土ソ";  // ソ ends in the byte of a backslash in the code page
    AddLayer(p, clay);
    AddStage(p, 1, 1, 1, {FillLoad(1, 20)});
    AddStage(p, 1, 1, 1);
    const std::string csv = dir.File("golden.csv");
    ASSERT_EQ(Calculate(p, csv), 0);
    EXPECT_EQ(TheEngineState().SurfaceLevel, 10.990234375);
    // The result section's mesh: the boundaries' model 0, and 0 below the bottom node.
    const project::DivisionTable& mesh = p.Results.Divisions;
    EXPECT_EQ(std::vector<float>(mesh.Depth.begin(), mesh.Depth.end()),
              (std::vector<float>{10, 10, 8, 8}));
    EXPECT_EQ(std::vector<std::int32_t>(mesh.ModelNo.begin(), mesh.ModelNo.end()),
              (std::vector<std::int32_t>{0, 1, 0, 0}));
    EXPECT_EQ(test::ReadBytes(csv),
              test::ReadBytes(std::string(BERMWISE_TEST_DATA) + "/engine/three_elements.csv"));
}

}  // namespace
}  // namespace bermwise::engine
