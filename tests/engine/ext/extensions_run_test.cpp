// tests/engine/ext/extensions_run_test.cpp - whole calculations with drains, creep, a stress
// file and the self-weight deposition, and the faults they must end with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/control/calculation.h"
#include "engine/models/file_lines.h"
#include "project/project.h"
#include "tests/engine/ext/ext_fixtures.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::BarronF;
using testing::CcLayer;
using testing::FillLoad;
using testing::Model1Layer;
using testing::NewProject;

// The host's own paths: the definitions file is looked for up to the last backslash.
constexpr char kCsv[] = "C:\\site\\bank.csv";
constexpr char kDefinitions[] = "C:\\site\\zizyucons.def";
constexpr char kStressFile[] = "/site/loads.str";

/// Settlement of the surface [m] at every output step of the last calculation (the results
/// count displacements negative downwards).
std::vector<double> Settlements(const project::ProjectData& project) {
    std::vector<double> s;
    for (const project::ResultStep& step : project.Results.Steps) s.push_back(-step.Displacement);
    return s;
}

void GiveDrains(project::ModelRecord& layer, float pitch, float diameter) {
    layer.Drains = kTrue;
    layer.DrainPitch = pitch;
    layer.DrainRadius = diameter;
    layer.DrainPattern = 1;
}

// ---- vertical drains --------------------------------------------------------------------------

/// A 10 m constant-mv layer (mv 1e-3, cv 0.05 m^2/day) drained at its top only, loaded by 20
/// kN/m^2 of fill in a short first stage and left for 100 days.
project::ProjectData DrainProject(bool drains) {
    project::ProjectData p = NewProject();
    p.Layers.BottomDrainage = 0;
    project::ModelRecord layer = Model1Layer(0.0f, 10, 1e-3f, 0.05f);
    if (drains) GiveDrains(layer, 1.5f, 0.05f);
    AddLayer(p, layer);
    p.Layers.BottomElevation = -10.0f;
    AddStage(p, 1.0f, 1, 0, {FillLoad(1.0f, 20.0f)});
    AddStage(p, 100.0f, 20, 2);
    return p;
}

TEST(DrainedCalculation, ConsolidatesFasterThanWithoutDrains) {
    test::FakePlatform os;
    project::ProjectData plain = DrainProject(false);
    RunCalculation(kCsv, plain);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    project::ProjectData drained = DrainProject(true);
    RunCalculation(kCsv, drained);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    EXPECT_GT(TheEngineState().DrainCount, 0);

    const std::vector<double> without = Settlements(plain);
    const std::vector<double> with = Settlements(drained);
    ASSERT_EQ(without.size(), 20u);
    ASSERT_EQ(with.size(), 20u);
    for (std::size_t k = 0; k < with.size(); ++k) EXPECT_GT(with[k], without[k]) << k;
    // Vertical drainage alone reaches Tv = 0.05 (about a quarter); the drains Th = 1.7.
    const double final = 1e-3 * 20.0 * 10.0;
    EXPECT_LT(without.back(), 0.4 * final);
    EXPECT_NEAR(with.back(), final, 0.02 * final);
}

