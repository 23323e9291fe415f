// tests/engine/compression_models_test.cpp - table look-ups, the bilogarithmic law, and mv and k
// of every model.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/core/compression.h"
#include "engine/core/pair_tables.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::NewProject;
using testing::TableLayer;

constexpr double kGw = 9.8;  // the builder's water unit weight, as it widens from 32 bits
const double kGwWidened = static_cast<double>(9.8f);

// One element of layer 1 with the given model, stress state and void ratio.
void SetElement(int model, int state, double stress, double yield, double e0, double e = -1,
                int consol = 1) {
    EngineState& st = TheEngineState();
    st.ElemCount = 1;
    st.ElemPropLayer(1) = 1;
    st.ElemModel(1) = static_cast<std::int16_t>(model);
    st.ElemConsol(1) = static_cast<std::int16_t>(consol);
    st.ElemState(1) = static_cast<std::int16_t>(state);
    st.ElemStress(1) = stress;
    st.ElemYield(1) = yield;
    st.ElemE0(1) = e0;
    st.ElemVoid(1) = e < 0 ? e0 : e;
    st.ElemCc(1) = 0;
    st.ElemCs(1) = 0;
    st.ElemCr(1) = 0;
    st.ElemLimOcr(1) = 0;
    st.ElemMv(1) = 0;
    st.ElemPerm(1) = 0;
    st.ElemCv(1) = 0;
    st.ElemCvs(1) = 0;
}

project::ProjectData ProjectWith(project::ModelRecord layer) {
    project::ProjectData p = NewProject();
    AddLayer(p, std::move(layer));
    return p;
}

// ---- MvFromTable --------------------------------------------------------------------------

struct MvCase {
    const char* name;
    std::vector<std::pair<float, float>> pairs;
    double p;
    double mv;
};

class MvFromTableTest : public ::testing::TestWithParam<MvCase> {};

TEST_P(MvFromTableTest, FollowsTheLogLogLineOfItsSegment) {
    const MvCase& c = GetParam();
    const project::ProjectData p = ProjectWith(TableLayer(2, 10, 1, c.pairs, 1));
    SetElement(2, 3, 0, 0, 2);
    EXPECT_NEAR(MvFromTable(TheEngineState(), 1, c.p, p), c.mv, 1e-12 * c.mv + 1e-300);
}

// mv 0.25 at 16 and 1/64 at 256: slope -1 in log-log, mv = 4 / p (all exact in 32 bits).
INSTANTIATE_TEST_SUITE_P(
    Tables, MvFromTableTest,
    ::testing::Values(
        MvCase{"NoPairsGiveZero", {}, 50, 0},
        MvCase{"OnePairIsConstant", {{10, 0.004f}}, 500, static_cast<double>(0.004f)},
        MvCase{"Inside", {{16, 0.25f}, {256, 0.015625f}}, 64, 0.0625},
        MvCase{"BelowTheFirstPressureExtrapolates", {{16, 0.25f}, {256, 0.015625f}}, 4, 1},
        MvCase{"AtTheLastPressureUsesTheLastSegment",
               {{16, 0.25f}, {256, 0.015625f}, {4096, 0.0078125f}},
               4096,
               0.0078125},
        MvCase{"ZeroStressIsFloored", {{16, 0.25f}, {256, 0.015625f}}, 0, 4 / 0.0001}),
    [](const ::testing::TestParamInfo<MvCase>& param) { return param.param.name; });

// ---- VoidRatioFromTable ---------------------------------------------------------------------

TEST(VoidRatioFromTable, FollowsTheSemiLogLineAndExtrapolatesOutsideTheTable) {
    const project::ProjectData p =
        ProjectWith(TableLayer(5, 10, 1, {{10, 2.0f}, {100, 1.5f}, {1000, 1.2f}}, 1));
    SetElement(5, 3, 0, 0, 2);
    const struct {
        double p;
        double e;
    } cases[] = {
        {10, 2.0},
        {std::sqrt(1000.0), 1.75},  // half-way in log between 10 and 100
        {100, 1.5},                 // a breakpoint belongs to the segment it starts
        {1, 2.5},                   // one decade below the table, along the first line
        {10000, 1.2 - 0.3 + 0.0},   // one decade above: 1.2 - (1.5 - 1.2)
        {0, 2.0 + 0.5 * 5},         // floored at 0.0001, five decades below 10
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.p);
        // The table holds 32-bit floats: 1.2 and 1.5 are off by up to 6e-8.
        EXPECT_NEAR(VoidRatioFromTable(TheEngineState(), 1, c.p, p), c.e, 2e-7);
    }
}

