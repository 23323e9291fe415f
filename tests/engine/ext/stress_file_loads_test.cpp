// tests/engine/ext/stress_file_loads_test.cpp - the stress file's per-layer loads at pass start
// and during the steps, and the influence factors of its loaded rectangles.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "engine/control/loads.h"
#include "tests/engine/ext/ext_fixtures.h"

namespace bermwise::engine {
namespace {

using testing::FreshEngineState;
using testing::MakeLayer;
using testing::MakeProject;
using testing::SetColumn;

// The tests follow the stress file's effect from the smallest formula up: the factor under one
// corner, the factor of a whole rectangle, the sum per layer, and then the time records that load
// the elements. The helpers fill the engine state directly, so no file is read, and every test
// that uses the state starts from FreshEngineState. The time records are walked with a cursor the
// caller owns: ApplyInitialStressFileLoads takes the records due at the start, and
// ApplyStressFileLoads goes on from that cursor once per step. The expected values come from
// closed formulas or hand-added loads.
TEST(CornerInfluence, PublishedCornerFactors) {
    struct Case {
        double m, n, factor, tolerance;
        const char* why;
    } cases[] = {
        {1.0, 1.0, 0.1752, 5e-5, "square of side z (published to four places)"},
        {2.0, 2.0, 0.2325, 5e-5, "square of side 2 z"},
        {0.5, 0.5, 0.0840, 5e-5, "square of side z / 2"},
        {1.0, 2.0, 0.1999, 5e-5, "rectangle z by 2 z"},
        {2.0, 1.0, 0.1999, 5e-5, "the factor is symmetric in m and n"},
        {1e4, 1e4, 0.25, 1e-6, "a quarter of an infinite load"},
    };
    // m and n are the two sides divided by the depth, so one factor serves every rectangle of the
    // same proportions. The tolerance 5e-5 is half a unit in the fourth place, which is all that a
    // four-place table value can confirm.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(CornerInfluence(c.m, c.n), c.factor, c.tolerance);
    }
    // Growing sides approach the quarter from below, never passing it.
    double previous = 0.0;
    // Starting previous at 0 makes the first pass check that the factor is positive at side 0.25.
    // After the loop previous holds the factor at side 256, which must lie between 0.2499 and
    // 0.25.
    for (double side : {0.25, 1.0, 4.0, 16.0, 64.0, 256.0}) {
        const double f = CornerInfluence(side, side);
        EXPECT_GT(f, previous) << side;
        EXPECT_LT(f, 0.25) << side;
        previous = f;
    }
    EXPECT_GT(previous, 0.2499);
}

TEST(CornerInfluence, SignsAndZeroSides) {
    const double f = CornerInfluence(1.0, 2.0);
    // The factor is odd in each side, so two negative sides cancel. This lets one signed sum over
    // four corners serve points inside and outside a rectangle alike.
    EXPECT_DOUBLE_EQ(CornerInfluence(-1.0, 2.0), -f);
    EXPECT_DOUBLE_EQ(CornerInfluence(1.0, -2.0), -f);
    EXPECT_DOUBLE_EQ(CornerInfluence(-1.0, -2.0), f);
    // A side is zero when the point lies exactly on the line of an edge. That corner must then add
    // nothing.
    EXPECT_EQ(CornerInfluence(0.0, 2.0), 0.0);
    EXPECT_EQ(CornerInfluence(3.0, 0.0), 0.0);
}

TEST(CornerInfluence, WhereTheArctangentPassesAQuarterTurnNoFaultArises) {
    // Where m^2 n^2 = m^2 + n^2 + 1 the arctangent's quotient has a zero denominator. The factor
    // is continuous there; it must not raise a division by zero that would end the step.
    double m = 0.0;
    double n = 0.0;
    // m stays 0 until a pair is found, which ends both loops. Trials start above 1 because the
    // formula for the other side divides by trial^2 - 1: for 1.5 it gives sqrt(3.25 / 1.25), about
    // 1.612.
    for (double trial = 1.5; trial < 4.0 && m == 0.0; trial += 0.001) {
        double candidate = std::sqrt((trial * trial + 1.0) / (trial * trial - 1.0));
        for (int nudge = 0; nudge < 8 && m == 0.0; ++nudge) {
            const double h = trial * trial + candidate * candidate + 1.0;
            const double v = trial * candidate;
            // Only an exact zero counts here. A tiny non-zero denominator would divide without
            // raising the flag the test is about.
            if (h - v * v == 0.0) {
                m = trial;
                n = candidate;
            }
            candidate = std::nextafter(candidate, nudge % 2 == 0 ? 10.0 : 0.0);
        }
    }
    ASSERT_NE(m, 0.0) << "no exact zero denominator found to test";
    // The flags are sticky, so anything raised during the search has to be cleared before the one
    // call under test.
    std::feclearexcept(FE_ALL_EXCEPT);
    const double at = CornerInfluence(m, n);
    EXPECT_EQ(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
    // The denominator changes sign between these two neighbours. Taking the wrong branch of the
    // arctangent on either side would show as a jump far larger than 1e-8.
    EXPECT_NEAR(at, CornerInfluence(m, n * (1.0 + 1e-9)), 1e-8);
    EXPECT_NEAR(at, CornerInfluence(m, n * (1.0 - 1e-9)), 1e-8);
}

TEST(RectInfluence, CentreOfARectangleIsFourCorners) {
    // Point (0, 0) under the rectangle -10..10 by -20..20 at 5 below the surface.
    const double centre = RectInfluence(1.0, -5.0, 20.0, 40.0, 0.0 - 10.0, 0.0 - 20.0);
    EXPECT_NEAR(centre, 4.0 * CornerInfluence(2.0, 4.0), 1e-12);
    // The load scales the factor.
    EXPECT_NEAR(RectInfluence(30.0, -5.0, 20.0, 40.0, -10.0, -20.0), 30.0 * centre, 1e-10);
    // A point outside the rectangle gets less; a point far away nothing to speak of.
    const double beside = RectInfluence(1.0, -5.0, 20.0, 40.0, 15.0 - 10.0, 0.0 - 20.0);
    // A first corner at 5 puts the rectangle at 5..25 from the point, so the part from 0 to 5 has
    // to be subtracted: 2 * (CornerInfluence(5, 4) - CornerInfluence(1, 4)), positive but smaller
    // than at the centre.
    EXPECT_GT(beside, 0.0);
    EXPECT_LT(beside, centre);
    EXPECT_NEAR(RectInfluence(1.0, -5.0, 20.0, 40.0, 1000.0, 0.0), 0.0, 1e-6);
    // At the surface the depth is taken 0.001 below it; above it there is nothing.
    EXPECT_DOUBLE_EQ(RectInfluence(1.0, 0.0, 20.0, 40.0, -10.0, -20.0),
                     RectInfluence(1.0, -0.001, 20.0, 40.0, -10.0, -20.0));
    // At a depth of 0.001 the quarter's sides are 10000 and 20000, so each corner gives almost
    // 0.25 and the four together almost the full load.
    EXPECT_NEAR(RectInfluence(1.0, 0.0, 20.0, 40.0, -10.0, -20.0), 1.0, 1e-4);
    EXPECT_EQ(RectInfluence(1.0, 0.5, 20.0, 40.0, -10.0, -20.0), 0.0);
}

/// Stress-file state with the given layer mid-depths, rectangles and point.
project::ProjectData SetUpRectangles(EngineState& st, std::vector<RectLoadRecord> rects,
                                     std::vector<double> midDepths) {
    // The project's single layer does not have to match midDepths, since the depths are put into
    // the state by hand.
    project::ProjectData project = MakeProject({MakeLayer(0.0f, 1)}, -10.0f);
    project.Property.UseStressFile = kTrue;
    for (const RectLoadRecord& r : rects) st.RectLoads.Append(r);
    // The tables and their counts are separate fields and must be set together. An empty list also
    // leaves RectLoadsOn false.
    st.RectLoadCount = static_cast<std::int16_t>(rects.size());
    st.RectLoadsOn = st.RectLoadCount > 0 ? kTrue : kFalse;
    for (double d : midDepths) st.LayerMidDepth.Append(d);
    st.LayerDepthCount = static_cast<std::int16_t>(midDepths.size());
    // Step 1 ends at 10 and step 2 at 40, so a rectangle starting at 30 is idle in the first and
    // active in the second. The plan point is not set here; the expected factors rely on the fresh
    // state's point being (0, 0).
    st.StepTime.Resize(2);
    st.StepTime(1) = 10.0;
    st.StepTime(2) = 40.0;
    return project;
}

TEST(ComputeLayerInfluence, LargeRectangleFallsWithDepth) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project =
        SetUpRectangles(st, {{0.0, -50.0, 50.0, -50.0, 50.0}}, {0.0, -5.0, -30.0, -100.0});
    ASSERT_TRUE(ComputeLayerInfluence(st, 1, project));
    ASSERT_EQ(st.LayerInfluence.Count(), 4);
    EXPECT_NEAR(st.LayerInfluence(1), 1.0, 1e-4);
    // The mid-depths are listed from the surface down, so each factor must be smaller than the one
    // before it.
    for (int j = 2; j <= 4; ++j) EXPECT_LT(st.LayerInfluence(j), st.LayerInfluence(j - 1)) << j;
    EXPECT_GT(st.LayerInfluence(2), 0.99);
    EXPECT_NEAR(st.LayerInfluence(3), 4.0 * CornerInfluence(50.0 / 30.0, 50.0 / 30.0), 1e-12);
}

TEST(ComputeLayerInfluence, OverlapsAddUpToOneAndLaterRectanglesWait) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpRectangles(st,
                                                         {{0.0, -50.0, 50.0, -50.0, 50.0},
                                                          {0.0, -50.0, 50.0, -50.0, 50.0},
                                                          {30.0, -5.0, 5.0, -5.0, 5.0}},
                                                         {-1.0, -150.0});
    ASSERT_TRUE(ComputeLayerInfluence(st, 1, project));
    // At 150 below the surface a half side of 50 gives sides of 1/3. Each large rectangle then
    // contributes about 0.18, and the two about 0.36, well below the cap.
    const double one = 4.0 * CornerInfluence(50.0 / 150.0, 50.0 / 150.0);
    EXPECT_EQ(st.LayerInfluence(1), 1.0) << "two full loads near the surface are capped at 1";
    EXPECT_NEAR(st.LayerInfluence(2), 2.0 * one, 1e-12) << "deep down the two add up below 1";
    // The second call must build its sums afresh. Adding to the factors left by step 1 would count
    // the two large rectangles twice.
    ASSERT_TRUE(ComputeLayerInfluence(st, 2, project));  // at time 40 the third one is active
    const double third = 4.0 * CornerInfluence(5.0 / 150.0, 5.0 / 150.0);
    // Without a positive share of its own, the third rectangle could be left out and the next
    // check would still pass.
    ASSERT_GT(third, 0.0);
    EXPECT_NEAR(st.LayerInfluence(2), 2.0 * one + third, 1e-12);
}