TEST(DrainedCalculation, AThinLayerFollowsBarronsIdealDrain) {
    // One element of 0.2 m with both faces closed: no vertical drainage at all, so the drain
    // cell alone consolidates it, and the degree of consolidation is settlement over its end
    // value mv q H. Loaded in a stage of 0.001 day, then 600 days in steps of half a day.
    // The cell is a 30-point difference line whose length comes from the tabulated ratio
    // (about n / F(n)); over these 600 days (Th up to 1) it stays within 0.025 of
    // U = 1 - exp(-8 Th / F(n)), Th = ch t / de^2, ch = k / (mv gw) = cv. Measured: about 0.018.
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.TopDrainage = 0;
    p.Layers.BottomDrainage = 0;
    project::ModelRecord layer = Model1Layer(0.0f, 1, 1e-3f, 0.005f);
    GiveDrains(layer, 1.5f, 0.1695f);  // de = 1.695: n = 10
    AddLayer(p, layer);
    p.Layers.BottomElevation = -0.2f;
    AddStage(p, 0.001f, 1, 0, {FillLoad(1.0f, 10.0f)});
    AddStage(p, 600.0f, 1200, 2);
    RunCalculation(kCsv, p);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    const double de = 1.13 * 1.5;
    const double n = de / static_cast<double>(0.1695f);
    const double ch = static_cast<double>(0.005f);
    const double final = static_cast<double>(1e-3f) * 10.0 * 0.2;
    double worst = 0.0;
    for (const project::ResultStep& step : p.Results.Steps) {
        const double th = ch * static_cast<double>(step.Time) / (de * de);
        const double barron = 1.0 - std::exp(-8.0 * th / BarronF(n));
        worst = std::fmax(worst, std::fabs(-step.Displacement / final - barron));
    }
    std::printf("thin drained layer: largest |U - U_Barron| = %.4f\n", worst);
    RecordProperty("worst_difference", std::to_string(worst));
    EXPECT_LE(worst, 0.025);
    EXPECT_GT(-p.Results.Steps(p.Results.StepCount).Displacement / final, 0.99);
}

TEST(DrainedCalculation, ADrainedDrainageLayerEndsInTheDrainPhase) {
    // A layer of the drainage model cannot form a cell: its factor is zero and the drain
    // phase divides by it.
    test::FakePlatform os;
    project::ProjectData p = DrainProject(false);
    project::ModelRecord sand = testing::Layer(0, -10.0f, 1, 19.0f);
    GiveDrains(sand, 1.5f, 0.05f);
    AddLayer(p, sand);
    p.Layers.BottomElevation = -12.0f;
    RunCalculation(kCsv, p);
    EXPECT_EQ(TheEngineState().EngineError, 20005);
}

// ---- creep ----------------------------------------------------------------------------------

/// A 2 m normally consolidated Cc layer in two elements drained at both faces, under 30
/// kN/m^2 for 3000 days.
project::ProjectData CreepProject(int secondaryMode) {
    project::ProjectData p = NewProject();
    project::ModelRecord layer = CcLayer(3, 0.0f, 2, 1.5f, 0.6f, 0.06f, 1.0f, 1.0f);
    layer.SecondaryMode = static_cast<std::int16_t>(secondaryMode);
    // alpha and V0 keep the creep rate of a step (V0 exp(f / alpha) dt) well below alpha.
    layer.Alpha = 0.02f;
    layer.V0 = 1e-9f;
    AddLayer(p, layer);
    p.Layers.BottomElevation = -2.0f;
    AddStage(p, 1.0f, 1, 0, {FillLoad(1.5f, 20.0f)});
    AddStage(p, 3000.0f, 300, 2);
    return p;
}

TEST(CreepCalculation, SettlementGoesOnAfterConsolidation) {
    test::FakePlatform os;
    project::ProjectData primary = CreepProject(0);
    RunCalculation(kCsv, primary);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    const std::vector<double> s0 = Settlements(primary);
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        project::ProjectData creep = CreepProject(mode);
        RunCalculation(kCsv, creep);
        ASSERT_EQ(TheEngineState().EngineError, 0);
        const std::vector<double> s = Settlements(creep);
        ASSERT_EQ(s.size(), s0.size());
        // Without creep the settlement has stopped in the last thousand days; with it the
        // last thousand days still add at least a millimetre.
        const std::size_t last = s.size() - 1;
        const std::size_t before = last - 100;
        EXPECT_LT(std::fabs(s0[last] - s0[before]), 1e-4);
        EXPECT_GT(s[last] - s[before], 1e-3);
    }
}

TEST(CreepCalculation, ZeroAlphaIsASettlementFault) {
    test::FakePlatform os;
    project::ProjectData p = CreepProject(2);  // the rate form is not checked for alpha
    p.Layers.Models(1).Alpha = 0.0f;
    RunCalculation(kCsv, p);
    EXPECT_EQ(TheEngineState().EngineError, 20006);
}

// ---- stress file ----------------------------------------------------------------------------

