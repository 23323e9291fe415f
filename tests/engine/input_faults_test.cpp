// tests/engine/input_faults_test.cpp - the place and value of every input fault, the listing of
// all of them, the warnings of the values that calculate but are not meant, and their texts.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::CcLayer;
using testing::NewProject;

// Two labelled layers of the given model for the first one (a Cc layer below it) and two
// stages of 30 and 60 days: a project that passes every check and warns of nothing.
project::ProjectData Site(int model = 1) {
    // Layer 1 has its top at 10 and layer 2 at 4, with the bottom at -6, so the tops fall strictly
    // from layer to layer and stay above the bottom. The level cases break this order, and their
    // expected texts quote these numbers.
    project::ProjectData p = NewProject();
    AddLayer(p, testing::ValidLayer(model));
    AddLayer(p, CcLayer(3, 4, 2, 1.5f, 0.5f, 0.05f, 1.0f, 50));
    p.Layers.Models(1).Label = "Ac1";
    p.Layers.Models(2).Label = "Ac2";
    p.Layers.BottomElevation = -6;
    AddStage(p, 30, 3, 1, {testing::FillLoad(1, 19)});
    AddStage(p, 60, 3, 1);
    p.Process.Stages(1).Label = "盛土";
    p.Process.Stages(2).Label = "放置";
    return p;
}

project::ModelRecord& L(project::ProjectData& p, int i) { return p.Layers.Models(i); }

struct PlaceCase {
    // Becomes the last part of the test's name, so it must be unique within the suite and hold
    // only letters, digits or underscores.
    const char* name;
    int model;
    std::function<void(project::ProjectData&)> change;
    int code;
    const char* place;
};

class FaultPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// The text is reached by two routes that must agree: PlaceText on the fault found, and FaultPlace
// from its code and the project.
TEST_P(FaultPlaceTest, NamesTheLayerOrStageTheValueAndTheRule) {
    const PlaceCase& c = GetParam();
    project::ProjectData p = Site(c.model);
    c.change(p);
    const InputFaults faults = FindInputFaults(p, {});
    const InputFault* stopping = StoppingFault(faults);
    ASSERT_NE(stopping, nullptr);
    EXPECT_EQ(stopping->Code, c.code);
    EXPECT_EQ(PlaceText(*stopping), c.place);
    EXPECT_EQ(FaultPlace(stopping->Code, p, {}), c.place);
}