TEST(VoidRatioFromTable, TwoEqualNeighbouringPressuresRaiseTheFlags) {
    const project::ProjectData p = ProjectWith(TableLayer(5, 10, 1, {{50, 2.0f}, {50, 1.5f}}, 1));
    SetElement(5, 3, 0, 0, 2);
    std::feclearexcept(FE_ALL_EXCEPT);
    const double e = VoidRatioFromTable(TheEngineState(), 1, 60, p);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
    EXPECT_FALSE(std::isfinite(e));
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(VoidRatioFromTable, ATableOfOnePairIsATableFault) {
    const project::ProjectData p = ProjectWith(TableLayer(5, 10, 1, {{50, 2.0f}}, 1));
    SetElement(5, 3, 0, 0, 2);
    EXPECT_THROW((void)VoidRatioFromTable(TheEngineState(), 1, 60, p), TableIndexError);
}

// The look-up reads a whole table unchecked; what leaves it no segment must still end as the
// table's index fault: a stress no segment holds (NaN, which passes every comparison) and a
// count beyond the stored pairs.
TEST(VoidRatioFromTable, NoSegmentOrATableShortOfItsCountIsATableFault) {
    const project::ProjectData whole =
        ProjectWith(TableLayer(5, 10, 1, {{10, 2.0f}, {100, 1.5f}, {1000, 1.2f}}, 1));
    SetElement(5, 3, 0, 0, 2);
    EXPECT_THROW((void)VoidRatioFromTable(TheEngineState(), 1, std::nan(""), whole),
                 TableIndexError);
    project::ProjectData shortTable =
        ProjectWith(TableLayer(5, 10, 1, {{10, 2.0f}, {100, 1.5f}}, 1));
    shortTable.Layers.Models(1).PTable.Count = 3;
    EXPECT_THROW((void)VoidRatioFromTable(TheEngineState(), 1, 500, shortTable), TableIndexError);
}

// A look-up that keeps its segment from the stress before must give what a fresh look-up
// gives, to the last bit, wherever the next stress falls: in the same segment, at a breakpoint,
// in another segment, outside the table. The third table's pressures go down and up again, so
// that 70 lies in the interval of its first and of its third segment: the scan takes the first.
TEST(VoidRatioOnTable, AKeptSegmentGivesTheBitsOfAFreshLookUp) {
    const std::vector<std::pair<float, float>> tables[] = {
        {{10, 2.2f}, {100, 1.8f}, {1000, 1.3f}},
        {{10, 2.2f}, {100, 1.8f}, {100, 1.7f}, {1000, 1.3f}},  // two equal pressures
        {{10, 2.2f}, {100, 1.8f}, {50, 1.9f}, {1000, 1.3f}},   // not increasing
        {{20, 1.6f}, {400, 1.1f}},
    };
    const double walk[] = {500, 70,  99.99999, 100, 100.00001, 5,    1e-6, 10,  9.999, 1000,
                           1e5, 999, 70,       30,  500,       60.5, 20,   400, 1e-3,  450};
    for (const auto& pairs : tables) {
        const project::ProjectData p = ProjectWith(TableLayer(5, 10, 1, pairs, 1));
        const project::PairTable& table = p.Layers.Models(1).PTable;
        SegmentLogMemo kept;
        for (const double stress : walk) {
            SCOPED_TRACE(::testing::Message() << pairs.size() << " pairs, stress " << stress);
            SegmentLogMemo fresh;
            const double expected = VoidRatioOnTable(table, stress, fresh);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(VoidRatioOnTable(table, stress, kept)),
                      std::bit_cast<std::uint64_t>(expected));
        }
    }
}

// ---- BilogStrain ----------------------------------------------------------------------------

