// tests/engine/step_update_test.cpp - the element state after a step: stresses, yield stresses,
// states, void ratios, thicknesses, settlement and the submergence load.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "engine/control/calculation.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::NewProject;

// The step's new effective stress follows from three of these fields as stress + loadPore - pore:
// with 40, 30 and 10 it becomes 60.
struct Element {
    int consol;
    int model;
    double stress;
    double yield;
    double pore;      // solved pore pressure of the step
    double loadPore;  // previous pore pressure plus the step's load
    double dSettle;
};

// With thickness 2 and e0 of 1, a compression d lowers the void ratio by (1 + 1) d / 2 = d, which
// keeps expected values easy to work out.
void SetElement(int i, const Element& e) {
    EngineState& st = TheEngineState();
    st.ElemConsol(i) = static_cast<std::int16_t>(e.consol);
    st.ElemModel(i) = static_cast<std::int16_t>(e.model);
    st.ElemStress(i) = e.stress;
    st.ElemYield(i) = e.yield;
    st.ElemPore(i) = e.pore;
    st.ElemSettle(i) = 0;
    st.ElemThick(i) = 2;
    st.ElemE0(i) = 1;
    st.ElemVoid(i) = 1;
    st.ElemCr(i) = -1;  // no strain hardening unless a test asks for it
    // A consolidating element starts in state 3, so a case that expects 2 or -2 proves that the
    // update moved it; other elements start in state 1 and are expected to stay there.
    st.ElemState(i) = e.consol == 1 ? 3 : 1;
}

struct StateCase {
    const char* name;
    Element e;
    double stress;
    double yield;
    int state;
};

class UpdateStressStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(UpdateStressStateTest, MovesStressYieldStressAndState) {
    const StateCase& c = GetParam();
    EngineState& st = TheEngineState();
    st.ElemCount = 1;
    SetElement(1, c.e);
    ElemTable<double> loadPore;
    ElemTable<double> dSettle;
    loadPore(1) = c.e.loadPore;
    dSettle(1) = c.e.dSettle;
    UpdateStressState(st, loadPore, dSettle);
    // The sums can round in the last bits, as in 40 + 19.99995 - 10, so stresses are compared
    // within a few units of the last place, while the carried pressure must be exact.
    EXPECT_DOUBLE_EQ(st.ElemStress(1), c.stress);
    EXPECT_DOUBLE_EQ(st.ElemYield(1), c.yield);
    EXPECT_EQ(st.ElemState(1), c.state);
    EXPECT_EQ(loadPore(1), c.e.pore);  // the carry-over into the next step
    EXPECT_EQ(st.ElemSettle(1), c.e.dSettle);
}

// Past the yield stress the yield stress follows: 40 + 30 - 10 = 60 replaces 50. A stress of
// 49.99995 counts as at yield but is stored unrounded. Unloading gives 60 + 5 - 10 = 55, keeps the
// yield stress 60, and the sign of the compression decides between 2 and -2.
INSTANTIATE_TEST_SUITE_P(
    States, UpdateStressStateTest,
    ::testing::Values(
        StateCase{"LoadedPastTheYieldStress", {1, 1, 40, 50, 10, 30, 0.01}, 60, 60, 3},
        StateCase{"JustBelowTheYieldStressCountsAsAtIt",
                  {1, 1, 40, 50, 10, 19.99995, 0.01},
                  49.99995,
                  50,
                  3},
        StateCase{"UnloadedBelowTheYieldStress", {1, 1, 60, 60, 10, 5, 0.0}, 55, 60, 2},
        StateCase{"SwellingBelowTheYieldStress", {1, 1, 60, 60, 10, 5, -0.001}, 55, 60, -2},
        StateCase{"ADrainageElementKeepsStateOne", {0, 0, 40, 50, 0, 20, 0.0}, 60, 60, 1},
        StateCase{"ADrainageElementKeepsItsLargestStress", {0, 0, 60, 60, 0, -10, 0.0}, 50, 60, 1}),
    [](const ::testing::TestParamInfo<StateCase>& param) { return param.param.name; });

TEST(UpdateStressState, LowersTheVoidRatioExceptOfZeroThicknessElements) {
    EngineState& st = TheEngineState();
    st.ElemCount = 2;
    SetElement(1, {1, 1, 40, 40, 0, 10, 0.05});
    SetElement(2, {0, 0, 40, 40, 0, 10, 0.05});
    // The formula divides by the thickness, so an element without any has to be skipped and keeps
    // its void ratio of 1.
    st.ElemThick(2) = 0;
    ElemTable<double> loadPore;
    ElemTable<double> dSettle;
    loadPore(1) = loadPore(2) = 10;
    dSettle(1) = dSettle(2) = 0.05;
    UpdateStressState(st, loadPore, dSettle);
    // Worked out, this is 1 - 2 x 0.05 / 2 = 0.95.
    EXPECT_DOUBLE_EQ(st.ElemVoid(1), 1 - 2 * 0.05 / 2);
    EXPECT_EQ(st.ElemVoid(2), 1.0);
}