// Where a check depends on a switch or on another value, the case sets those to something valid,
// so that the value under test is what stops the calculation.
INSTANTIATE_TEST_SUITE_P(
    EveryCheck, FaultPlaceTest,
    ::testing::Values(
        PlaceCase{"Water", 1, [](auto& p) { p.Property.WaterUnitWeight = 0; }, 7001,
                  "[property]: gw = 0 (0 より大きい値が必要です)"},
        PlaceCase{"NoLayers", 1, [](auto& p) { p.Layers.ModelCount = 0; }, 1001,
                  "[layer]: 層の数 = 0 (1 層以上必要です)"},
        PlaceCase{"TopAboveTheLayerOverIt", 1, [](auto& p) { L(p, 2).TopElevation = 12; }, 1002,
                  "層 2 (Ac2): upper = 12 (上の層 1 (Ac1) の upper = 10 より低い値が必要です)"},
        PlaceCase{"LastTopAtTheBottom", 1, [](auto& p) { p.Layers.BottomElevation = 4; }, 1003,
                  "層 2 (Ac2): upper = 4 (下面標高 lower = 4 より高い値が必要です)"},
        PlaceCase{"BottomAfterAPair", 1,
                  [](auto& p) {
                      // Two rules are broken together. A top of 12 over the 10 of layer 1 gives
                      // 1002 when it is alone, as in TopAboveTheLayerOverIt, but with the bottom
                      // at 20 the fault that stops is 1003. The case pins that precedence.
                      L(p, 2).TopElevation = 12;
                      p.Layers.BottomElevation = 20;
                  },
                  1003, "層 2 (Ac2): upper = 12 (下面標高 lower = 20 より高い値が必要です)"},
        PlaceCase{"LighterThanWater", 1, [](auto& p) { L(p, 2).UnitWeight = 9.5f; }, 5001,
                  "層 2 (Ac2): gt = 9.5 (水の単位体積重量 gw = 9.8 以上の値が必要です)"},
        PlaceCase{"DrainPitch", 1,
                  [](auto& p) {
                      // The pitch is 0 without this case setting it; it becomes a fault only once
                      // the layer has drains. The diameter is made positive so that it is not at
                      // fault as well.
                      L(p, 1).Drains = kTrue;
                      L(p, 1).DrainRadius = 0.05f;
                  },
                  4002, "層 1 (Ac1): ptc = 0 (0 より大きい値が必要です)"},
        PlaceCase{"DrainDiameter", 1,
                  [](auto& p) {
                      L(p, 1).Drains = kTrue;
                      L(p, 1).DrainPitch = 1.2f;
                      L(p, 1).DrainRadius = -0.05f;
                  },
                  4001, "層 1 (Ac1): rad = -0.05 (0 より大きい値が必要です)"},
        PlaceCase{"Mv", 1, [](auto& p) { L(p, 1).Mv = -0.001f; }, 2001,
                  "層 1 (Ac1): mv = -0.001 (0 より大きい値が必要です)"},
        PlaceCase{"Cv", 1, [](auto& p) { L(p, 1).Cv = 0; }, 2101,
                  "層 1 (Ac1): cv = 0 (0 より大きい値が必要です)"},
        PlaceCase{"NoMvPairs", 2, [](auto& p) { L(p, 1).PTable = {}; }, 6001,
                  "層 1 (Ac1): pmv の組数 = 0 (1 組以上必要です)"},
        PlaceCase{"PairMv", 2, [](auto& p) { L(p, 1).PTable.Value(2) = 0; }, 2001,
                  "層 1 (Ac1): pmv 2 組目の mv = 0 (0 より大きい値が必要です)"},
        PlaceCase{"TableCvs", 2,
                  [](auto& p) {
                      // With CrMode 1 the layer needs a positive cr, as the TableCr case shows;
                      // 0.001 satisfies that and leaves the zero cvs as the fault.
                      L(p, 1).CrMode = 1;
                      L(p, 1).Cr = 0.001f;
                      L(p, 1).Cvs = 0;
                  },
                  2103, "層 1 (Ac1): cvs = 0 (0 より大きい値が必要です)"},
        PlaceCase{"TableCr", 2, [](auto& p) { L(p, 1).CrMode = 1; }, 2002,
                  "層 1 (Ac1): cr = 0 (0 より大きい値が必要です)"},
        PlaceCase{"Cvc", 3, [](auto& p) { L(p, 2).Cvc = 0; }, 2102,
                  "層 2 (Ac2): cvc = 0 (0 より大きい値が必要です)"},
        PlaceCase{"Cc", 4, [](auto& p) { L(p, 1).Cc = 0; }, 2201,
                  "層 1 (Ac1): cc = 0 (0 より大きい値が必要です)"},
        PlaceCase{"Cs", 3, [](auto& p) { L(p, 2).Cs = -0.05f; }, 2202,
                  "層 2 (Ac2): cs = -0.05 (0 より大きい値が必要です)"},
        PlaceCase{"E0", 3, [](auto& p) { L(p, 1).E0 = -0.5f; }, 2301,
                  "層 1 (Ac1): e0 = -0.5 (0 以上の値が必要です)"},
        PlaceCase{"Alpha", 3, [](auto& p) { L(p, 1).SecondaryMode = 1; }, 2401,
                  "層 1 (Ac1): alp = 0 (0 より大きい値が必要です)"},
        PlaceCase{"V0", 3,
                  [](auto& p) {
                      L(p, 1).SecondaryMode = 1;
                      L(p, 1).Alpha = 0.01f;
                  },
                  2402, "層 1 (Ac1): v0 = 0 (0 より大きい値が必要です)"},
        PlaceCase{"Cr", 3, [](auto& p) { L(p, 1).CrMode = 1; }, 2203,
                  "層 1 (Ac1): cr = 0 (0 より大きい値が必要です)"},
        PlaceCase{"K0", 4, [](auto& p) { L(p, 1).FlowType = 1; }, 2104,
                  "層 1 (Ac1): k0 = 0 (0 より大きい値が必要です)"},
        PlaceCase{"OnePePair", 5,
                  [](auto& p) {
                      // The count and both columns shrink together, so that the table stays
                      // consistent and its fault is the number of pairs. One pair is enough for
                      // the pmv table of model 2 but not for pe.
                      L(p, 1).PTable.Count = 1;
                      L(p, 1).PTable.P.Resize(1);
                      L(p, 1).PTable.Value.Resize(1);
                  },
                  6002, "層 1 (Ac1): pe の組数 = 1 (2 組以上必要です)"},
        PlaceCase{"NegativeStage", 1, [](auto& p) { p.Process.Stages(2).Days = -60; }, 7006,
                  "ステージ 2 (放置): days = -60 (0 以上の値が必要です)"},
        PlaceCase{"UnlabelledLayer", 1,
                  [](auto& p) {
                      // Without a label the text has the number alone, with no empty brackets
                      // after it.
                      L(p, 1).Label.clear();
                      L(p, 1).Cv = 0;
                  },
                  2101, "層 1: cv = 0 (0 より大きい値が必要です)"}),
    [](const ::testing::TestParamInfo<PlaceCase>& param) { return param.param.name; });

