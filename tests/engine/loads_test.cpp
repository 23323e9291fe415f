// tests/engine/loads_test.cpp - fill and removal, the submergence load and water-head changes.
#include "engine/control/loads.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>

#include "engine/control/initial_state.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::FillLoad;
using testing::HeadLoad;
using testing::Layer;
using testing::Model1Layer;
using testing::NewProject;

const double kGw = static_cast<double>(9.8f);

// Clay over sand over clay, drained top and bottom: boundary, 2 clay, 3 sand, 2 clay, boundary.
struct Column {
    project::ProjectData p = NewProject();
    PassTables t;

    Column() {
        p.Layers.BottomElevation = 0;
        AddLayer(p, Model1Layer(10, 2, 0.001f, 10));
        AddLayer(p, Layer(0, 6, 0));
        AddLayer(p, Model1Layer(4, 2, 0.001f, 10));
    }
    // Builds the column and the steps of the stages added so far, with a zero start.
    void Build() {
        EngineState& st = TheEngineState();
        st.EngineError = 0;
        SelfWeightDefs defs;
        BuildElementColumn(st, t.ElemPcMode, t.ElemPcInput, t.ElemHeadPress, p, defs);
        double surface = 0;
        BuildTimeSteps(st, surface, p);
        st.SurfaceLevel = surface;
        st.DrainCount = 0;
        for (int i = 1; i <= st.ElemCount; ++i) {
            st.ElemPore(i) = 0;
            t.ElemLoadPore(i) = 0;
        }
    }
};

TEST(ApplyFillLoad, AThicknessFillLoadsEveryElementAndRaisesTheSurface) {
    Column c;
    AddStage(c.p, 10, 2, 0, {FillLoad(1, 19)});  // StepRise 0.5
    c.Build();
    ApplyFillLoad(TheEngineState(), 1, c.t.ElemLoadPore, c.p);
    const EngineState& st = TheEngineState();
    EXPECT_EQ(st.SurfaceLevel, 10.5);
    for (int j = 1; j <= st.ElemCount; ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(c.t.ElemLoadPore(j), 9.5);
        // Only consolidating elements take the load as pore pressure first.
        EXPECT_EQ(st.ElemPore(j), st.ElemConsol(j) == 1 ? 9.5 : 0.0);
    }
}

TEST(ApplyFillLoad, AnElevationFillLoadsUpToThePlannedLevel) {
    Column c;
    AddStage(c.p, 10, 2, 0, {FillLoad(13, 19, true)});  // levels 11.5, 13
    c.Build();
    EngineState& st = TheEngineState();
    st.SurfaceLevel = 11.2;  // the surface has settled below its plan
    ApplyFillLoad(st, 1, c.t.ElemLoadPore, c.p);
    EXPECT_EQ(st.SurfaceLevel, 11.5);
    EXPECT_NEAR(c.t.ElemLoadPore(2), 0.3 * 19, 1e-12);
}

TEST(ApplyFillLoad, AWeightlessElevationFillMovesTheSurfaceToItsTargetWithoutLoad) {
    Column c;
    AddStage(c.p, 10, 1, 0, {FillLoad(12, 0, true)});
    c.Build();
    ApplyFillLoad(TheEngineState(), 1, c.t.ElemLoadPore, c.p);
    EXPECT_EQ(TheEngineState().SurfaceLevel, 12.0);
    EXPECT_EQ(c.t.ElemLoadPore(2), 0.0);
}

TEST(ApplyFillLoad, ARemovalUnloadsAndLowersTheSurface) {
    Column c;
    AddStage(c.p, 10, 2, 0, {testing::RemovalLoad(1, 19)});
    c.Build();
    ApplyFillLoad(TheEngineState(), 1, c.t.ElemLoadPore, c.p);
    EXPECT_EQ(TheEngineState().SurfaceLevel, 9.5);
    EXPECT_EQ(c.t.ElemLoadPore(2), -9.5);
    EXPECT_EQ(TheEngineState().ElemPore(2), -9.5);
}

TEST(ApplyFillLoad, AStageWithoutFillAddsNothing) {
    Column c;
    AddStage(c.p, 10, 2, 0, {HeadLoad(1, 3)});
    c.Build();
    ApplyFillLoad(TheEngineState(), 1, c.t.ElemLoadPore, c.p);
    EXPECT_EQ(TheEngineState().SurfaceLevel, 10.0);
    EXPECT_EQ(c.t.ElemLoadPore(2), 0.0);
}