// The void ratios of a column, each to the bit of its own formula; the elements too thin to
// count keep theirs and, with numbers that would divide by zero or overflow, raise no flag.
TEST(UpdateStressState, TheVoidRatiosOfAColumnAreTheirFormulasAndTheThinOnesRaiseNoFlag) {
    EngineState& st = TheEngineState();
    const struct {
        double thick;
        double e0;
        double dSettle;
        double voidRatio;
    } column[] = {{2, 1, 0.05, 1},           {0, 1, 0.05, 1.7},       {0.37, 2.2, 0.0131, 2.1},
                  {0.0001, 1e300, 1e300, 3}, {1.3, 0.9, -0.002, 0.8}, {-1, 1, 0.05, 0.6},
                  {0, 0, -1.7e308, 1.7e308}};
    st.ElemCount = static_cast<std::int16_t>(std::size(column));
    ElemTable<double> loadPore;
    ElemTable<double> dSettle;
    for (int i = 1; i <= st.ElemCount; ++i) {
        // Elements that neither consolidate nor have a soil model keep the rest of the update
        // simple, so a raised flag points to the void ratio.
        SetElement(i, {0, 0, 40, 40, 0, 10, 0});
        st.ElemThick(i) = column[i - 1].thick;
        st.ElemE0(i) = column[i - 1].e0;
        st.ElemVoid(i) = column[i - 1].voidRatio;
        loadPore(i) = 10;
        dSettle(i) = column[i - 1].dSettle;
    }
    std::feclearexcept(FE_ALL_EXCEPT);
    UpdateStressState(st, loadPore, dSettle);
    // The inexact flag is left out of the check because ordinary rounding raises it. The thin
    // elements' numbers would raise the others if the formula were evaluated for them and its
    // result then thrown away.
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID), 0);
    for (int i = 1; i <= st.ElemCount; ++i) {
        SCOPED_TRACE(i);
        const auto& c = column[i - 1];
        // The limit is strict: a thickness of exactly 0.0001 counts as too thin, and so do zero
        // and -1.
        const double expected =
            c.thick > 0.0001 ? c.voidRatio - (c.e0 + 1) * c.dSettle / c.thick : c.voidRatio;
        // Comparing bits rather than values within a tolerance holds the update to this order of
        // operations; regrouping the terms could change the last bit.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(st.ElemVoid(i)),
                  std::bit_cast<std::uint64_t>(expected));
    }
}

TEST(UpdateStressState, TheCcModelHardensBeyondItsElasticStrainAndKeepsAStressFloor) {
    EngineState& st = TheEngineState();
    st.ElemCount = 1;
    // Over-consolidated Cc element: e0 1, Cc 0.6, Cs 0.06, initial stress 20, pc0 40.
    SetElement(1, {1, 3, 30, 40, 0, 0, 0.02});
    // Zero instead of the -1 from SetElement switches the strain hardening on.
    st.ElemCr(1) = 0;
    st.ElemCc(1) = 0.6;
    st.ElemCs(1) = 0.06;
    st.ElemInitStress(1) = 20;
    st.ElemInitYield(1) = 40;
    st.ElemStrain0(1) = 0;
    st.ElemSettle(1) = 0.04;  // total strain (0.04 + 0.02) / 2 = 0.03
    ElemTable<double> loadPore;
    ElemTable<double> dSettle;
    dSettle(1) = 0.02;
    UpdateStressState(st, loadPore, dSettle);
    // The stress stays at 30, below the yield stress of 40, so the rise checked next comes from
    // strain alone and not from the load.
    ASSERT_EQ(st.ElemState(1), 2);
    // pn = pc0 10^((1 + e0) (et - we) / Cc), we = Cs / (1 + e0) log10(pc0 / sigma'0).
    const double we = 0.06 / 2 * std::log10(2.0);
    // In numbers, we is 0.03 x 0.301 = 0.00903, the exponent is 2 x 0.02097 / 0.6 = 0.0699, and
    // the yield stress rises from 40 to about 47.
    const double pn = 40 * std::pow(10.0, 2 * (0.03 - we) / 0.6);
    EXPECT_NEAR(st.ElemYield(1), pn, 1e-9);

    // Driven to zero stress, the Cc element is floored at 0.0001 (or its lower initial stress).
    for (const double initial : {20.0, 0.00005}) {
        SCOPED_TRACE(initial);
        SetElement(1, {1, 3, 10, 40, 15, 5, -0.01});
        st.ElemInitStress(1) = initial;
        // This must be set again in each round because the update overwrites it with the solved
        // pressure 15. With 5 the stress becomes 10 + 5 - 15 = 0, and the floor applies.
        loadPore(1) = 5;
        dSettle(1) = -0.01;
        UpdateStressState(st, loadPore, dSettle);
        EXPECT_EQ(st.ElemStress(1), initial < 0.0001 ? initial : 0.0001);
    }
}