/// Two constant-mv layers (tops 0 and -4, bottom -10) with the stress file switched on.
project::ProjectData StressProject() {
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(0.0f, 4, 1e-3f, 10.0f));
    AddLayer(p, Model1Layer(-4.0f, 6, 5e-4f, 10.0f));
    p.Layers.BottomElevation = -10.0f;
    p.Property.UseStressFile = kTrue;
    p.Property.StressFile = kStressFile;
    AddStage(p, 60.0f, 60, 2);
    return p;
}

TEST(StressFileCalculation, TheExampleFileLoadsAtItsTimes) {
    test::FakePlatform os;
    os.text.Put(kStressFile,
                "FLOATPOINT 0.0 0.0\nFT 0 -10 10 -20 20\nTIME 0\nL1 5.0\nL2 5.0\n"
                "TIME 30\nL1 12.0\nL2 10.0\n");
    project::ProjectData p = StressProject();
    RunCalculation(kCsv, p);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    const std::vector<double> s = Settlements(p);
    ASSERT_EQ(s.size(), 60u);
    // The time-0 record is initial stress: it compresses nothing. The record of day 30 is
    // applied in the step ending on day 30 and consolidated by day 60 (cv 10, Tv 12).
    EXPECT_NEAR(s[28], 0.0, 1e-7);
    EXPECT_GT(s[29], 0.0);
    EXPECT_NEAR(s.back(), 1e-3 * 12.0 * 4.0 + 5e-4 * 10.0 * 6.0, 1e-4);
}

