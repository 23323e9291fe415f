// tests/engine/initial_state_test.cpp - the element column and the state every pass starts from.
#include "engine/control/initial_state.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::CcLayer;
using testing::Layer;
using testing::Model1Layer;
using testing::NewProject;

// The float 9.8f widened to double is about 9.80000019, not 9.8. Expected values have to be built
// from the widened number: with a plain 9.8, a head of 1.5 would come out about 3e-7 off and miss
// the 1e-12 tolerance.
const double kGw = static_cast<double>(9.8f);

// Holds the tables that the division takes as separate arguments; the rest of the column goes into
// the shared TheEngineState(). A second Build overwrites that state, so it describes the column
// built last.
struct Column {
    PassTables t;
    SelfWeightDefs defs;
};

// Builds the column of p into the engine state (EngineError cleared first).
void Build(const project::ProjectData& p, Column& c) {
    // The engine state outlives a test, and some cases below leave 10001 or 11001 in it. Without
    // this reset, a test that expects 0 could see an earlier test's code.
    TheEngineState().EngineError = 0;
    BuildElementColumn(TheEngineState(), c.t.ElemPcMode, c.t.ElemPcInput, c.t.ElemHeadPress, p,
                       c.defs);
}

// InitPassState is handed the mode, input and head tables that Build has just filled, so the
// division has to come first. ElemLoadPore takes no part in the division and comes in with this
// second step.
void BuildAndInit(const project::ProjectData& p, Column& c) {
    Build(p, c);
    InitPassState(TheEngineState(), c.t.ElemPcMode, c.t.ElemPcInput, c.t.ElemHeadPress,
                  c.t.ElemLoadPore, p);
}

project::ProjectData Undrained(project::ModelRecord layer, float bottom) {
    project::ProjectData p = NewProject();
    // With both ends undrained no boundary elements are added, so element 1 is the first division
    // of the layer. The tests that index element 1 directly depend on this.
    p.Layers.TopDrainage = 0;
    p.Layers.BottomDrainage = 0;
    p.Layers.BottomElevation = bottom;
    AddLayer(p, std::move(layer));
    return p;
}

TEST(BuildElementColumn, DividesAConsolidatingLayerByItsDivisionsOrByWholeMetres) {
    // Zero divisions means whole metres: 10 to 4 gives six elements of 1 m, while 4 divisions give
    // 6 / 4 = 1.5 m. The last layer is thinner than one metre and must still give one element, of
    // the full 0.4 m.
    const struct {
        float top;
        float bottom;
        int divisions;
        int elements;
        double thickness;
    } cases[] = {{10.0f, 4.0f, 0, 6, 1.0}, {10.0f, 4.0f, 4, 4, 1.5}, {10.0f, 9.6f, 0, 1, 0.4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.top << " to " << c.bottom << " in " << c.divisions);
        Column col;
        Build(Undrained(Model1Layer(c.top, c.divisions, 0.001f, 10), c.bottom), col);
        const EngineState& st = TheEngineState();
        ASSERT_EQ(st.ElemCount, c.elements);
        for (int i = 1; i <= st.ElemCount; ++i) {
            // The tolerance covers the float input: 9.6f is about 9.60000038, which makes the
            // third layer 0.39999962 thick, some 4e-7 short of 0.4.
            EXPECT_NEAR(st.ElemThick(i), c.thickness, 1e-6);
            // Elevations fall as the index rises, and element i lies between nodes i and i + 1, so
            // a column has one node more than it has elements.
            EXPECT_NEAR(st.NodeZ(i) - st.NodeZ(i + 1), c.thickness, 1e-6);
            EXPECT_NEAR(st.ElemMidZ(i), st.NodeZ(i) - c.thickness / 2, 1e-6);
            EXPECT_EQ(st.ElemConsol(i), 1);
            EXPECT_EQ(st.ElemLayer(i), 1);
        }
        // Compared exactly: the lowest node must equal the given bottom, with no rounding left
        // over from stepping down through the thicknesses.
        EXPECT_EQ(st.NodeZ(st.ElemCount + 1), static_cast<double>(c.bottom));
    }
}