TEST(BilogStrain, ScalesOnePlusEByThePowerOfTheStressRatio) {
    SetElement(4, 3, 0, 0, /*e0=*/1.0, /*e=*/0.8);
    double strain = 0;
    const double e = BilogStrain(TheEngineState(), 10, 40, 0.25, 1, strain);
    // 1 + e = 1.8 (40 / 10)^-0.25 = 1.8 / sqrt(2); the strain is measured against 1 + e0 = 2.
    EXPECT_NEAR(e, 1.8 / std::sqrt(2.0) - 1, 1e-14);
    EXPECT_NEAR(strain, (1.8 - 1.8 / std::sqrt(2.0)) / 2, 1e-14);
    EXPECT_EQ(TheEngineState().ElemVoid(1), 0.8);  // the element is not changed
    BilogStrain(TheEngineState(), 10, 10, 0.25, 1, strain);
    EXPECT_EQ(strain, 0.0);
}

// ---- UsesOverconsolidatedCv -----------------------------------------------------------------

TEST(UsesOverconsolidatedCv, ModelsThreeAndFourAlwaysTablesOnlyWithCrMode) {
    const struct {
        int model;
        int crMode;
        bool uses;
    } cases[] = {{3, 0, true},  {4, 0, true}, {2, 0, false}, {2, 1, true},
                 {5, 0, false}, {5, 1, true}, {1, 1, false}, {0, 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "model " << c.model << " CrMode " << c.crMode);
        project::ModelRecord layer = TableLayer(c.model, 10, 1, {{1, 1}, {2, 1}}, 1);
        layer.CrMode = static_cast<std::int16_t>(c.crMode);
        const project::ProjectData p = ProjectWith(layer);
        SetElement(c.model, 3, 10, 10, 1);
        EXPECT_EQ(UsesOverconsolidatedCv(TheEngineState(), 1, p), c.uses);
    }
}

// ---- UpdateMvAndPermeability ----------------------------------------------------------------

struct CcMvCase {
    const char* name;
    int state;
    double stress;
    double yield;
    double cr;
    double limit;
    double index;  // the index mv must come from
};

class CcModelMvTest : public ::testing::TestWithParam<CcMvCase> {};

TEST_P(CcModelMvTest, ChoosesItsIndexByStateAndOverConsolidation) {
    const CcMvCase& c = GetParam();
    project::ModelRecord layer = testing::CcLayer(3, 10, 1, 1.0f, 0.6f, 0.06f, 1, 100);
    const project::ProjectData p = ProjectWith(layer);
    SetElement(3, c.state, c.stress, c.yield, 1.0);
    EngineState& st = TheEngineState();
    st.ElemCc(1) = 0.6;
    st.ElemCs(1) = 0.06;
    st.ElemCr(1) = c.cr;
    st.ElemLimOcr(1) = c.limit;
    UpdateMvAndPermeability(st, p);
    // mv = Cc / ((1 + e0) ln10 sigma') with the chosen index, e0 = 1.
    EXPECT_NEAR(st.ElemMv(1), c.index / (2 * std::log(10.0) * c.stress), 1e-15);
}

INSTANTIATE_TEST_SUITE_P(
    States, CcModelMvTest,
    ::testing::Values(CcMvCase{"NormallyConsolidatedUsesCc", 3, 50, 50, 0.02, 0, 0.6},
                      CcMvCase{"OverConsolidatedUsesCs", 2, 50, 80, 0.02, 0, 0.06},
                      CcMvCase{"SwellingWithCrUsesCr", -2, 50, 80, 0.02, 0, 0.02},
                      CcMvCase{"SwellingWithoutCrUsesCs", -2, 50, 80, 0, 0, 0.06},
                      CcMvCase{"BeyondTheLimitingOcrUsesCr", 2, 20, 80, 0.02, 3, 0.02},
                      CcMvCase{"WithinTheLimitingOcrUsesCs", 2, 40, 80, 0.02, 3, 0.06},
                      CcMvCase{"NoLimitNeverSelectsCr", 2, 1, 80, 0.02, 0, 0.06}),
    [](const ::testing::TestParamInfo<CcMvCase>& param) { return param.param.name; });