TEST(StressFileCalculation, FilesThatCannotBeUsed) {
    struct Case {
        const char* text;  // nullptr: no file
        std::int16_t code;
        const char* why;
    } cases[] = {
        {nullptr, 7002, "the stress file does not exist"},
        {"L1 5\nTIME 0\nL1 5\nL2 5\n", 7003, "a value before the first record"},
        {"TIME 0\nL1 5\nL2 5\nTIME 30\nL1 12\n", 20002, "a later record without layer 2"},
        {"TIME 0\nL1 5\n", 20001, "an initial record without layer 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::FakePlatform os;
        if (c.text != nullptr) os.text.Put(kStressFile, c.text);
        project::ProjectData p = StressProject();
        RunCalculation(kCsv, p);
        EXPECT_EQ(TheEngineState().EngineError, c.code);
    }
}

// ---- self-weight deposition -----------------------------------------------------------------

/// Ground (model 1, 0 to -4) and, above it, 2 m of soil to be deposited (model 3, 2 to 0) in
/// four elements; a long second stage lets everything consolidate. The water table lies at the
/// bottom, so that soil which is not weighted has no buoyancy to make its stress negative.
project::ProjectData SelfWeightProject() {
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = -4.0f;
    project::ModelRecord fill = CcLayer(3, 2.0f, 4, 2.0f, 0.5f, 0.05f, 1.0f, 0.5f, 16.0f);
    GiveDrains(fill, 1.0f, 0.05f);
    AddLayer(p, fill);
    AddLayer(p, Model1Layer(0.0f, 4, 1e-3f, 1.0f));
    p.Layers.BottomElevation = -4.0f;
    AddStage(p, 10.0f, 10, 2);
    AddStage(p, 200.0f, 20, 2);
    return p;
}

constexpr char kDepositionFile[] =
    "CALCZIZYU 1\n"
    "INILEVEL 0.0\n"
    "MATERIAL\n"
    "  silt 2.0 0.5 3.0 2.6 1.0\n"
    "END\n"
    "LOADDATA\n"
    "  lower 3 1.0 1\n"
    "  upper 3.5 2.0 1\n"
    "END\n";

/// What a self-weight run may change in the project: the results and, by the input checks, a
/// derived Cvs.
project::ProjectData WithoutRunChanges(project::ProjectData p, const project::ProjectData& read) {
    p.Results = read.Results;
    for (int b = 1; b <= p.Layers.Models.Count() && b <= read.Layers.Models.Count(); ++b) {
        p.Layers.Models(b).Cvs = read.Layers.Models(b).Cvs;
    }
    return p;
}

TEST(SelfWeightCalculation, DepositsLoadByLoadAndPutsTheProjectBack) {
    test::FakePlatform os;
    os.text.Put(kDefinitions, kDepositionFile);
    const project::ProjectData read = SelfWeightProject();
    project::ProjectData p = read;
    RunCalculation(kCsv, p);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    const EngineState& st = TheEngineState();
    // Every element of thickness is deposited; the top boundary element above the level never
    // consolidated, so nothing deposits it.
    for (int i = 1; i <= st.ElemCount; ++i) {
        const bool held = st.ElemThick(i) == 0.0 && st.ElemMidZ(i) > 0.0;
        EXPECT_EQ(st.ElemPending(i), held ? kTrue : kFalse) << i;
    }
    // Both loads are due by day 4 (steps of a day): the first deposits up to 1.0 in step 3,
    // the second the rest in step 4. The surface is the deposited thickness less the
    // settlement so far.
    const double deposited[] = {0.0, 0.0, 1.0, 2.0, 2.0, 2.0};
    ASSERT_GE(p.Results.StepCount, 6);
    for (int k = 1; k <= 6; ++k) {
        const project::ResultStep& step = p.Results.Steps(k);
        EXPECT_NEAR(step.Bank - step.Displacement, deposited[k - 1], 1e-5) << k;
    }
    EXPECT_LT(p.Results.Steps(p.Results.StepCount).Displacement, 0.0);
    // Every layer holds again what was read: model types, drains, unit weights, all of it.
    EXPECT_EQ(WithoutRunChanges(p, read), read);
    // And the file written back differs from the one of the project as read only in its
    // results.
    project::ProjectData written = p;
    written.Results = read.Results;
    project::WriteProject("/site/after.kvp", written, engine::ModelFileLines);
    project::WriteProject("/site/read.kvp", read, engine::ModelFileLines);
    ASSERT_TRUE(os.text.Has("/site/read.kvp"));
    EXPECT_EQ(os.text.Lines("/site/after.kvp"), os.text.Lines("/site/read.kvp"));
}

TEST(SelfWeightCalculation, OnlyTheSwitchHoldsBackEveryElement) {
    // "CALCZIZYU 1" alone puts the initial level at -1e10: every element lies above it and is
    // held back for the whole calculation, and the surface starts down there.
    test::FakePlatform os;
    os.text.Put(kDefinitions, "CALCZIZYU 1\n");
    const project::ProjectData read = SelfWeightProject();
    project::ProjectData p = read;
    RunCalculation(kCsv, p);
    ASSERT_EQ(TheEngineState().EngineError, 0);
    const EngineState& st = TheEngineState();
    ASSERT_GT(st.ElemCount, 0);
    for (int i = 1; i <= st.ElemCount; ++i) {
        EXPECT_EQ(st.ElemPending(i), kTrue) << i;
        EXPECT_EQ(st.ElemConsol(i), 0) << i;
    }
    EXPECT_EQ(st.SurfaceLevel, -1e10);
    EXPECT_EQ(WithoutRunChanges(p, read), read);
}

TEST(SelfWeightCalculation, FaultsOfTheDefinitions) {
    struct Case {
        const char* text;
        std::int16_t code;
        const char* why;
    } cases[] = {
        {"CALCZIZYU 1\nMATERIAL\n  silt 2.0 0.5 3.0 2.6 1.0\n", 20000, "an unclosed block"},
        {"CALCZIZYU 1\nINILEVEL 0\nLOADDATA\n  a 3 1.0 2\nEND\n", 20002,
         "a material beyond the table"},
        {"CALCZIZYU 1\nLOADDATA\n  a 5 1 0\n  b 3 2 0\nEND\n", 8001, "loads out of order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::FakePlatform os;
        os.text.Put(kDefinitions, c.text);
        const project::ProjectData read = SelfWeightProject();
        project::ProjectData p = read;
        RunCalculation(kCsv, p);
        EXPECT_EQ(TheEngineState().EngineError, c.code);
        EXPECT_EQ(WithoutRunChanges(p, read), read) << "a fault path puts the project back too";
    }
}

}  // namespace
}  // namespace bermwise::engine