TEST(BuildElementColumn, ADrainedTopAndBottomAddZeroThicknessElements) {
    project::ProjectData p = Undrained(Model1Layer(10, 10, 0.001f, 10), 0);
    p.Layers.TopDrainage = 1;
    p.Layers.BottomDrainage = 1;
    Column col;
    Build(p, col);
    const EngineState& st = TheEngineState();
    ASSERT_EQ(st.ElemCount, 12);
    // Ten divisions and one element at each end make 12. Layer 0 and model 0 mark the end elements
    // as belonging to no layer of the project.
    for (int i : {1, 12}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(st.ElemThick(i), 0.0);
        EXPECT_EQ(st.ElemConsol(i), 0);
        EXPECT_EQ(st.ElemLayer(i), 0);
        EXPECT_EQ(st.ElemModel(i), 0);
    }
    EXPECT_EQ(st.NodeZ(1), 10.0);
    EXPECT_EQ(st.ElemMidZ(12), 0.0);
    EXPECT_EQ(st.ElemInitStress(1), 0.0);
    // The bottom element carries the whole overburden of 10 m of 18; it lies at the water
    // table (elevation 0), so nothing is taken off for buoyancy.
    EXPECT_NEAR(st.ElemInitStress(12), 10 * 18.0, 1e-9);
}

TEST(BuildElementColumn, ADrainageLayerGivesThreeElementsWithItsHead) {
    // The drainage settings of NewProject are left as they are; the count of nine below rests on
    // them adding an element at both ends.
    project::ProjectData p = NewProject();
    p.Layers.BottomElevation = 0;
    AddLayer(p, Model1Layer(10, 2, 0.001f, 10));
    // Model 0 is a drainage layer. Its top is 6 and the next layer starts at 4, so the sand is 2 m
    // thick, and it gets three elements although its division count is 0.
    project::ModelRecord sand = Layer(0, 6, 0);
    sand.Hd = 1.5f;
    sand.Mv = 0.0002f;
    AddLayer(p, sand);
    AddLayer(p, Model1Layer(4, 2, 0.001f, 10));
    Column col;
    Build(p, col);
    const EngineState& st = TheEngineState();
    // top boundary, 2 clay, 3 sand, 2 clay, bottom boundary
    ASSERT_EQ(st.ElemCount, 9);
    // The slots hold project layer numbers in the order the drainage layers are met: the first one
    // is layer 2, and 0 marks an unused slot.
    EXPECT_EQ(st.DrainLayerNo(1), 2);
    EXPECT_EQ(st.DrainLayerNo(2), 0);
    // A zero-thickness element at each face, at 6 and at 4, encloses one that has the whole 2 m
    // and its middle at 5.
    const double thick[3] = {0, 2, 0};
    const double mid[3] = {6, 5, 4};
    for (int k = 0; k < 3; ++k) {
        // The top boundary and two clay elements come first, so the sand starts at element 4.
        const int i = 4 + k;
        SCOPED_TRACE(i);
        EXPECT_EQ(st.ElemLayer(i), 2);
        EXPECT_EQ(st.ElemConsol(i), 0);
        EXPECT_EQ(st.ElemModel(i), 0);
        EXPECT_NEAR(st.ElemThick(i), thick[k], 1e-12);
        EXPECT_NEAR(st.ElemMidZ(i), mid[k], 1e-12);
        EXPECT_EQ(st.ElemMv(i), static_cast<double>(0.0002f));
        EXPECT_NEAR(col.t.ElemHeadPress(i), 1.5 * kGw, 1e-12);
    }
}