TEST(ApplyFillLoad, RaisesTheDrainCellsOfConsolidatingElements) {
    Column c;
    AddStage(c.p, 10, 2, 0, {FillLoad(1, 19)});
    c.Build();
    EngineState& st = TheEngineState();
    st.DrainCount = 2;
    st.DrainElemLayer = Table<std::int16_t>(2);
    st.DrainElemLayer(1) = 1;
    st.DrainElemLayer(2) = 0;  // an element that did not consolidate has no cell to load
    st.DrainPoreA.Resize(2);
    ApplyFillLoad(st, 1, c.t.ElemLoadPore, c.p);
    for (int l = 1; l <= 30; ++l) {
        EXPECT_EQ(st.DrainPoreA(l, 1), 9.5);
        EXPECT_EQ(st.DrainPoreA(l, 2), 0.0);
    }
    EXPECT_EQ(st.DrainPoreA(31, 1), 0.0);
    st.DrainCount = 0;
}

TEST(ApplyBuoyLoad, WithoutAStressFileTheLoadGoesToEveryElement) {
    Column c;
    AddStage(c.p, 10, 2, 0);
    c.Build();
    Table<double> buoy(2);
    buoy(2) = -0.7;
    ApplyBuoyLoad(TheEngineState(), 2, buoy, c.t.ElemLoadPore, c.p);
    const EngineState& st = TheEngineState();
    for (int j = 1; j <= st.ElemCount; ++j) {
        EXPECT_EQ(c.t.ElemLoadPore(j), -0.7);
        EXPECT_EQ(st.ElemPore(j), st.ElemConsol(j) == 1 ? -0.7 : 0.0);
    }
}

// A held element's pressure is not part of the load's sum: one that the load would carry
// beyond the largest double keeps its value and raises no flag, a negative zero stays one; a
// consolidating element's sum is formed as ever (a negative zero plus zero is zero).
TEST(ApplyBuoyLoad, TheHeldElementsPressuresTakeNoPartInTheSum) {
    Column c;
    AddStage(c.p, 10, 2, 0);
    c.Build();
    EngineState& st = TheEngineState();
    const double large = std::numeric_limits<double>::max();
    for (int j = 1; j <= st.ElemCount; ++j) {
        st.ElemPore(j) = st.ElemConsol(j) == 1 ? -0.0 : (j % 2 == 0 ? large : -0.0);
    }
    Table<double> buoy(2);
    buoy(1) = 0.0;
    buoy(2) = large / 2;
    std::feclearexcept(FE_ALL_EXCEPT);
    ApplyBuoyLoad(st, 1, buoy, c.t.ElemLoadPore, c.p);
    for (int j = 1; j <= st.ElemCount; ++j) {
        SCOPED_TRACE(j);
        const bool held = st.ElemConsol(j) != 1;
        EXPECT_EQ(std::signbit(st.ElemPore(j)), held && j % 2 != 0);
    }
    ApplyBuoyLoad(st, 2, buoy, c.t.ElemLoadPore, c.p);
    EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID), 0);
    for (int j = 1; j <= st.ElemCount; ++j) {
        SCOPED_TRACE(j);
        if (st.ElemConsol(j) == 1) {
            EXPECT_EQ(st.ElemPore(j), large / 2);
        } else {
            EXPECT_EQ(st.ElemPore(j), j % 2 == 0 ? large : -0.0);
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(ApplyHeadChanges, SetsThePressureOfTheNamedDrainageLayerOnly) {
    const struct {
        const char* name;
        int layer;
        bool applies;
    } cases[] = {
        {"TheFirstDrainageLayer", 1, true},
        // Beyond the profile's drainage layers: must not reach the boundary elements (layer 0).
        {"ALayerTheProfileDoesNotHave", 2, false},
        {"OutsideTheTable", 51, false},
        {"Zero", 0, false},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.name);
        Column c;
        AddStage(c.p, 10, 2, 0, {HeadLoad(cs.layer, 2.5f)});
        c.Build();
        ApplyHeadChanges(TheEngineState(), 1, c.p);
        const EngineState& st = TheEngineState();
        for (int j = 1; j <= st.ElemCount; ++j) {
            SCOPED_TRACE(j);
            const bool sand = j >= 4 && j <= 6;
            EXPECT_EQ(st.ElemPore(j), sand && cs.applies ? 2.5 * kGw : 0.0);
            EXPECT_EQ(c.t.ElemLoadPore(j), 0.0);
        }
    }
}

}  // namespace
}  // namespace bermwise::engine
