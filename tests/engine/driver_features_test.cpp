// tests/engine/driver_features_test.cpp - whole calculations that use the definitions file, the
// self-weight deposition, the stress file, vertical drains and creep, and the example project.
#include <gtest/gtest.h>

#include <string>

#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "project/project.h"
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
using testing::Model1Layer;
using testing::NewProject;

// The host's own paths: the definitions file is looked for up to the last backslash.
constexpr char kCsv[] = "C:\\w\\site.csv";
constexpr char kDefinitions[] = "C:\\w\\zizyucons.def";

int Calculate(project::ProjectData& p, const std::string& csv = kCsv) {
    RunCalculation(csv, p);
    return TheEngineState().EngineError;
}

// A soft layer from 10 to 5 over clay from 5 to 0, filled by 1 m over 10 days.
project::ProjectData TwoLayerProject() {
    project::ProjectData p = NewProject();
    AddLayer(p, CcLayer(3, 10, 4, 2, 0.6f, 0.06f, 1.2f, 1));
    AddLayer(p, Model1Layer(5, 4, 0.001f, 1));
    AddStage(p, 10, 4, 2, {FillLoad(1, 19)});
    AddStage(p, 90, 6, 2);
    return p;
}

// The checks derive a Cvs for a Cc layer that gives none; the calculation uses it and the
// project it hands back holds it, as the written file must, also when a later check fails.
TEST(RunCalculation, TheProjectHandedBackHoldsTheCvsTheChecksDerived) {
    test::FakePlatform os;
    project::ProjectData given = TwoLayerProject();
    given.Layers.Models(1).Cvs = 0;
    project::ProjectData derived = TwoLayerProject();
    // Cc / Cs times Cvc of the first layer, as the host's 32-bit float.
    derived.Layers.Models(1).Cvs =
        static_cast<float>(static_cast<double>(0.6f) / static_cast<double>(0.06f) * 1.0);
    ASSERT_EQ(Calculate(derived), 0);
    ASSERT_EQ(Calculate(given), 0);
    EXPECT_EQ(given.Layers.Models(1).Cvs, derived.Layers.Models(1).Cvs);
    EXPECT_EQ(given.Results, derived.Results) << "the calculation used the derived Cvs";

    project::ProjectData failing = TwoLayerProject();
    failing.Layers.Models(1).Cvs = 0;
    failing.Layers.Models(2).Mv = 0;  // the second layer's check fails
    EXPECT_EQ(Calculate(failing), 2001);
    EXPECT_EQ(failing.Layers.Models(1).Cvs, derived.Layers.Models(1).Cvs);
}

TEST(RunCalculation, AnUnreadableDefinitionsFileEndsTheSetUpAndLeavesTheResultFile) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    os.text.Put(kDefinitions, "MATERIAL\n  clay 2.5 0.8 3.1 2.65 1.0\n");  // no END
    project::ProjectData p = TwoLayerProject();
    EXPECT_EQ(Calculate(p), 20000);
    EXPECT_EQ(ErrorMessage(20000), "エラーが発生しました。");
    EXPECT_EQ(os.text.Text(kCsv), "old\n");
}

TEST(RunCalculation, TheDefinitionsFileIsLookedForBesideTheResultFile) {
    test::FakePlatform os;
    os.text.Put("C:\\elsewhere\\zizyucons.def", "MATERIAL\n");  // unreadable, but not beside
    project::ProjectData p = TwoLayerProject();
    EXPECT_EQ(Calculate(p), 0);
    os.text.Put(kDefinitions, "MATERIAL\n");
    EXPECT_EQ(Calculate(p), 20000);
}

TEST(RunCalculation, TheSelfWeightSwitchSkipsTheUnitWeightCheckAndPutsTheProjectBack) {
    test::FakePlatform os;
    project::ProjectData p = TwoLayerProject();
    p.Layers.Models(1).UnitWeight = 5;  // lighter than water
    p.Layers.Models(2).Drains = kFalse;
    const project::ProjectData before = p;
    EXPECT_EQ(Calculate(p), 5001);

    os.text.Put(kDefinitions, "CALCZIZYU 1\n");
    EXPECT_EQ(Calculate(p), 0) << ErrorMessage(TheEngineState().EngineError);
    // Without an initial level the surface starts far below any ground.
    EXPECT_LT(TheEngineState().SurfaceLevel, -9e9);
    for (int b = 1; b <= 2; ++b) {
        SCOPED_TRACE(b);
        EXPECT_EQ(p.Layers.Models(b).ModelType, before.Layers.Models(b).ModelType);
        EXPECT_EQ(p.Layers.Models(b).Drains, before.Layers.Models(b).Drains);
        EXPECT_EQ(p.Layers.Models(b).UnitWeight, before.Layers.Models(b).UnitWeight);
    }
}

TEST(RunCalculation, ASelfWeightRunEndedBeforeItsStartLeavesTheModelTypesAlone) {
    // Model types are put back from the copies the start of the self-weight run makes; a run
    // that ends at its input checks made none, and the types must stay as they were read.
    test::FakePlatform os;
    os.text.Put(kDefinitions, "CALCZIZYU 1\nINILEVEL 5.0\n");
    project::ProjectData p = TwoLayerProject();
    p.Layers.Models(2).Mv = 0;
    EXPECT_EQ(Calculate(p), 2001);
    EXPECT_EQ(p.Layers.Models(1).ModelType, 3);
    EXPECT_EQ(p.Layers.Models(2).ModelType, 1);
}