// The order in which the faults are set does not matter: cv is set before mv but listed after it.
// The list runs from the levels through the layers in turn to the stages and then the deposit
// rows.
TEST(FindInputFaults, ListsEveryFaultInTheOrderOfTheChecks) {
    project::ProjectData p = Site(1);
    L(p, 1).Cv = 0;
    L(p, 1).Mv = 0;
    L(p, 2).Cc = 0;
    L(p, 2).TopElevation = 11;
    p.Process.Stages(1).Days = -1;
    SelfWeightDefs defs;
    defs.DepositCount = 2;
    defs.Deposits = Table<DepositLoad>(2);
    // Due times must rise from row to row, so 5 after 10 puts the fault on row 2, and the text
    // quotes the time of the row before.
    defs.Deposits(1).DueTime = 10;
    defs.Deposits(2).DueTime = 5;
    std::vector<std::string> listed;
    for (const InputFault& fault : FindInputFaults(p, defs))
        listed.push_back(std::to_string(fault.Code) + " " + PlaceText(fault));
    const std::vector<std::string> expected = {
        "1002 層 2 (Ac2): upper = 11 (上の層 1 (Ac1) の upper = 10 より低い値が必要です)",
        "2001 層 1 (Ac1): mv = 0 (0 より大きい値が必要です)",
        "2101 層 1 (Ac1): cv = 0 (0 より大きい値が必要です)",
        "2201 層 2 (Ac2): cc = 0 (0 より大きい値が必要です)",
        "7006 ステージ 1 (盛土): days = -1 (0 以上の値が必要です)",
        "8001 zizyucons.def: LOADDATA 2 行目の時刻 = 5 (前の行の 10 より大きい値が必要です)",
    };
    EXPECT_EQ(listed, expected);
    // The calculation stops with the first, and nothing it derives comes from a later layer.
    EngineState& st = TheEngineState();
    // The state is shared with other tests, so an error left by one of them must not be taken for
    // the result of this check.
    st.EngineError = 0;
    L(p, 2).Cvs = 0;
    CheckInput(st, p, defs);
    EXPECT_EQ(st.EngineError, 1002);
    EXPECT_TRUE(st.DerivedCvsOfLayers.empty());
}