TEST(BuildElementColumn, SubmergedSoilIsBuoyantBelowTheWaterTable) {
    // One element of 18 from 10 down to 5: its mid-point lies 2.5 below the top.
    const struct {
        const char* name;
        float waterLevel;
        double expected;
    } cases[] = {
        {"WaterLevelAtTheTop", 10.0f, 18.0 * 2.5 - kGw * 2.5},
        {"WaterLevelAboveTheGroundCountsAtTheTop", 12.0f, 18.0 * 2.5 - kGw * 2.5},
        {"WaterLevelBelowTheMidPoint", 5.0f, 18.0 * 2.5},
        {"WaterLevelAboveTheMidPoint", 8.75f, 18.0 * 2.5 - kGw * 1.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData p = Undrained(Model1Layer(10, 1, 0.001f, 10), 5);
        p.Layers.WaterLevel = c.waterLevel;
        Column col;
        Build(p, col);
        ASSERT_EQ(TheEngineState().ElemCount, 1);
        EXPECT_NEAR(TheEngineState().ElemInitStress(1), c.expected, 1e-9);
    }
}

TEST(BuildElementColumn, CopiesEachModelsParametersAndNothingOfAnEarlierColumn) {
    EngineState& st = TheEngineState();
    // These play the leftovers of an earlier column. The constant-mv layer built next has no Cc or
    // E0 to copy, so a build that wrote just its own model's parameters would leave the 5s
    // standing.
    st.ElemCc(1) = 5;
    st.ElemE0(1) = 5;
    st.ElemPending(1) = kTrue;
    st.DrainLayerNo(3) = 7;
    {
        Column col;
        Build(Undrained(Model1Layer(10, 1, 0.002f, 30), 9), col);
        EXPECT_EQ(st.ElemMv(1), static_cast<double>(0.002f));
        EXPECT_EQ(st.ElemCv(1), 30.0);
        EXPECT_EQ(st.ElemCc(1), 0.0);
        EXPECT_EQ(st.ElemE0(1), 0.0);
        EXPECT_EQ(st.ElemPending(1), kFalse);
        EXPECT_EQ(st.DrainLayerNo(3), 0);
    }
    // CalcType decides whether Cr and LimitOcr reach the element: with 1 they are copied, with 0
    // the element gets zeros although the record holds 0.02 and 2.
    for (int calcType : {0, 1}) {
        SCOPED_TRACE(calcType);
        project::ModelRecord layer = CcLayer(3, 10, 1, 1.5f, 0.6f, 0.06f, 1.2f, 100);
        layer.Cvs = 10;
        layer.Cr = 0.02f;
        layer.LimitOcr = 2;
        layer.CalcType = calcType;
        Column col;
        Build(Undrained(layer, 9), col);
        EXPECT_EQ(st.ElemE0(1), 1.5);
        EXPECT_EQ(st.ElemCc(1), static_cast<double>(0.6f));
        EXPECT_EQ(st.ElemCv(1), 100.0);
        EXPECT_EQ(st.ElemCvs(1), 10.0);
        EXPECT_EQ(st.ElemCr(1), calcType == 1 ? static_cast<double>(0.02f) : 0.0);
        EXPECT_EQ(st.ElemLimOcr(1), calcType == 1 ? 2.0 : 0.0);
        EXPECT_EQ(col.t.ElemPcMode(1), 2);
        EXPECT_EQ(col.t.ElemPcInput(1), static_cast<double>(1.2f));
    }
    {
        // The Cc' model's E0 field is 1 + e0.
        Column col;
        Build(Undrained(CcLayer(4, 10, 1, 2.5f, 0.3f, 0.03f, 1, 100), 9), col);
        EXPECT_EQ(st.ElemE0(1), 1.5);
    }
    {
        project::ModelRecord layer = testing::TableLayer(5, 10, 1, {{10, 2}, {100, 1.5}}, 1);
        // For the table model, ElemCs is filled from the record's Cr.
        layer.Cr = 0.07f;
        Column col;
        Build(Undrained(layer, 9), col);
        EXPECT_EQ(st.ElemCs(1), static_cast<double>(0.07f));
    }
}

TEST(BuildElementColumn, TheElementLimitIsReportedByWhicheverStepMeetsIt) {
    // A column of n elements has n + 1 nodes, so 999 elements take 1000 nodes and still fit. The
    // failing cases stop at a count of 1000 however much was still to come: 1200 divisions, 999 +
    // 1 with a boundary element, or 998 + 3 = 1001 with the sand.
    const struct {
        const char* name;
        int divisions;
        int top;
        int bottom;
        bool sandBelow;
        int code;
        int elements;
    } cases[] = {
        {"NineHundredNinetyNineElements", 999, 0, 0, false, 0, 999},
        {"TheThousandthElementNeedsANodeTooMany", 1000, 0, 0, false, 10001, 1000},
        {"AConsolidatingLayerPastTheLimit", 1200, 0, 0, false, 10001, 1000},
        {"TheBottomBoundaryElementPastTheLimit", 999, 0, 1, false, 10001, 1000},
        {"TheTopBoundaryElementMakesTheThousandth", 999, 1, 0, false, 10001, 1000},
        {"ADrainageLayerPastTheLimit", 998, 0, 0, true, 10001, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData p = NewProject();
        p.Layers.TopDrainage = c.top;
        p.Layers.BottomDrainage = c.bottom;
        p.Layers.BottomElevation = 0;
        if (c.sandBelow) {
            // the sand's three elements come last
            AddLayer(p, Model1Layer(20, c.divisions, 0.001f, 10));
            AddLayer(p, Layer(0, 10, 0));
        } else {
            AddLayer(p, Model1Layer(10, c.divisions, 0.001f, 10));
        }
        Column col;
        Build(p, col);
        // Build returns normally when the limit is hit, so a caller learns of it from EngineError
        // alone.
        EXPECT_EQ(TheEngineState().EngineError, c.code);
        EXPECT_EQ(TheEngineState().ElemCount, c.elements);
    }
}

TEST(BuildElementColumn, MoreThanFiftyDrainageLayersIsAFault) {
    for (int sands : {50, 51}) {
        SCOPED_TRACE(sands);
        project::ProjectData p = NewProject();
        p.Layers.BottomElevation = 0;
        for (int k = 0; k < sands; ++k) AddLayer(p, Layer(0, static_cast<float>(100 - k), 0));
        Column col;
        if (sands == 50) {
            Build(p, col);
            // Fifty layers of three elements make 150. The drainage settings are those that gave a
            // clay column two boundary elements, but here the end layers are drainage layers
            // themselves and none are added.
            EXPECT_EQ(TheEngineState().ElemCount, 150);
            EXPECT_EQ(TheEngineState().DrainLayerNo(50), 50);
        } else {
            // Unlike the element limit, this one is reported by an exception and not by a code in
            // EngineError.
            EXPECT_THROW(Build(p, col), EngineFault);
        }
    }
}

TEST(InitPassState, TheYieldStressIsGivenByPcMode) {
    // Mode 2 multiplies the initial stress by Pc, mode 1 adds Pc to it, and mode 0 takes Pc
    // itself. For an initial stress of 40 the first three rows would give 60, 60 and 500; the last
    // two give back 40.
    const struct {
        const char* name;
        int model;
        int pcMode;
        float pc;
        double expectedOverStress;  // initial yield / initial stress, or < 0: absolute below
        double absolute;
    } cases[] = {
        {"OcrOfTheCcModel", 3, 2, 1.5f, 1.5, 0},   {"IncrementOfTheCcPrimeModel", 4, 1, 20, -1, 20},
        {"GivenDirectly", 3, 0, 500, -1, 0},       {"OtherModeIsTheStress", 3, 7, 500, 1, 0},
        {"ConstantMvIgnoresPc", 1, 2, 1.5f, 1, 0},
    };
    const EngineState& st = TheEngineState();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ModelRecord layer = c.model == 1 ? Model1Layer(10, 1, 0.001f, 10)
                                                  : CcLayer(c.model, 10, 1, 2, 0.6f, 0.06f, 1, 1);
        layer.PcMode = static_cast<std::int16_t>(c.pcMode);
        layer.Pc = c.pc;
        Column col;
        BuildAndInit(Undrained(layer, 6), col);
        const double sigma = st.ElemInitStress(1);
        // With a zero stress the ratio checks would compare 0 with 0 and pass without proving
        // anything.
        ASSERT_GT(sigma, 0);
        if (c.expectedOverStress > 0) {
            EXPECT_NEAR(st.ElemInitYield(1), c.expectedOverStress * sigma, 1e-9);
        } else if (c.pcMode == 1) {
            EXPECT_NEAR(st.ElemInitYield(1), sigma + c.absolute, 1e-9);
        } else {
            EXPECT_EQ(st.ElemInitYield(1), static_cast<double>(c.pc));
        }
        EXPECT_EQ(st.ElemYield(1), st.ElemInitYield(1));
        // State 2 needs a stress strictly below the yield stress; when the two are equal the
        // element is in state 3.
        EXPECT_EQ(st.ElemState(1), st.ElemStress(1) < st.ElemYield(1) ? 2 : 3);
    }
}

TEST(InitPassState, AnUnderConsolidatedElementStartsAtItsYieldStressWithPorePressure) {
    project::ModelRecord layer = CcLayer(3, 10, 1, 2, 0.6f, 0.06f, 1, 1);
    // Mode 0 takes Pc directly as the yield stress, so 5 lies below the overburden and the element
    // is under-consolidated.
    layer.PcMode = 0;
    layer.Pc = 5;
    const EngineState& st = TheEngineState();
    for (bool steady : {false, true}) {
        SCOPED_TRACE(steady);
        project::ProjectData p = Undrained(layer, 6);
        p.Property.InitialStressSolve = steady ? kTrue : kFalse;
        Column col;
        BuildAndInit(p, col);
        const double sigma = st.ElemInitStress(1);
        ASSERT_GT(sigma, 5);
        if (steady) {
            // The steady solution works from the overburden: the yield stress rises to it.
            EXPECT_EQ(st.ElemStress(1), sigma);
            EXPECT_EQ(st.ElemInitYield(1), sigma);
            EXPECT_EQ(st.ElemPore(1), 0.0);
        } else {
            EXPECT_EQ(st.ElemStress(1), 5.0);
            // The host scales the excess by the water unit weight.
            EXPECT_NEAR(st.ElemPore(1), (sigma - 5) * kGw, 1e-9);
            // The same pore pressure is entered as the element's load pressure. An overburden of
            // 20, for instance, would give (20 - 5) * 9.8 = 147 in both.
            EXPECT_EQ(col.t.ElemLoadPore(1), st.ElemPore(1));
            EXPECT_EQ(st.ElemState(1), 3);
        }
    }
}

TEST(InitPassState, StatesStartingPressuresAndVoidRatios) {
    project::ProjectData p = NewProject();
    p.Layers.BottomElevation = 0;
    AddLayer(p, Model1Layer(10, 1, 0.001f, 10));
    project::ModelRecord sand = Layer(0, 8, 0);
    sand.Hd = 2;
    AddLayer(p, sand);
    AddLayer(p, testing::TableLayer(5, 6, 1, {{10, 2.0f}, {1000, 1.0f}}, 1));
    AddLayer(p, CcLayer(3, 3, 1, 1.4f, 0.6f, 0.06f, 1.5f, 1));
    // Models counts from 1 and the Cc layer was added fourth. The flag asks for a starting strain,
    // here 0.06 / 2.4 * log10(1.5), about 0.0044.
    p.Layers.Models(4).Csepsi = 1;
    Column col;
    BuildAndInit(p, col);
    const EngineState& st = TheEngineState();
    // boundary, clay, 3 sand, table, Cc, boundary
    ASSERT_EQ(st.ElemCount, 8);
    // State 1 marks boundary and drainage elements, 2 an element stressed below its yield stress,
    // and 3 one that is at it.
    EXPECT_EQ(st.ElemState(1), 1);
    EXPECT_EQ(st.ElemState(2), 3);  // a constant-mv element starts normally consolidated
    EXPECT_EQ(st.ElemState(4), 1);
    EXPECT_EQ(st.ElemState(8), 1);
    EXPECT_EQ(st.ElemState(7), 2);  // OCR 1.5
    for (int i = 3; i <= 5; ++i) EXPECT_NEAR(st.ElemPore(i), 2 * kGw, 1e-12);
    // The division leaves E0 at 0 for a constant-mv layer; the pass setup gives it, and the sand,
    // a void ratio of 2.0.
    EXPECT_EQ(st.ElemE0(2), 2.0);
    EXPECT_EQ(st.ElemE0(4), 2.0);
    // The table is read linearly in log10 of the stress: e falls from 2 to 1 over the two decades
    // from 10 to 1000, or 0.5 a decade, so a stress of 100 would give 1.5.
    EXPECT_NEAR(st.ElemE0(6), 2.0 - 0.5 * std::log10(st.ElemStress(6) / 10), 1e-12);
    EXPECT_EQ(st.ElemVoid(6), st.ElemE0(6));
    EXPECT_NEAR(st.ElemE0(7), static_cast<double>(1.4f), 1e-12);
    // Csepsi: the strain of the Cs line from the stress to the yield stress.
    EXPECT_NEAR(st.ElemStrain0(7), static_cast<double>(0.06f) / 2.4 * std::log10(1.5), 1e-7);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(st.ElemCurThick(i), st.ElemThick(i));
    EXPECT_EQ(st.EngineError, 0);
}

TEST(InitPassState, ANegativeEffectiveStressIsReportedAndThePassGoesOn) {
    project::ModelRecord layer = CcLayer(3, 10, 2, 2, 0.6f, 0.06f, 1, 1);
    layer.PcMode = 0;
    // The yield stress of -1 is below the overburden, so the under-consolidated path takes it over
    // as the starting stress, which makes that stress negative.
    layer.Pc = -1;
    Column col;
    BuildAndInit(Undrained(layer, 6), col);
    EXPECT_EQ(TheEngineState().EngineError, 11001);
    EXPECT_EQ(TheEngineState().ElemStress(2), -1.0);  // the second element was set up too
}

TEST(InitPassState, EveryPassStartsFromTheStressesOfTheElementDivision) {
    project::ProjectData p = Undrained(Model1Layer(10, 2, 0.001f, 10), 6);
    Column col;
    BuildAndInit(p, col);
    EngineState& st = TheEngineState();
    const double first = st.ElemInitStress(1);
    st.ElemInitStress(1) = first + 50;  // what the stress file's initial loads do in a pass
    // No Build comes between the two calls, so the first stress has to be recovered from something
    // other than ElemInitStress, which now holds 50 too much.
    InitPassState(st, col.t.ElemPcMode, col.t.ElemPcInput, col.t.ElemHeadPress, col.t.ElemLoadPore,
                  p);
    EXPECT_EQ(st.ElemInitStress(1), first);
    EXPECT_EQ(st.ElemStress(1), first);
}

TEST(ClearPassTables, ClearsWhatAPassAccumulates) {
    EngineState& st = TheEngineState();
    // Element 1000 is the last of the table: clearing has to cover the full table and not stop at
    // the current ElemCount.
    st.ElemSettle(1000) = 1;
    st.ElemPerm(3) = 1;
    st.ElemYielded(4) = kTrue;
    st.ElemYieldTime(5) = 9;
    st.ElemCreepStrain(6) = 0.1;
    // DrainCount and the size of DrainPoreA are set together, so that cell 2 exists and counts as
    // in use when the tables are cleared.
    st.DrainCount = 2;
    st.DrainPoreA.Resize(2);
    // The first index is the point and the second the cell. Points 1 and 31 are the ends of the
    // range to be cleared, and point 0 lies just outside it.
    st.DrainPoreA(0, 2) = 4;
    st.DrainPoreA(1, 2) = 4;
    st.DrainPoreA(31, 2) = 4;
    ClearPassTables(st);
    EXPECT_EQ(st.ElemSettle(1000), 0.0);
    EXPECT_EQ(st.ElemPerm(3), 0.0);
    EXPECT_EQ(st.ElemYielded(4), kFalse);
    EXPECT_EQ(st.ElemYieldTime(5), 0.0);
    EXPECT_EQ(st.ElemCreepStrain(6), 0.0);
    EXPECT_EQ(st.DrainPoreA(1, 2), 0.0);
    EXPECT_EQ(st.DrainPoreA(31, 2), 0.0);
    EXPECT_EQ(st.DrainPoreA(0, 2), 4.0);  // point 0 is not part of a cell's profile
    // The state is shared, so the two cells made up here must not stay in use for later tests.
    st.DrainCount = 0;
}

}  // namespace
}  // namespace bermwise::engine
