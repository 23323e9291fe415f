// tests/engine/ext/self_weight_test.cpp - holding soil back above the initial level,
// depositing it load by load, and putting the project's layers back afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/control/calculation.h"
#include "tests/engine/ext/ext_fixtures.h"

namespace bermwise::engine {
namespace {

using testing::FreshEngineState;
using testing::MakeLayer;
using testing::MakeProject;
using testing::SetColumn;

// Checks how soil above an initial level is taken out of a calculation and laid back.
// StartSelfWeight holds back the elements and turns their layers into water, ApplyDeposition
// releases them load by load, and EndSelfWeight restores the layers from the copies kept in
// SelfWeightDefs. The elements live in one shared EngineState, which FreshEngineState resets and
// TheEngineState reaches again. The order matters: a deposit gives back the models that the start
// saved.
TEST(StartSelfWeight, HoldsBackWhatLiesAboveTheInitialLevel) {
    struct Case {
        double mid;
        bool held;
        const char* why;
    } cases[] = {
        {5.0, false, "a mid-point at the level stays"},
        {5.01, true, "just above is held back"},
        {std::nextafter(5.0, 6.0), true, "the smallest step above counts"},
        {4.99, false, "below stays"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EngineState& st = FreshEngineState();
        SetColumn(st, 10.0, {{1, 1.0, 1, 3}});
        st.ElemMidZ(1) = c.mid;
        project::ProjectData project = MakeProject({MakeLayer(10.0f, 3)}, 0.0f);
        SelfWeightDefs defs;
        defs.CalcSelfWeight = kTrue;
        defs.IniLevel = 5.0;
        StartSelfWeight(st, project, defs);
        EXPECT_EQ(st.ElemPending(1), c.held ? kTrue : kFalse);
        EXPECT_EQ(st.ElemWasConsol(1), c.held ? kTrue : kFalse);
        // Held back means taken out of consolidation: flag 0, model 0 and state 1. The former
        // model 3 moves to ElemSavedModel, from which a later deposit brings it back.
        EXPECT_EQ(st.ElemConsol(1), c.held ? 0 : 1);
        EXPECT_EQ(st.ElemModel(1), c.held ? 0 : 3);
        EXPECT_EQ(st.ElemState(1), c.held ? 1 : 3);
        EXPECT_EQ(st.ElemSavedModel(1), c.held ? 3 : 0);
    }
}

// A layer is judged as a whole by its mid-elevation, with the same strict comparison as an
// element: 11 is above 5 and is held, 5 is not above 5 and stays.
TEST(StartSelfWeight, LayersAboveTheLevelBecomeWaterUntilDeposited) {
    EngineState& st = FreshEngineState();
    // Layer 1 from 12 to 10 (mid 11), layer 2 from 10 to 0 (mid 5), initial level 5.
    SetColumn(st, 12.0, {{1, 2.0, 1, 4}, {2, 10.0, 1, 1}});
    project::ProjectData project = MakeProject({MakeLayer(12.0f, 4), MakeLayer(10.0f, 1)}, 0.0f);
    project.Layers.Models(1).UnitWeight = 17.5f;
    project.Layers.Models(2).Drains = kTrue;
    SelfWeightDefs defs;
    defs.IniLevel = 5.0;
    StartSelfWeight(st, project, defs);
    const project::ModelRecord& held = project.Layers.Models(1);
    EXPECT_EQ(held.ModelType, 0);
    EXPECT_EQ(held.Drains, kTrue);
    EXPECT_EQ(held.UnitWeight, 9.8f);
    const project::ModelRecord& kept = project.Layers.Models(2);
    EXPECT_EQ(kept.ModelType, 1) << "mid-elevation exactly at the level stays";
    EXPECT_EQ(kept.Drains, kTrue);
    EXPECT_EQ(kept.UnitWeight, 18.0f);
    // What was read is kept for the end of the calculation, in the run's own record.
    EXPECT_EQ(held.SavedModelType, 0.0);
    EXPECT_EQ(kept.SavedModelType, 0.0);
    // Both layers are saved, the unchanged one too, so the saved tables can be indexed by layer
    // number.
    ASSERT_EQ(defs.SavedModelTypes.Count(), 2);
    EXPECT_EQ(defs.SavedModelTypes(1), 4);
    EXPECT_EQ(defs.SavedModelTypes(2), 1);
    ASSERT_EQ(defs.SavedDrains.Count(), 2);
    EXPECT_EQ(defs.SavedDrains(1), kFalse);
    EXPECT_EQ(defs.SavedDrains(2), kTrue);
    EXPECT_EQ(defs.SavedUnitWeight(1), 17.5f);
    EXPECT_EQ(defs.SavedUnitWeight(2), 18.0f);

    // EndSelfWeight leaves the layers as they were read.
    project::ModelRecord& layer1 = project.Layers.Models(1);
    EndSelfWeight(project, defs);
    EXPECT_EQ(layer1.ModelType, 4);
    EXPECT_EQ(project.Layers.Models(2).ModelType, 1);
    EXPECT_EQ(layer1.Drains, kFalse);
    EXPECT_EQ(layer1.UnitWeight, 17.5f);
    EXPECT_EQ(project.Layers.Models(2).Drains, kTrue);
    EXPECT_EQ(project.Layers.Models(2).UnitWeight, 18.0f);
}

TEST(EndSelfWeight, WithoutAStartChangesNothing) {
    project::ProjectData project = MakeProject({MakeLayer(12.0f, 4)}, 0.0f);
    // Set to kTrue so that a layer reset instead of left alone would show in the comparison of the
    // whole project.
    project.Layers.Models(1).Drains = kTrue;
    const project::ProjectData before = project;
    EndSelfWeight(project, SelfWeightDefs{});
    EXPECT_EQ(project, before);
}

// A column of soil to be deposited above 2.0 (layer 1: four elements of 0.5, from 4.0 down)
// over existing ground (layer 2: two elements of 1.0), initial level 2.0.
constexpr double kGw = 9.8;

// What a deposition test carries from one ApplyDeposition call to the next. The engine state is
// not a member because it is shared: a second SetUpDeposition resets the column that an earlier
// one prepared.
struct DepositionSetUp {
    project::ProjectData project;
    SelfWeightDefs defs;
    ElemTable<double> loadPore;
};

// The mid-points run 3.75, 3.25, 2.75, 2.25, 1.5 and 0.5 from element 1 down, so StartSelfWeight
// holds back elements 1 to 4 and, with its mid-elevation of 3.0, layer 1.
DepositionSetUp SetUpDeposition() {
    EngineState& st = FreshEngineState();
    SetColumn(st, 4.0,
              {{1, 0.5, 1, 3},
               {1, 0.5, 1, 3},
               {1, 0.5, 1, 3},
               {1, 0.5, 1, 3},
               {2, 1.0, 1, 3},
               {2, 1.0, 1, 3}});
    DepositionSetUp s;
    s.project = MakeProject({MakeLayer(4.0f, 3), MakeLayer(2.0f, 3)}, 0.0f);
    s.defs.CalcSelfWeight = kTrue;
    s.defs.IniLevel = 2.0;
    DepositMaterial material;
    material.InitVoidRatio = 2.0;
    material.CurveCoefA = 0.5;
    material.CurveCoefB = 3.0;
    material.WeightCoefA = 5.0;
    material.WeightCoefB = 1.0;  // unit weight (5 - 1) x 9.8 / 2 = 19.6
    s.defs.Materials.Append(material);
    s.defs.MaterialCount = 1;
    StartSelfWeight(st, s.project, s.defs);
    // What the pass start gives the elements: the drainage model's void ratio 2 for the held
    // back ones, the layer's for the ground.
    for (int i = 1; i <= 6; ++i) {
        st.ElemE0(i) = i <= 4 ? 2.0 : 1.5;
        st.ElemStress(i) = i <= 4 ? 0.0 : 30.0;
    }
    // The top of the ground in place. Loads given as a thickness are measured from here, and
    // ApplyDeposition raises it with the elements it releases.
    st.SurfaceLevel = 2.0;
    return s;
}

// Appends one load and keeps DepositCount equal to the table's size. Materials are numbered from
// 1, with 0 for none, and a unit weight of 0.0 leaves the material's own in force. The level is an
// elevation unless byThickness is set.
void AddDeposit(SelfWeightDefs& defs, double due, double level, int material,
                double unitWeight = 0.0, bool byThickness = false) {
    DepositLoad load;
    load.DueTime = due;
    load.Level = level;
    load.Material = material;
    load.UnitWeight = unitWeight;
    load.ByThickness = byThickness ? kTrue : kFalse;
    defs.Deposits.Append(load);
    defs.DepositCount = defs.Deposits.Count();
}

/// Which of the six elements are still held back.
std::vector<int> Pending() {
    std::vector<int> held;
    for (int i = 1; i <= 6; ++i) {
        if (TheEngineState().ElemPending(i) != 0) held.push_back(i);
    }
    return held;
}

TEST(ApplyDeposition, TwoLoadsDueInOneStepAreDepositedInTwoSteps) {
    DepositionSetUp s = SetUpDeposition();
    EngineState& st = TheEngineState();
    AddDeposit(s.defs, 10.0, 3.0, 1);
    AddDeposit(s.defs, 10.0, 4.0, 1);

    ApplyDeposition(st, kGw, 5.0, s.project, s.defs, s.loadPore);
    EXPECT_EQ(Pending(), (std::vector<int>{1, 2, 3, 4})) << "nothing due at time 5";
    EXPECT_EQ(s.defs.Deposits(1).Done, kFalse);

    ApplyDeposition(st, kGw, 10.0, s.project, s.defs, s.loadPore);
    EXPECT_EQ(s.defs.Deposits(1).Done, kTrue);
    EXPECT_EQ(s.defs.Deposits(2).Done, kFalse) << "only one load per step";
    EXPECT_EQ(Pending(), (std::vector<int>{1, 2})) << "mid-points 2.75 and 2.25 lie below 3";
    // The deposited material: its own stress on the logarithmic curve, its void ratio, the
    // saved model, normally consolidated.
    const double s0 = std::exp(-(2.0 - 3.0) / 0.5 / 0.434);
    for (int i : {3, 4}) {
        SCOPED_TRACE(i);
        // The exponent 1 / 0.5 / 0.434 is about 4.61, so the stress is about 100.3. The yield
        // stress equals it, which is what makes the soil normally consolidated.
        EXPECT_DOUBLE_EQ(st.ElemStress(i), s0);
        EXPECT_DOUBLE_EQ(st.ElemYield(i), s0);
        EXPECT_DOUBLE_EQ(st.ElemInitStress(i), s0);
        EXPECT_DOUBLE_EQ(st.ElemInitYield(i), s0);
        EXPECT_EQ(st.ElemE0(i), 2.0);
        EXPECT_EQ(st.ElemVoid(i), 2.0);
        EXPECT_EQ(st.ElemConsol(i), 1);
        EXPECT_EQ(st.ElemModel(i), 3);
        EXPECT_EQ(st.ElemState(i), 3);
    }
    // The layer gets its saved model and drainage back with the first load, although its elements
    // 1 and 2 are still held back.
    EXPECT_EQ(s.project.Layers.Models(1).ModelType, 3);
    EXPECT_EQ(s.project.Layers.Models(1).Drains, kFalse);
    // Weight 19.6: inside the deposit by the depth below its top 3.0, the whole 1.0 below it.
    const double w = 19.6;
    // The mid-points 2.75 and 2.25 lie 0.25 and 0.75 below the top 3.0, which gives 4.9 and 14.7.
    // The ground takes 19.6, and the elements still held back take nothing.
    const double q2[] = {0.0, 0.0, w * 0.25, w * 0.75, w * 1.0, w * 1.0};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_NEAR(s.loadPore(i), q2[i - 1], 1e-12) << i;
        EXPECT_NEAR(st.ElemPore(i), q2[i - 1], 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(st.SurfaceLevel, 3.0);

    ApplyDeposition(st, kGw, 11.0, s.project, s.defs, s.loadPore);
    EXPECT_EQ(s.defs.Deposits(2).Done, kTrue);
    EXPECT_TRUE(Pending().empty());
    // The second load fills 3.0 to 4.0. Elements 3 and 4 now lie below it and take its full 19.6,
    // so element 3 reaches 4.9 + 19.6 = 24.5.
    const double q3[] = {w * 0.25, w * 0.75, w * 1.0, w * 1.0, w * 1.0, w * 1.0};
    for (int i = 1; i <= 6; ++i) EXPECT_NEAR(s.loadPore(i), q2[i - 1] + q3[i - 1], 1e-12) << i;
    EXPECT_DOUBLE_EQ(st.SurfaceLevel, 4.0);

    // Nothing is left: further steps change nothing.
    ApplyDeposition(st, kGw, 12.0, s.project, s.defs, s.loadPore);
    EXPECT_DOUBLE_EQ(st.SurfaceLevel, 4.0);
}

TEST(ApplyDeposition, WhichElementsALoadDeposits) {
    struct Case {
        double level;
        // Changes what is compared as well as the datum: an elevation is held against element
        // mid-points, a thickness against element tops.
        bool byThickness;
        int loadMethod;
        std::vector<int> stillHeld;
        const char* why;
    } cases[] = {
        {3.0, false, 0, {1, 2}, "an elevation: mid-points below it"},
        {3.0, false, 1, {1}, "LoadMethod 1 raises the level by the settlement 0.3"},
        {3.25, false, 0, {1, 2}, "a mid-point at the level waits"},
        {0.5, true, 0, {1, 2, 3}, "a thickness: tops up to 0.5 above the current top 2.0"},
        {0.5, true, 1, {1, 2, 3}, "a thickness is not raised by the settlement"},
        {1.0, true, 0, {1, 2}, "a top exactly 1.0 above the current top is in"},
        {1.5, false, 0, {1, 2, 3, 4}, "below the current ground: nothing to deposit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DepositionSetUp s = SetUpDeposition();
        EngineState& st = TheEngineState();
        // The two ground elements have settled by 0.3 together. LoadMethod 1 lifts the elevation
        // 3.0 to 3.3, which passes the mid-point 3.25 of element 2 and leaves element 1 held.
        st.ElemSettle(5) = 0.1;
        st.ElemSettle(6) = 0.2;
        s.defs.LoadMethod = c.loadMethod;
        AddDeposit(s.defs, 0.0, c.level, 1, 0.0, c.byThickness);
        ApplyDeposition(st, kGw, 1.0, s.project, s.defs, s.loadPore);
        EXPECT_EQ(Pending(), c.stillHeld);
        EXPECT_EQ(s.defs.Deposits(1).Done, kTrue) << "a due load is used up even if empty";
        // The surface follows the released elements of 0.5 each, not the load's level: the load to
        // 3.25 ends at 3.0, and the one raised to 3.3 ends at 3.5.
        EXPECT_DOUBLE_EQ(st.SurfaceLevel, 2.0 + 0.5 * (4 - static_cast<int>(c.stillHeld.size())));
    }
}

TEST(ApplyDeposition, PowerFormAndTheLoadsOwnUnitWeight) {
    DepositionSetUp s = SetUpDeposition();
    EngineState& st = TheEngineState();
    // The curve is altered after StartSelfWeight has run and still counts, so the coefficients are
    // read when the load is deposited.
    s.defs.Materials(1).CurveForm = 1;
    s.defs.Materials(1).CurveCoefA = 4.0;
    s.defs.Materials(1).CurveCoefB = 0.2;
    AddDeposit(s.defs, 0.0, 2.5, 1, 16.0);
    ApplyDeposition(st, kGw, 1.0, s.project, s.defs, s.loadPore);
    // With the power form 1 + e = 4 s^-0.2, the void ratio 2 gives s = (3 / 4)^-5, about 4.21.
    EXPECT_DOUBLE_EQ(st.ElemStress(4), std::pow(3.0 / 4.0, -1.0 / 0.2));
    // The load's unit weight replaces the material's.
    EXPECT_NEAR(s.loadPore(4), 16.0 * 0.25, 1e-12);
    EXPECT_NEAR(s.loadPore(5), 16.0 * 0.5, 1e-12);
}

// Material 0 releases the elements without turning them into soil: they are no longer pending, but
// keep model 0 and do not consolidate. The load's own 15.0 still weighs on the ground below.
TEST(ApplyDeposition, WithoutMaterialTheDepositStaysDrainage) {
    DepositionSetUp s = SetUpDeposition();
    EngineState& st = TheEngineState();
    AddDeposit(s.defs, 0.0, 3.0, 0, 15.0);
    ApplyDeposition(st, kGw, 1.0, s.project, s.defs, s.loadPore);
    EXPECT_EQ(Pending(), (std::vector<int>{1, 2}));
    for (int i : {3, 4}) {
        EXPECT_EQ(st.ElemConsol(i), 0) << i;
        EXPECT_EQ(st.ElemModel(i), 0) << i;
        EXPECT_EQ(st.ElemPore(i), 0.0) << "a non-consolidating element takes no pore pressure";
    }
    EXPECT_EQ(s.project.Layers.Models(1).ModelType, 0) << "the layer is not brought back";
    EXPECT_EQ(s.project.Layers.Models(1).Drains, kTrue);
    // loadPore records the load for the drainage elements too, 3.75 here, though their ElemPore
    // stays zero.
    EXPECT_NEAR(s.loadPore(3), 15.0 * 0.25, 1e-12);
    EXPECT_NEAR(s.loadPore(6), 15.0 * 1.0, 1e-12);
    EXPECT_NEAR(st.ElemPore(6), 15.0, 1e-12);
}

TEST(ApplyDeposition, AMaterialBeyondTheTableIsATableFault) {
    DepositionSetUp s = SetUpDeposition();
    // The table holds one material, so number 2 must end in an exception and not in a deposit with
    // made-up soil.
    AddDeposit(s.defs, 0.0, 3.0, 2);
    EXPECT_THROW(ApplyDeposition(TheEngineState(), kGw, 1.0, s.project, s.defs, s.loadPore),
                 TableIndexError);
}

}  // namespace
}  // namespace bermwise::engine