TEST(RunCalculation, ADepositedLayerSettlesAndTheProjectComesBackOnEveryPath) {
    // The upper layer does not exist at first; it is deposited after 5 days.
    const char* definitions =
        "CALCZIZYU 1\n"
        "INILEVEL 5.0\n"
        "MATERIAL\n"
        "  mud 2.0 0.5 1.0 2.7 1.0\n"
        "END\n"
        "LOADDATA\n"
        "  first 5 10.0 1\n"
        "END\n";
    for (int solver : {1, 2}) {
        SCOPED_TRACE(solver);
        test::FakePlatform os;
        os.text.Put(kDefinitions, definitions);
        project::ProjectData p = TwoLayerProject();
        p.Property.SolverMethod = solver;
        const project::ProjectData before = p;
        const int code = Calculate(p);
        EXPECT_EQ(code, solver == 1 ? 0 : 20004) << ErrorMessage(code);
        for (int b = 1; b <= 2; ++b) {
            SCOPED_TRACE(b);
            EXPECT_EQ(p.Layers.Models(b).ModelType, before.Layers.Models(b).ModelType);
            EXPECT_EQ(p.Layers.Models(b).Drains, before.Layers.Models(b).Drains);
            EXPECT_EQ(p.Layers.Models(b).UnitWeight, before.Layers.Models(b).UnitWeight);
        }
        if (code == 0) {
            // The deposit of 5 m comes in the step of day 5 on top of that step's fill of 0.25
            // and raises the surface by both, less what the step settles; it goes on settling.
            const project::ResultSection& r = p.Results;
            ASSERT_EQ(r.StepCount, 10);
            EXPECT_NEAR(r.Steps(2).Bank,
                        r.Steps(1).Bank + 0.25f + 5.0f +
                            (r.Steps(2).Displacement - r.Steps(1).Displacement),
                        1e-4f);
            EXPECT_LT(r.Steps(10).Displacement, r.Steps(2).Displacement);
        }
    }
}

TEST(RunCalculation, AMissingStressFileIs7002) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    project::ProjectData p = TwoLayerProject();
    p.Property.UseStressFile = kTrue;
    p.Property.StressFile = "/w/stress.txt";
    EXPECT_EQ(Calculate(p), 7002);
    EXPECT_TRUE(os.text.Lines(kCsv).empty());  // opened before the stress file is looked for
}

TEST(RunCalculation, StressFileLoadsCompressTheLayersTheyName) {
    test::FakePlatform os;
    os.text.Put("/w/stress.txt", "TIME 0\nL1 0\nL2 0\nTIME 20\nL1 10\nL2 10\n");
    project::ProjectData plain = TwoLayerProject();
    ASSERT_EQ(Calculate(plain), 0);
    project::ProjectData p = TwoLayerProject();
    p.Property.UseStressFile = kTrue;
    p.Property.StressFile = "/w/stress.txt";
    ASSERT_EQ(Calculate(p), 0) << ErrorMessage(TheEngineState().EngineError);
    // Until day 20 the same; afterwards the extra load settles the ground further.
    EXPECT_EQ(p.Results.Steps(4).Displacement, plain.Results.Steps(4).Displacement);
    EXPECT_LT(p.Results.Steps(10).Displacement, plain.Results.Steps(10).Displacement);
}

TEST(RunCalculation, VerticalDrainsSpeedUpTheConsolidation) {
    test::FakePlatform os;
    project::ProjectData plain = TwoLayerProject();
    ASSERT_EQ(Calculate(plain), 0);
    project::ProjectData drained = TwoLayerProject();
    project::ModelRecord& soft = drained.Layers.Models(1);
    soft.Drains = kTrue;
    soft.DrainPitch = 1.0f;
    soft.DrainRadius = 0.05f;
    soft.DrainPattern = 1;
    ASSERT_EQ(Calculate(drained), 0) << ErrorMessage(TheEngineState().EngineError);
    EXPECT_LT(drained.Results.Steps(4).Displacement, plain.Results.Steps(4).Displacement);
}

TEST(RunCalculation, CreepAddsCompressionAfterYield) {
    test::FakePlatform os;
    project::ProjectData plain = TwoLayerProject();
    ASSERT_EQ(Calculate(plain), 0);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        project::ProjectData p = TwoLayerProject();
        project::ModelRecord& soft = p.Layers.Models(1);
        soft.SecondaryMode = static_cast<std::int16_t>(mode);
        soft.Alpha = 0.005f;
        soft.V0 = 1e-4f;
        ASSERT_EQ(Calculate(p), 0) << ErrorMessage(TheEngineState().EngineError);
        EXPECT_LT(p.Results.Steps(10).Displacement, plain.Results.Steps(10).Displacement);
    }
}

TEST(RunCalculation, TheExampleProjectCalculates) {
    test::TempDir dir;
    test::RealPlatform os;
    project::ProjectData p;
    ASSERT_TRUE(project::ReadProject(std::string(BERMWISE_EXAMPLES) + "/embankment.kvp", p, false));
    const std::string csv = dir.File("embankment.csv");
    ASSERT_EQ(Calculate(p, csv), 0) << ErrorMessage(TheEngineState().EngineError);
    ASSERT_GT(p.Results.StepCount, 0);
    const project::ResultStep& last = p.Results.Steps(p.Results.StepCount);
    // The fill was placed to 3.0 above the ground at 0; the soft clay settled under it.
    EXPECT_LT(last.Displacement, 0.0f);
    EXPECT_GT(last.Bank, 0.0f);
    EXPECT_LT(last.Bank, 3.0f);
    EXPECT_EQ(test::ReadBytes(csv).substr(0, 10), "KVCSV10#\r\n");
}

}  // namespace
}  // namespace bermwise::engine