TEST(UpdateMvAndPermeability, EchTakesTheCurrentVoidRatioForTheCcModel) {
    project::ModelRecord layer = testing::CcLayer(3, 10, 1, 1.0f, 0.6f, 0.06f, 1, 100);
    layer.Ech = kTrue;
    const project::ProjectData p = ProjectWith(layer);
    SetElement(3, 3, 50, 50, 1.0, 0.5);
    TheEngineState().ElemCc(1) = 0.6;
    UpdateMvAndPermeability(TheEngineState(), p);
    EXPECT_NEAR(TheEngineState().ElemMv(1), 0.6 / (1.5 * std::log(10.0) * 50), 1e-15);
}

TEST(UpdateMvAndPermeability, PermeabilityFromCvSwitchesToCvsBelowTheYieldStress) {
    project::ModelRecord layer = testing::CcLayer(3, 10, 1, 1.0f, 0.6f, 0.06f, 1, 100);
    const project::ProjectData p = ProjectWith(layer);
    EngineState& st = TheEngineState();
    const struct {
        const char* name;
        int state;
        double stress;
        double yield;
        double cr;
        double expectedOverCvMvGw;  // k / (cv mv gw) with cv the loading value
    } cases[] = {
        {"NormallyConsolidated", 3, 50, 50, 0, 1},
        {"OverConsolidated", 2, 50, 80, 0, 10.0 / 100},  // cvs / cvc
        // Swelling with cr: mv comes from cr, but the permeability from Cs again.
        {"SwellingWithCr", -2, 50, 80, 0.02, 10.0 / 100 * 0.06 / 0.02},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetElement(3, c.state, c.stress, c.yield, 1.0);
        st.ElemCc(1) = 0.6;
        st.ElemCs(1) = 0.06;
        st.ElemCr(1) = c.cr;
        st.ElemCv(1) = 100;
        st.ElemCvs(1) = 10;
        UpdateMvAndPermeability(st, p);
        EXPECT_NEAR(st.ElemPerm(1) / (100 * st.ElemMv(1) * kGwWidened), c.expectedOverCvMvGw,
                    1e-12);
    }
    // With cr, the swelling element's k is cvs times the Cs-based mv times gw.
    EXPECT_NEAR(st.ElemPerm(1), 10 * 0.06 / (2 * std::log(10.0) * 50) * kGwWidened, 1e-15);
}

