// tests/engine/ext/drains_test.cpp - the drain cells: the tabulated spacing ratio, the cell
// length of square and triangular patterns, the drained-element list, the cell equations, and
// the cell's consolidation against Barron's ideal drain.
#include "engine/core/drains.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/flow_equations.h"
#include "tests/engine/ext/ext_fixtures.h"

namespace bermwise::engine {
namespace {

using testing::BarronF;
using testing::ColumnElement;
using testing::FreshEngineState;
using testing::MakeLayer;
using testing::MakeProject;
using testing::SetCell;
using testing::SetColumn;

struct RatioCase {
    double x;
    double value;
    const char* why;
};

TEST(BarronRatio, BreakpointsEndValuesAndSegments) {
    const RatioCase cases[] = {
        {0.5, 6500.0, "below the table: the first value x 100"},
        {1.2, 6500.0, "the first breakpoint itself belongs to the flat start"},
        {1.27, 4000.0, "a breakpoint ends its segment and gives its own value"},
        {1.235, 5250.0, "half way between 65 and 40"},
        {2.0, 800.0, "breakpoint 2"},
        {2.5, 675.0, "half way between 8 and 5.5"},
        {4.0, 500.0, "the table's lowest value"},
        {10.0, 620.0, "breakpoint 10"},
        {30.0, 1060.0, "half way between 6.2 and 15"},
        {50.0, 1500.0, "the last breakpoint"},
        {50.000001, 1500.0, "just beyond the table: the last value x 100"},
        {1e6, 1500.0, "far beyond the table"},
    };
    for (const RatioCase& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_NEAR(BarronRatio(c.x), c.value, 1e-9 * c.value);
    }
    // The end values continue the table: no jump at either end.
    EXPECT_NEAR(BarronRatio(1.2 + 1e-9), 6500.0, 1e-3);
    EXPECT_NEAR(BarronRatio(50.0 - 1e-9), 1500.0, 1e-3);
}

TEST(DrainFactorOf, SquareAndTriangularPatternsGiveTheirCellDiameters) {
    struct Case {
        int pattern;
        double cellDiameter;  // 1.13 s square, 1.05 s triangular, s = 1.0
        double ratio;         // the table at n = cellDiameter / 0.05, worked by hand
    } cases[] = {
        {1, 1.13, (6.2 + (22.6 - 10.0) * 8.8 / 40.0) * 100.0},
        {-1, 1.13, (6.2 + (22.6 - 10.0) * 8.8 / 40.0) * 100.0},  // any non-zero is square
        {0, 1.05, (6.2 + (21.0 - 10.0) * 8.8 / 40.0) * 100.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        project::ModelRecord layer = MakeLayer(10.0f, 1);
        layer.Drains = kTrue;
        layer.DrainPitch = 1.0f;
        layer.DrainRadius = 0.05f;
        layer.DrainPattern = c.pattern;
        const double n = c.cellDiameter / static_cast<double>(0.05f);
        EXPECT_NEAR(DrainFactorOf(layer), c.cellDiameter * c.cellDiameter * n / c.ratio, 1e-6);
    }
}

TEST(BuildDrainTable, CellsFollowLayersThenElements) {
    EngineState& st = FreshEngineState();
    // Layer 1 drained (two elements below a top boundary element), layer 2 without drains,
    // layer 3 drained (one element), layer 4 a drained drainage layer of three elements.
    SetColumn(st, 10.0,
              {{0, 0.0, 0, 0},
               {1, 1.0, 1, 1},
               {1, 1.0, 1, 1},
               {2, 2.0, 1, 1},
               {3, 1.0, 1, 1},
               {4, 0.0, 0, 0},
               {4, 1.0, 0, 0},
               {4, 0.0, 0, 0}});
    project::ProjectData project = MakeProject(
        {MakeLayer(10.0f, 1), MakeLayer(8.0f, 1), MakeLayer(6.0f, 1), MakeLayer(5.0f, 0)}, 4.0f);
    for (int L : {1, 3, 4}) {
        project::ModelRecord& layer = project.Layers.Models(L);
        layer.Drains = kTrue;
        layer.DrainPitch = 1.5f;
        layer.DrainRadius = 0.05f;
        layer.DrainPattern = L == 3 ? 0 : 1;
    }
    InitDrains(st, project);

    ASSERT_EQ(st.DrainCount, 6);
    const int elems[] = {2, 3, 5, 6, 7, 8};
    const int layers[] = {1, 1, 3, 0, 0, 0};
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(st.DrainElem(k), elems[k - 1]);
        EXPECT_EQ(st.DrainElemLayer(k), layers[k - 1]);
        const double expected =
            layers[k - 1] == 0 ? 0.0 : DrainFactorOf(project.Layers.Models(layers[k - 1]));
        EXPECT_EQ(st.DrainFactor(k), expected);
    }
    EXPECT_NE(st.DrainFactor(1), st.DrainFactor(3)) << "square and triangular cells differ";
    // The radial profiles cover points 0..31 of cells 0..DrainCount, all zero.
    EXPECT_EQ(st.DrainPoreA.Cells(), 6);
    EXPECT_EQ(st.DrainPoreA(31, 6), 0.0);
    EXPECT_THROW(st.DrainPoreA(0, 7), TableIndexError);

    // Without drained layers the table is empty again.
    for (project::ModelRecord& layer : project.Layers.Models) layer.Drains = kFalse;
    InitDrains(st, project);
    EXPECT_EQ(st.DrainCount, 0);
    EXPECT_EQ(st.DrainElem.Count(), 0);
}

TEST(AssembleDrainEquations, RowsOfTheDrainTheInteriorAndTheOuterEdge) {
    EngineState& st = FreshEngineState();
    SetColumn(st, 2.0, {{1, 1.0, 1, 1}, {1, 1.0, 1, 1}});
    SetCell(st, 1, 1, 3.0, 0.01, 0.001);  // delta = 0.1: k / delta = 0.1
    SetCell(st, 2, 2, 3.0, 0.0, 0.0);     // neither flow nor storage
    st.DrainPoreA.Resize(2);
    for (int k = 1; k <= 2; ++k) {
        for (int j = 0; j <= 31; ++j) st.DrainPoreA(j, k) = 10.0 + j;
    }
    BandMatrix K(61 * 2, 3);
    Table<double> rhs(61 * 2);
    for (int i = 1; i <= K.Rows(); ++i) {
        for (int c = 1; c <= 3; ++c) K(i, c) = 99.0;  // rows must be cleared first
    }
    const double dt = 0.5;
    const double storage = 9.8 * 0.001 / dt;
    AssembleDrainEquations(st, {K, rhs, 3, 2}, {dt, 9.8});

    struct Row {
        int i;
        double toDrain, diagonal, toEdge, rhs;
        const char* why;
    } rows[] = {
        {1, 0.0, 1.0, 0.0, 0.0, "point 1 is the drain: fixed at zero"},
        {2, 0.2, -(0.3 + storage), 0.1, -storage * 12.0, "first interval counts twice"},
        {15, 0.1, -(0.2 + storage), 0.1, -storage * 25.0, "interior point"},
        {30, 0.1, -(0.1 + storage), 0.0, -storage * 40.0, "outer edge lets no water out"},
        {31, 0.0, 1.0, 0.0, 0.0, "next cell starts at its drain, uncoupled"},
        {45, 0.0, 1.0, 0.0, 25.0, "no flow and no storage: the point keeps its pressure"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.why);
        EXPECT_NEAR(K(r.i, 1), r.toDrain, 1e-12);
        EXPECT_NEAR(K(r.i, 2), r.diagonal, 1e-12);
        EXPECT_NEAR(K(r.i, 3), r.toEdge, 1e-12);
        EXPECT_NEAR(rhs(r.i), r.rhs, 1e-12);
    }
    EXPECT_EQ(st.DrainPoreA(1, 1), 0.0);
    EXPECT_EQ(st.DrainPoreA(1, 2), 0.0);
    EXPECT_EQ(K(61, 2), 99.0) << "rows beyond 30 per cell are not the cells' business";

    // Tables too small for the cells are table faults, not writes beyond them.
    BandMatrix shortK(59, 3);
    EXPECT_THROW(AssembleDrainEquations(st, {shortK, rhs, 3, 2}, {dt, 9.8}), TableIndexError);
    Table<double> shortRhs(59);
    EXPECT_THROW(AssembleDrainEquations(st, {K, shortRhs, 3, 2}, {dt, 9.8}), TableIndexError);
    BandMatrix narrowK(122, 2);
    EXPECT_THROW(AssembleDrainEquations(st, {narrowK, rhs, 2, 2}, {dt, 9.8}), TableIndexError);
}

TEST(ApplyDrains, DoesNothingWithoutDrainedElements) {
    EngineState& st = FreshEngineState();
    SetColumn(st, 1.0, {{1, 1.0, 1, 1}});
    st.ElemPore(1) = 7.0;
    BandMatrix K;  // not allocated when there are no drains
    Table<double> rhs;
    ApplyDrains(st, 1.0, K, rhs, 9.8);
    EXPECT_EQ(st.ElemPore(1), 7.0);
}

TEST(ApplyDrains, ACellWithoutExcessPressureLeavesExactlyZero) {
    EngineState& st = FreshEngineState();
    SetColumn(st, 1.0, {{1, 1.0, 1, 1}});
    SetCell(st, 1, 1, 0.02, 1e-4, 1e-3);
    st.DrainPoreA.Resize(1);
    st.ElemPore(1) = 3.0;  // what the vertical flow left; the cell decides
    BandMatrix K(61, 3);
    Table<double> rhs(61);
    ApplyDrains(st, 1.0, K, rhs, 9.8);
    EXPECT_EQ(st.ElemPore(1), 0.0);
}

TEST(ApplyDrains, CellsAreIndependentAndTheirDrainStaysAtZero) {
    EngineState& st = FreshEngineState();
    SetColumn(st, 2.0, {{1, 1.0, 1, 1}, {1, 1.0, 1, 1}});
    SetCell(st, 1, 1, 0.02, 1e-4, 1e-3);
    SetCell(st, 2, 2, 0.05, 3e-4, 2e-3);
    st.DrainPoreA.Resize(2);
    for (int j = 1; j <= 30; ++j) {
        st.DrainPoreA(j, 1) = 10.0;
        st.DrainPoreA(j, 2) = 50.0 + j;
    }
    BandMatrix K(61 * 2, 3);
    Table<double> rhs(61 * 2);
    ApplyDrains(st, 1.0, K, rhs, 9.8);
    const double pore2 = st.ElemPore(2);
    double profile2[31];
    for (int j = 1; j <= 30; ++j) profile2[j] = st.DrainPoreA(j, 2);

    // The second cell alone gives the same answer: nothing leaks across cells.
    EngineState& alone = FreshEngineState();
    SetColumn(alone, 2.0, {{1, 1.0, 1, 1}, {1, 1.0, 1, 1}});
    SetCell(alone, 1, 2, 0.05, 3e-4, 2e-3);
    alone.DrainPoreA.Resize(1);
    for (int j = 1; j <= 30; ++j) alone.DrainPoreA(j, 1) = 50.0 + j;
    BandMatrix K1(61, 3);
    Table<double> rhs1(61);
    ApplyDrains(st, 1.0, K1, rhs1, 9.8);
    EXPECT_DOUBLE_EQ(alone.ElemPore(2), pore2);
    for (int j = 1; j <= 30; ++j) EXPECT_DOUBLE_EQ(alone.DrainPoreA(j, 1), profile2[j]) << j;
    EXPECT_EQ(alone.DrainPoreA(1, 1), 0.0);
    // Water leaves through the drain only: the profile rises towards the outer edge.
    for (int j = 2; j <= 30; ++j) EXPECT_GT(profile2[j], profile2[j - 1]) << j;
    // The cell mean weights point j by j - 1; before the step it was 50 + 8990 / 435.
    EXPECT_GT(pore2, 0.0);
    EXPECT_LT(pore2, 50.0 + 8990.0 / 435.0);
}

TEST(ApplyDrains, GivesTheNumbersOfOneSolveOfAllCells) {
    // The cells are solved a few at a time; the result must be, bit for bit, that of the band
    // solver over the whole system (five cells: one group and a remainder).
    const auto setUp = [](EngineState& st) {
        SetColumn(st, 5.0,
                  {{1, 1.0, 1, 1}, {1, 1.0, 1, 1}, {1, 1.0, 1, 1}, {1, 1.0, 1, 1}, {1, 1.0, 1, 1}});
        for (int k = 1; k <= 5; ++k) SetCell(st, k, k, 0.01 * k, 1e-4 * (6 - k), 1e-3 + 2e-4 * k);
        st.DrainPoreA.Resize(5);
        for (int k = 1; k <= 5; ++k) {
            for (int j = 1; j <= 30; ++j) st.DrainPoreA(j, k) = 10.0 * k + std::sin(j * k);
        }
    };
    EngineState& whole = FreshEngineState();
    setUp(whole);
    BandMatrix K(61 * 5, 3);
    Table<double> rhs(61 * 5);
    AssembleDrainEquations(TheEngineState(), {K, rhs, 3, 2}, {0.7, 9.8});
    SolveBandSystem(K, rhs, 30 * 5, 2);
    double expected[6][31] = {};
    for (int k = 1; k <= 5; ++k) {
        for (int j = 1; j <= 30; ++j) expected[k][j] = rhs(30 * (k - 1) + j);
    }

    EngineState& st = FreshEngineState();
    setUp(st);
    BandMatrix K2(61 * 5, 3);
    Table<double> rhs2(61 * 5);
    ApplyDrains(st, 0.7, K2, rhs2, 9.8);
    for (int k = 1; k <= 5; ++k) {
        double weighted = 0.0;
        for (int j = 1; j <= 30; ++j) {
            EXPECT_EQ(st.DrainPoreA(j, k), expected[k][j]) << k << " " << j;
            weighted += (j - 1) * expected[k][j];
        }
        EXPECT_EQ(st.ElemPore(k), weighted / 435.0) << k;
    }
}

TEST(ApplyDrains, ACellOfZeroFactorRaisesTheFloatingPointFlags) {
    // A drained layer of the drainage model has no cell; the phase check must see the fault.
    EngineState& st = FreshEngineState();
    SetColumn(st, 1.0, {{1, 1.0, 0, 0}});
    SetCell(st, 1, 1, 0.0, 0.0, 1e-3);
    st.DrainElemLayer(1) = 0;
    st.DrainPoreA.Resize(1);
    BandMatrix K(61, 3);
    Table<double> rhs(61);
    std::feclearexcept(FE_ALL_EXCEPT);
    ApplyDrains(st, 1.0, K, rhs, 9.8);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(ApplyDrains, CellFollowsBarronsIdealDrain) {
    // A thin element whose vertical drainage is negligible: the cell alone consolidates it.
    // Barron: U = 1 - exp(-8 Th / F(n)), Th = ch t / de^2, ch = k / (mv gw). The cell is a
    // 30-point finite-difference line whose length comes from the tabulated ratio, which only
    // approximates n / F(n) (by up to 6 % here); the backward steps of half a day add their
    // own lag. Over 0 <= Th <= 3 the degree of consolidation of the cell stays within 0.025
    // of Barron's for spacing ratios 5 to 40 (measured: about 0.022, 0.018, 0.0085, 0.0094).
    for (double n : {5.0, 10.0, 20.0, 40.0}) {
        SCOPED_TRACE(n);
        const testing::DrainCellRun run = testing::RunDrainCell(n, 3.0);
        double worst = 0.0;
        for (std::size_t s = 0; s < run.th.size(); ++s) {
            const double barron = 1.0 - std::exp(-8.0 * run.th[s] / BarronF(run.ratio));
            worst = std::fmax(worst, std::fabs(run.degrees[s] - barron));
        }
        RecordProperty("worst_difference_n" + std::to_string(static_cast<int>(n)),
                       std::to_string(worst));
        std::printf("spacing ratio %g: largest |U_cell - U_Barron| = %.4f\n", n, worst);
        EXPECT_LE(worst, 0.025);
        EXPECT_GT(run.degrees.back(), 0.99) << "consolidated by Th = 3";
    }
}

}  // namespace
}  // namespace bermwise::engine