TEST(UpdateCurrentThickness, FollowsTheCompressionOfEchLayersDownTo0_0001) {
    project::ProjectData p = NewProject();
    AddLayer(p, testing::Model1Layer(10, 1, 0.001f, 1));
    AddLayer(p, testing::Model1Layer(5, 1, 0.001f, 1));
    p.Layers.Models(1).Ech = kTrue;
    EngineState& st = TheEngineState();
    st.ElemCount = 4;
    const int layers[4] = {0, 1, 1, 2};
    // Layer 0 has no entry in the layer table, which counts from 1, so the update must pass over
    // such an element before it looks up a layer.
    for (int i = 1; i <= 4; ++i) {
        st.ElemPropLayer(i) = static_cast<std::int16_t>(layers[i - 1]);
        st.ElemCurThick(i) = 1;
    }
    ElemTable<double> dSettle;
    dSettle(1) = dSettle(2) = dSettle(4) = 0.25;
    // More than the element's whole thickness: 1 - 1.5 would be negative, so the floor of 0.0001
    // takes over.
    dSettle(3) = 1.5;
    UpdateCurrentThickness(st, dSettle, p);
    EXPECT_EQ(st.ElemCurThick(1), 1.0);  // boundary element: no layer
    EXPECT_EQ(st.ElemCurThick(2), 0.75);
    EXPECT_EQ(st.ElemCurThick(3), 0.0001);
    EXPECT_EQ(st.ElemCurThick(4), 1.0);  // its layer does not follow the compression
}

TEST(UpdateSettlement, TheFirstStepsSettlementDoesNotLowerTheSurface) {
    EngineState& st = TheEngineState();
    st.ElemCount = 2;
    st.SurfaceLevel = 12;
    Table<double> stepSettle(3);
    st.ElemSettle(1) = 0.1;
    st.ElemSettle(2) = 0.2;
    // The step's settlement is the sum over the elements since the start, 0.1 + 0.2 = 0.3, not the
    // increment of this step.
    UpdateSettlement(st, 1, stepSettle);
    EXPECT_NEAR(stepSettle(1), 0.3, 1e-15);
    EXPECT_EQ(st.SurfaceLevel, 12.0);
    st.ElemSettle(2) = 0.4;
    UpdateSettlement(st, 2, stepSettle);
    EXPECT_NEAR(stepSettle(2), 0.5, 1e-15);
    // The surface sinks by the increase between the two steps, 0.5 - 0.3 = 0.2, and so goes from
    // 12 to 11.8.
    EXPECT_NEAR(st.SurfaceLevel, 11.8, 1e-12);
}

TEST(ComputeBuoyLoad, IsTheSettlementIncrementWhileTheSurfaceStandsAboveTheWater) {
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 5;
    // The load is the settlement increment times this factor, taken as negative: step 2 gives
    // -(0.3 - 0.1) x 9 = -1.8. Step 1 has no step before it and gives 0.
    p.Property.FloatFactor = 9.0f;
    EngineState& st = TheEngineState();
    Table<double> stepSettle(3);
    Table<double> buoy(3);
    stepSettle(1) = 0.1;
    stepSettle(2) = 0.3;
    stepSettle(3) = 0.35;
    const struct {
        int s;
        double surface;
        double expected;
    } cases[] = {{1, 8, 0.0},
                 {2, 8, -0.2 * 9},
                 {3, 5, 0.0},
                 {3, 5.0000001, 0.0},  // as a 32-bit float it is the water level
                 {3, 5.001, -0.05 * 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.s << " surface " << c.surface);
        st.SurfaceLevel = c.surface;
        // The 77 stands in the table beforehand, so an expected 0 proves that the function writes
        // the entry even when there is no load.
        buoy(c.s) = 77;
        ComputeBuoyLoad(st, c.s, stepSettle, buoy, p);
        EXPECT_NEAR(buoy(c.s), c.expected, 1e-12);
    }
}

}  // namespace
}  // namespace bermwise::engine