TEST(ComputeLayerInfluence, FalseWithoutStressFileOrRectangles) {
    EngineState& st = FreshEngineState();
    project::ProjectData project = SetUpRectangles(st, {}, {-1.0});
    EXPECT_FALSE(ComputeLayerInfluence(st, 1, project));
    EngineState& st2 = FreshEngineState();
    project = SetUpRectangles(st2, {{0.0, -1.0, 1.0, -1.0, 1.0}}, {-1.0});
    // The rectangle stays switched on in the state, so only the project's switch can make the
    // result false.
    project.Property.UseStressFile = kFalse;
    EXPECT_FALSE(ComputeLayerInfluence(st, 1, project));
}

/// A column of two layers: a top boundary element, layer 1 (two consolidating elements), the
/// three elements of drainage layer 2, layer 3 (one element) and a bottom boundary element.
project::ProjectData SetUpLayeredColumn(EngineState& st) {
    // Each row starts with the layer number and the thickness. The thicknesses fit the layer tops
    // set below: 2 + 2 from 10 to 6, 0 + 1 + 0 from 6 to 5, and 3 from 5 to 2. The boundary
    // elements carry layer 0, which has no load value of its own.
    SetColumn(st, 10.0,
              {{0, 0.0, 0, 0},
               {1, 2.0, 1, 1},
               {1, 2.0, 1, 1},
               {2, 0.0, 0, 0},
               {2, 1.0, 0, 0},
               {2, 0.0, 0, 0},
               {3, 3.0, 1, 1},
               {0, 0.0, 0, 0}});
    project::ProjectData project =
        MakeProject({MakeLayer(10.0f, 1), MakeLayer(6.0f, 0), MakeLayer(5.0f, 1)}, 2.0f);
    project.Property.UseStressFile = kTrue;
    // Every element gets a different stress, so a load put on the wrong element shows. The yield
    // stress lies 15 above it, which a load of 20.5 passes and one of 5.5 does not.
    for (int j = 1; j <= st.ElemCount; ++j) {
        st.ElemStress(j) = 10.0 * j;
        st.ElemInitStress(j) = 10.0 * j;
        st.ElemInitYield(j) = 10.0 * j + 15.0;
        st.ElemYield(j) = 10.0 * j + 15.0;
    }
    return project;
}