TEST(UpdateMvAndPermeability, PermeabilityOfTheOtherFlowTypes) {
    EngineState& st = TheEngineState();
    const struct {
        const char* name;
        int flowType;
        double lambdaK;
        double expected;
    } cases[] = {
        {"GivenK0", 1, 0, 3e-4},
        // e 0.9 against e0 1.0, with the Cs line from sigma'0 to pc0 (ratio 2) for model 3.
        {"GivenK0ChangingWithVoidRatio", 1, 0.5,
         3e-4 * std::exp((1.0 - 0.06 * std::log10(0.5) * 1 + 0.9 - 1.0 - 1.0) / 0.5)},
        {"FromTheNormalLineAtPc0", 2, 0, 0.6 / 2 / std::log(10.0) / 40 * 100 * kGwWidened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ModelRecord layer = testing::CcLayer(3, 10, 1, 1.0f, 0.6f, 0.06f, 1, 100);
        layer.FlowType = c.flowType;
        layer.K0 = 3e-4;
        layer.LambdaK = c.lambdaK;
        const project::ProjectData p = ProjectWith(layer);
        SetElement(3, 2, 30, 40, 1.0, 0.9);
        st.ElemCc(1) = 0.6;
        st.ElemCs(1) = 0.06;
        st.ElemCv(1) = 100;
        st.ElemInitStress(1) = 20;
        st.ElemInitYield(1) = 40;
        UpdateMvAndPermeability(st, p);
        EXPECT_NEAR(st.ElemPerm(1), c.expected, 1e-12 * c.expected);
    }
}

TEST(UpdateMvAndPermeability, TheCcPrimeModelTakesTheDerivativeOfItsLaw) {
    const project::ProjectData p =
        ProjectWith(testing::CcLayer(4, 10, 1, 2.0f, 0.3f, 0.03f, 1, 100));
    EngineState& st = TheEngineState();
    for (int state : {3, 2, -2}) {
        SCOPED_TRACE(state);
        SetElement(4, state, 25, 25, 1.0, 0.8);
        st.ElemCc(1) = 0.3;
        st.ElemCs(1) = 0.03;
        UpdateMvAndPermeability(st, p);
        // d strain / d sigma' = (1 + e) C / ((1 + e0) sigma'), e = 0.8, e0 = 1.
        const double index = state == 3 ? 0.3 : 0.03;
        const double expected = 1.8 * index / (2 * 25);
        EXPECT_NEAR(st.ElemMv(1), expected, 1e-6 * expected);
    }
}

TEST(UpdateMvAndPermeability, TheTableModelsTakeTheirTablesUnlessOverConsolidatedWithCr) {
    EngineState& st = TheEngineState();
    {
        project::ModelRecord layer = TableLayer(5, 10, 1, {{10, 2.0f}, {100, 1.5f}}, 1);
        const project::ProjectData p = ProjectWith(layer);
        SetElement(5, 3, 30, 30, 1.8, 1.6);
        UpdateMvAndPermeability(st, p);
        // de/dsigma' = 0.5 / (ln10 sigma'), over 1 + e0 (Ech off).
        const double expected = 0.5 / (std::log(10.0) * 30) / 2.8;
        EXPECT_NEAR(st.ElemMv(1), expected, 1e-6 * expected);
    }
    {
        project::ModelRecord layer = TableLayer(5, 10, 1, {{10, 2.0f}, {100, 1.5f}}, 1);
        layer.CrMode = 1;
        const project::ProjectData p = ProjectWith(layer);
        SetElement(5, -2, 30, 60, 1.8, 1.6);
        st.ElemCs(1) = 0.05;
        UpdateMvAndPermeability(st, p);
        EXPECT_NEAR(st.ElemMv(1), 0.05 / (std::log(10.0) * 2.8 * 30), 1e-15);
    }
    {
        project::ModelRecord layer = TableLayer(2, 10, 1, {{10, 0.01f}, {100, 0.001f}}, 1);
        layer.CrMode = 1;
        layer.Cr = 0.0005f;
        const project::ProjectData p = ProjectWith(layer);
        SetElement(2, 2, 30, 60, 2);
        UpdateMvAndPermeability(st, p);
        EXPECT_EQ(st.ElemMv(1), static_cast<double>(0.0005f));
        SetElement(2, 3, 40, 40, 2);
        UpdateMvAndPermeability(st, p);
        EXPECT_NEAR(st.ElemMv(1), 0.1 / 40, 1e-9);
    }
}

TEST(UpdateMvAndPermeability, NonConsolidatingElementsKeepTheirMvAndGetNoPermeability) {
    const project::ProjectData p = ProjectWith(testing::Model1Layer(10, 1, 0.002f, 50));
    EngineState& st = TheEngineState();
    SetElement(0, 1, 30, 30, 2, -1, /*consol=*/0);
    st.ElemMv(1) = 0.003;
    st.ElemPerm(1) = 7;
    UpdateMvAndPermeability(st, p);
    EXPECT_EQ(st.ElemMv(1), 0.003);
    EXPECT_EQ(st.ElemPerm(1), 0.0);
    // A boundary element has no layer at all.
    SetElement(0, 1, 0, 0, 2, -1, 0);
    st.ElemPropLayer(1) = 0;
    st.ElemPerm(1) = 7;
    UpdateMvAndPermeability(st, p);
    EXPECT_EQ(st.ElemPerm(1), 0.0);
    // A constant-mv element keeps the mv of its layer and takes k = cv mv gw.
    SetElement(1, 3, 30, 30, 2);
    st.ElemMv(1) = static_cast<double>(0.002f);
    st.ElemCv(1) = 50;
    UpdateMvAndPermeability(st, p);
    EXPECT_EQ(st.ElemMv(1), static_cast<double>(0.002f));
    EXPECT_DOUBLE_EQ(st.ElemPerm(1), 50 * static_cast<double>(0.002f) * kGwWidened);
    (void)kGw;
}

TEST(UpdateMvAndPermeability, AZeroStressOfTheCcModelRaisesTheFlags) {
    const project::ProjectData p =
        ProjectWith(testing::CcLayer(3, 10, 1, 1.0f, 0.6f, 0.06f, 1, 100));
    SetElement(3, 3, 0, 0, 1.0);
    TheEngineState().ElemCc(1) = 0.6;
    std::feclearexcept(FE_ALL_EXCEPT);
    UpdateMvAndPermeability(TheEngineState(), p);
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace bermwise::engine