TEST(FindStepFault, NamesAProjectCutShortAndStagesOfNoStep) {
    project::ProjectData p = Site(1);
    EXPECT_FALSE(FindStepFault(p).has_value());
    EXPECT_EQ(FaultPlace(Code(ErrorCode::NoSteps), p, {}), "");
    p.Process.Stages(1).TimeDivisions = -1;
    EXPECT_FALSE(FindStepFault(p).has_value());  // the other stage still gives steps
    p.Process.Stages(2).TimeDivisions = -3;
    ASSERT_TRUE(FindStepFault(p).has_value());
    EXPECT_EQ(PlaceText(*FindStepFault(p)),
              "[process]: divd が 0 以上のステージの数 = 0 (1 つ以上必要です)");
    // With no stages the code stays NoSteps but the text changes: it counts the stages themselves
    // instead of those with a divd of 0 or more.
    p.Process = {};
    EXPECT_EQ(FindStepFault(p)->Code, Code(ErrorCode::NoSteps));
    EXPECT_EQ(FaultPlace(Code(ErrorCode::NoSteps), p, {}),
              "[process]: ステージの数 = 0 (1 つ以上必要です)");
    // A code no check of this project gives has no place.
    EXPECT_EQ(FaultPlace(Code(ErrorCode::Cv), p, {}), "");
    EXPECT_EQ(FaultPlace(Code(ErrorCode::SolveFault), p, {}), "");
}

struct WarningCase {
    const char* name;
    int model;
    std::function<void(project::ProjectData&)> change;
    // Target elevation handed to FindInputWarnings; nullopt means there is none to compare. A
    // target equal to the bottom at -6 gives no warning, while -7.5 does.
    std::optional<double> target;
    std::vector<std::string> warnings;
};

class InputWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(InputWarningTest, NamesTheValueThatIsNotMeant) {
    const WarningCase& c = GetParam();
    project::ProjectData p = Site(c.model);
    c.change(p);
    std::vector<std::string> warnings;
    for (const InputFault& warning : FindInputWarnings(p, c.target)) {
        // Warnings share the type of the faults and are told apart by code 0.
        EXPECT_EQ(warning.Code, 0);
        warnings.push_back(PlaceText(warning));
    }
    EXPECT_EQ(warnings, c.warnings);
    // A warning does not refuse the project.
    EXPECT_TRUE(FindInputFaults(p, {}).empty());
}

void Drained(project::ProjectData& p, float pitch, float diameter, int pattern = 0) {
    L(p, 1).Drains = kTrue;
    L(p, 1).DrainPitch = pitch;
    // The field takes the diameter in spite of its name: the warning compares it directly with the
    // pitch, and n divides by it unhalved.
    L(p, 1).DrainRadius = diameter;
    L(p, 1).DrainPattern = pattern;
}