// The loads are listed from layer 1 down. Records are kept in the order of the calls, without
// sorting, and the count follows the table.
void AddRecord(EngineState& st, double time, std::vector<double> loads) {
    LoadTimeRecord record;
    record.StartTime = time;
    for (double q : loads) record.LayerLoads.Append(q);
    st.LoadTimes.Append(record);
    st.LoadTimeCount = static_cast<std::int16_t>(st.LoadTimes.Count());
}

TEST(ApplyInitialStressFileLoads, TimeZeroRaisesInitialAndYieldStresses) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpLayeredColumn(st);
    AddRecord(st, 0.0, {20.0, 5.0, 1.0});
    AddRecord(st, -3.0, {0.5, 0.5, 0.5});  // also before the start
    AddRecord(st, 25.0, {100.0, 100.0, 100.0});
    std::int16_t cursor = 1;
    ApplyInitialStressFileLoads(st, cursor, project);
    EXPECT_EQ(cursor, 3) << "stops at the first record of a later time";
    // Per element: its load layer (boundary elements take the layer next to them).
    const double load[] = {20.5, 20.5, 20.5, 5.5, 5.5, 5.5, 1.5, 1.5};
    for (int j = 1; j <= 8; ++j) {
        SCOPED_TRACE(j);
        const double stress = 10.0 * j + load[j - 1];
        EXPECT_DOUBLE_EQ(st.ElemStress(j), stress);
        EXPECT_DOUBLE_EQ(st.ElemInitStress(j), stress);
        // Yield stresses 15 above the old stress: raised only where the load exceeds 15.
        const double yield = std::fmax(10.0 * j + 15.0, stress);
        EXPECT_DOUBLE_EQ(st.ElemInitYield(j), yield);
        EXPECT_DOUBLE_EQ(st.ElemYield(j), yield);
        // Loads from before the start belong to the initial state, so they leave no pore pressure
        // to drain.
        EXPECT_EQ(st.ElemPore(j), 0.0);
    }
}

TEST(ApplyStressFileLoads, ALaterRecordWaitsForTheFirstStepThatReachesIt) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpLayeredColumn(st);
    AddRecord(st, 0.0, {1.0, 1.0, 1.0});
    AddRecord(st, 25.0, {12.0, 7.0, 3.0});
    st.StepTime.Resize(3);
    st.StepTime(1) = 10.0;
    st.StepTime(2) = 20.0;
    st.StepTime(3) = 30.0;
    std::int16_t cursor = 1;
    ApplyInitialStressFileLoads(st, cursor, project);
    ASSERT_EQ(cursor, 2);
    ElemTable<double> loadPore;
    for (int s = 1; s <= 2; ++s) {
        ApplyStressFileLoads(st, s, cursor, loadPore, project);
        EXPECT_EQ(cursor, 2) << "not due before time 25";
        for (int j = 1; j <= 8; ++j) EXPECT_EQ(loadPore(j), 0.0);
    }
    ApplyStressFileLoads(st, 3, cursor, loadPore, project);
    EXPECT_EQ(cursor, 3);
    // Only the record of time 25 appears here, 12 and not 13 in layer 1, because the record of
    // time 0 went into the initial stresses.
    const double load[] = {12.0, 12.0, 12.0, 7.0, 7.0, 7.0, 3.0, 3.0};
    for (int j = 1; j <= 8; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(loadPore(j), load[j - 1]);
        // Only consolidating elements take the load first as pore pressure.
        EXPECT_EQ(st.ElemPore(j), st.ElemConsol(j) == 1 ? load[j - 1] : 0.0);
    }
    // Applied once: the next step finds the cursor past the last record.
    ApplyStressFileLoads(st, 3, cursor, loadPore, project);
    // A call with no record due also leaves the values already in loadPore as they are.
    EXPECT_EQ(loadPore(2), 12.0);
}

TEST(ApplyStressFileLoads, ARecordWithTooFewValuesIsATableFault) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpLayeredColumn(st);
    AddRecord(st, 0.0, {1.0, 1.0});  // no value for layer 3
    AddRecord(st, 5.0, {1.0, 1.0});
    st.StepTime.Resize(1);
    st.StepTime(1) = 10.0;
    std::int16_t cursor = 1;
    EXPECT_THROW(ApplyInitialStressFileLoads(st, cursor, project), TableIndexError);
    // The cursor is set by hand so that the second call meets record 2 whatever the failed call
    // did to it. Its time 5 is reached by the step ending at 10, so the record is due.
    cursor = 2;
    ElemTable<double> loadPore;
    EXPECT_THROW(ApplyStressFileLoads(st, 1, cursor, loadPore, project), TableIndexError);
}

TEST(ApplyStressFileLoads, NothingWithoutTheStressFileSwitch) {
    EngineState& st = FreshEngineState();
    project::ProjectData project = SetUpLayeredColumn(st);
    project.Property.UseStressFile = kFalse;
    AddRecord(st, 0.0, {1.0, 1.0, 1.0});
    st.StepTime.Resize(1);
    st.StepTime(1) = 10.0;
    std::int16_t cursor = 1;
    ApplyInitialStressFileLoads(st, cursor, project);
    ElemTable<double> loadPore;
    ApplyStressFileLoads(st, 1, cursor, loadPore, project);
    // The record of time 0 would be due at once, so an unmoved cursor and the starting stress 10 *
    // 2 show that both calls returned without touching it.
    EXPECT_EQ(cursor, 1);
    EXPECT_EQ(st.ElemStress(2), 20.0);
    EXPECT_EQ(loadPore(2), 0.0);
}

}  // namespace
}  // namespace bermwise::engine