INSTANTIATE_TEST_SUITE_P(
    EveryWarning, InputWarningTest,
    ::testing::Values(
        WarningCase{"None", 3, [](auto&) {}, 0.0, {}},
        WarningCase{"NegativeMvOfADrainageLayer",
                    1,
                    [](auto& p) {
                        // The type must change as well, because in a model 1 layer an mv of 0 or
                        // less is the fault 2001. In a drainage layer the same value is accepted
                        // and only warned of.
                        L(p, 1).ModelType = 0;
                        L(p, 1).Mv = -0.0001f;
                    },
                    std::nullopt,
                    {"層 1 (Ac1): mv = -0.0001 (負の値では荷重で膨張します)"}},
        WarningCase{"ZeroMvOfADrainageLayer",
                    1,
                    [](auto& p) {
                        L(p, 1).ModelType = 0;
                        L(p, 1).Mv = 0;
                    },
                    std::nullopt,
                    {"層 1 (Ac1): mv = 0 (この層は沈下しません)"}},
        WarningCase{"VoidRatioZero",
                    3,
                    [](auto& p) { L(p, 2).E0 = 0; },
                    std::nullopt,
                    {"層 2 (Ac2): e0 = 0 (間隙のない土として計算されます)"}},
        WarningCase{"CsAboveCc",
                    4,
                    [](auto& p) { L(p, 1).Cs = 0.7f; },
                    std::nullopt,
                    {"層 1 (Ac1): cs = 0.7 (cc = 0.6 より大きい膨潤指数です)"}},
        WarningCase{"DrainWiderThanItsSpacing",
                    1,
                    [](auto& p) { Drained(p, 1.2f, 1.2f); },
                    std::nullopt,
                    {"層 1 (Ac1): rad = 1.2 (ドレーン径が間隔 ptc = 1.2 以上です)"}},
        WarningCase{
            "DrainRatioBelowFifty", 1, [](auto& p) { Drained(p, 2.0f, 0.05f); }, std::nullopt, {}},
        WarningCase{
            "DrainRatioAboveFifty",
            1,
            [](auto& p) { Drained(p, 2.5f, 0.05f); },
            std::nullopt,
            {"層 1 (Ac1): 間隔比 n = 52.5 (50 を超える比は n = 50 の値のまま計算されます)"}},
        WarningCase{
            "SquareDrainRatioAboveFifty",
            1,
            [](auto& p) { Drained(p, 2.5f, 0.05f, 1); },
            std::nullopt,
            {"層 1 (Ac1): 間隔比 n = 56.5 (50 を超える比は n = 50 の値のまま計算されます)"}},
        WarningCase{"StageOfNoLength",
                    1,
                    [](auto& p) { p.Process.Stages(1).Days = 0; },
                    std::nullopt,
                    {"ステージ 1 (盛土): days = 0 (長さのないステージです。荷重は一度に載ります)"}},
        WarningCase{"FillAfterTheLastDay",
                    1,
                    [](auto& p) {
                        // The stage starts at day 30 + 60 = 90, and its length of 0 leaves the
                        // last day at 90 too, which is enough for the warning. With a length of 10
                        // the last day would be 100 and the start would lie before it. The zero
                        // length brings no second warning here, as the single expected text shows.
                        AddStage(p, 0, 1, 1, {testing::FillLoad(1, 19)});
                        p.Process.Stages(3).Label = "追加盛土";
                    },
                    std::nullopt,
                    {"ステージ 3 (追加盛土): 開始日 = 90 (計算最終日 90 "
                     "日以降のステージです。その荷重による沈下は計算されません)"}},
        WarningCase{"TargetBelowTheProfile",
                    1,
                    [](auto&) {},
                    -7.5,
                    {"目標標高 = -7.5 (土層の下面標高 lower = -6 より低い値です)"}},
        WarningCase{"TargetAtTheBottom", 1, [](auto&) {}, -6.0, {}}),
    [](const ::testing::TestParamInfo<WarningCase>& param) { return param.param.name; });

// Values that came from a float are given with the digits that identify the float: 0.001f widened
// to double is about 0.0010000000475, yet the text is 0.001. A value that no float holds exactly,
// such as 1.0 / 3.0, gets the digits a double needs.
TEST(ValueText, GivesTheDigitsOfTheValueTheCheckRead) {
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {static_cast<double>(0.001f), "0.001"},
        {static_cast<double>(9.8f), "9.8"},
        {-60, "-60"},
        {0, "0"},
        {250000, "250000"},
        {static_cast<double>(1e-8f), "1e-08"},
        {1e12, "1e+12"},
        {0.1, "0.1"},
        {1.0 / 3.0, "0.3333333333333333"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {-std::numeric_limits<double>::infinity(), "-∞"},
    };
    for (const auto& c : cases) EXPECT_EQ(ValueText(c.value), c.text) << c.value;
}

}  // namespace
}  // namespace bermwise::engine
