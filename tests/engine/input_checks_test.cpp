// tests/engine/input_checks_test.cpp - the input checks, their order, and the message table.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <vector>

#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::CcLayer;
using testing::Layer;
using testing::Model1Layer;
using testing::NewProject;
using testing::TableLayer;

// Every ordered comparison with NaN is false, so a check written as "value <= 0 fails" would let
// it through. The CheckValue cases use it to show that NaN is refused.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A project that passes every check: one layer of the given model with valid parameters.
project::ProjectData ValidProject(int model) {
    project::ProjectData p = NewProject();
    AddLayer(p, testing::ValidLayer(model));
    return p;
}

// Clears the shared error code first, so 0 means that this check found nothing. The records of
// derived Cvs stay in the engine state, where the tests read them afterwards.
int CheckedCode(project::ProjectData& p, const SelfWeightDefs& defs = {}) {
    TheEngineState().EngineError = 0;
    CheckInput(TheEngineState(), p, defs);
    return TheEngineState().EngineError;
}

// One row of the fault table: a valid project of the given model, a change to it, and the code
// that must come out, with 0 where the project is still acceptable.
struct CheckCase {
    // Also used as the test name shown by GoogleTest, so it has to be unique, not empty, and made
    // of letters and digits.
    const char* name;
    int model;
    // Works on the project in place. The rows pass generic lambdas, which std::function
    // instantiates for ProjectData.
    std::function<void(project::ProjectData&)> change;
    int code;
};

// Both TEST_P bodies below run for each row, so a new row is checked against CheckInput and
// against the list of faults.
class CheckInputTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckInputTest, ReportsTheFirstFailingCheck) {
    const CheckCase& c = GetParam();
    project::ProjectData p = ValidProject(c.model);
    c.change(p);
    EXPECT_EQ(CheckedCode(p), c.code);
}

// The list of every fault stops where CheckInput stops, and each fault of a layer or a stage
// names it: what the messages of a calculation and the listing of `check` rest on.
TEST_P(CheckInputTest, TheListOfFaultsStopsWhereTheCheckStops) {
    const CheckCase& c = GetParam();
    project::ProjectData p = ValidProject(c.model);
    c.change(p);
    const InputFaults faults = FindInputFaults(p, {});
    const InputFault* stopping = StoppingFault(faults);
    // No stopping fault corresponds to code 0. The next line adds that a project with code 0 has
    // an empty list, so a fault that does not stop the calculation cannot hide there.
    EXPECT_EQ(stopping == nullptr ? 0 : stopping->Code, c.code);
    EXPECT_EQ(faults.empty(), c.code == 0);
    for (const InputFault& fault : faults) {
        // The range takes in 1002 to 6999. It leaves out 1001, where there is no layer to name,
        // and the 7000s, which concern the project or a stage.
        const bool ofLayer = fault.Code >= 1002 && fault.Code < 7000;
        EXPECT_EQ(fault.Layer > 0, ofLayer) << fault.Code;
        EXPECT_EQ(fault.Stage > 0, fault.Code == 7006) << fault.Code;
        // All three texts must be filled: a single empty one makes the condition true and the
        // expectation fail.
        EXPECT_FALSE(fault.Key.empty() || fault.Value.empty() || fault.Rule.empty()) << fault.Code;
    }
}

// Returns a reference into the project, so that a row's change reaches the project being checked.
// Models counts from 1.
project::ModelRecord& L1(project::ProjectData& p) { return p.Layers.Models(1); }

// Rows with a single fault fix its code, and rows with several fix the order of the checks. When a
// check is added or moved, the rows with several faults are the ones that show whether the
// reported code has changed.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, CheckInputTest,
    ::testing::Values(
        CheckCase{"ValidConstantMv", 1, [](auto&) {}, 0},
        CheckCase{"ValidMvTable", 2, [](auto&) {}, 0},
        CheckCase{"ValidCc", 3, [](auto&) {}, 0},
        CheckCase{"ValidCcPrime", 4, [](auto&) {}, 0},
        CheckCase{"ValidPeTable", 5, [](auto&) {}, 0},
        CheckCase{"WaterUnitWeightZero", 1, [](auto& p) { p.Property.WaterUnitWeight = 0; }, 7001},
        CheckCase{"WaterUnitWeightZeroWithoutLayers", 1,
                  [](auto& p) {
                      // Two faults at once: the water unit weight is looked at before the layer
                      // count, so 7001 comes out and not 1001.
                      p.Property.WaterUnitWeight = 0;
                      p.Layers.ModelCount = 0;
                  },
                  7001},
        CheckCase{"NoLayers", 1, [](auto& p) { p.Layers.ModelCount = 0; }, 1001},
        CheckCase{"EqualTops", 1,
                  [](auto& p) { AddLayer(p, Model1Layer(10, 2, 0.001f, 10)); }, 1002},
        CheckCase{"LastTopAtTheBottom", 1, [](auto& p) { p.Layers.BottomElevation = 10; }, 1003},
        CheckCase{"LastTopAtTheBottomAfterAnEarlierFault", 1,
                  [](auto& p) {
                      // The equal tops alone give 1002, as in the row EqualTops. With the last top
                      // also at the bottom elevation, 1003 is reported instead, so here the later
                      // fault wins.
                      AddLayer(p, Model1Layer(10, 2, 0.001f, 10));
                      p.Layers.BottomElevation = 10;
                  },
                  1003},
        CheckCase{"LighterThanWater", 1, [](auto& p) { L1(p).UnitWeight = 9.7f; }, 5001},
        CheckCase{"AsHeavyAsWater", 1, [](auto& p) { L1(p).UnitWeight = 9.8f; }, 0},
        CheckCase{"DrainPitchZero", 1,
                  [](auto& p) {
                      // The same layer passes in ValidConstantMv with its pitch untouched, so it
                      // is Drains that turns the drain checks on. With the radius given, the pitch
                      // is what fails; the next row is the reverse.
                      L1(p).Drains = kTrue;
                      L1(p).DrainRadius = 0.05f;
                  },
                  4002},
        CheckCase{"DrainDiameterZero", 1,
                  [](auto& p) {
                      L1(p).Drains = kTrue;
                      L1(p).DrainPitch = 1.2f;
                  },
                  4001},
        CheckCase{"Model1Mv", 1, [](auto& p) { L1(p).Mv = 0; }, 2001},
        CheckCase{"Model1Cv", 1, [](auto& p) { L1(p).Cv = -1; }, 2101},
        CheckCase{"Model2NoPairs", 2,
                  [](auto& p) {
                      // An empty table has no pair at all. The mv table needs at least one pair,
                      // while the table of model 5 needs two and reports 6002.
                      L1(p).PTable = {};
                  },
                  6001},
        CheckCase{"Model2PairMv", 2, [](auto& p) { L1(p).PTable.Value(2) = 0; }, 2001},
        CheckCase{"Model2Cvc", 2, [](auto& p) { L1(p).Cvc = 0; }, 2102},
        CheckCase{"Model2CvsWithCrMode", 2,
                  [](auto& p) {
                      // CrMode 1 brings Cvs and Cr under check. Cr is given a valid value so that
                      // Cvs is the one to fail.
                      L1(p).CrMode = 1;
                      L1(p).Cr = 0.001f;
                      L1(p).Cvs = 0;
                  },
                  2103},
        CheckCase{"Model2CrWithCrMode", 2,
                  [](auto& p) {
                      // For model 2 a missing Cr is reported as 2002, while model 3 reports it as
                      // 2203.
                      L1(p).CrMode = 1;
                      L1(p).Cr = 0;
                  },
                  2002},
        CheckCase{"Model2CrWithoutCrMode", 2, [](auto& p) { L1(p).Cr = 0; }, 0},
        CheckCase{"Model3Cvc", 3, [](auto& p) { L1(p).Cvc = 0; }, 2102},
        CheckCase{"Model3CvcIgnoredForGivenK0", 3,
                  [](auto& p) {
                      // With FlowType 1 the layer is described by K0, so the zero Cvc is not
                      // looked at. The row Model4K0 shows the other side: FlowType 1 without a K0
                      // gives 2104.
                      L1(p).Cvc = 0;
                      L1(p).FlowType = 1;
                      L1(p).K0 = 1e-4;
                  },
                  0},
        CheckCase{"Model3Cc", 3, [](auto& p) { L1(p).Cc = 0; }, 2201},
        CheckCase{"Model4Cs", 4, [](auto& p) { L1(p).Cs = 0; }, 2202},
        // Without Cs the Cvs derivation is skipped and the Cs check reports it.
        CheckCase{"Model3CsZeroWithCvsToDerive", 3,
                  [](auto& p) {
                      L1(p).Cs = 0;
                      L1(p).Cvs = 0;
                  },
                  2202},
        CheckCase{"Model3E0Negative", 3, [](auto& p) { L1(p).E0 = -0.1f; }, 2301},
        CheckCase{"Model3E0Zero", 3, [](auto& p) { L1(p).E0 = 0; }, 0},
        CheckCase{"Model3Alpha", 3,
                  [](auto& p) {
                      // SecondaryMode 1 needs both Alpha and V0. This row supplies V0 and the next
                      // one Alpha, so each leaves one value to fail.
                      L1(p).SecondaryMode = 1;
                      L1(p).V0 = 0.001f;
                  },
                  2401},
        CheckCase{"Model4V0", 4,
                  [](auto& p) {
                      L1(p).SecondaryMode = 1;
                      L1(p).Alpha = 0.01f;
                  },
                  2402},
        CheckCase{"Model3CreepRateFormIsNotChecked", 3, [](auto& p) { L1(p).SecondaryMode = 2; },
                  0},
        CheckCase{"Model3CrWithCrMode", 3, [](auto& p) { L1(p).CrMode = 1; }, 2203},
        CheckCase{"Model4K0", 4, [](auto& p) { L1(p).FlowType = 1; }, 2104},
        CheckCase{"Model5OnePair", 5,
                  [](auto& p) {
                      // The count and both arrays shrink together, so the table stays consistent
                      // and its length is the one fault.
                      L1(p).PTable.Count = 1;
                      L1(p).PTable.P.Resize(1);
                      L1(p).PTable.Value.Resize(1);
                  },
                  6002},
        CheckCase{"Model0AnyParameters", 1,
                  [](auto& p) {
                      // A drainage layer's consolidation parameters are not checked, so even
                      // negative ones pass.
                      L1(p).ModelType = 0;
                      L1(p).Mv = -5;
                      L1(p).Cc = -5;
                  },
                  0},
        CheckCase{"NegativeStageLength", 1,
                  [](auto& p) {
                      // The first stage is valid, so the fault is found only if the check goes on
                      // to the later stages.
                      testing::AddStage(p, 30, 2, 2);
                      testing::AddStage(p, -60, 2, 2);
                  },
                  7006},
        // A stage of no length is a load placed at once: calculated, not refused.
        CheckCase{"StageOfNoLength", 1, [](auto& p) { testing::AddStage(p, 0, 1, 1); }, 0},
        // The layers are checked first: a layer's fault is reported before a stage's.
        CheckCase{"LayerBeforeStage", 1,
                  [](auto& p) {
                      L1(p).Cv = 0;
                      testing::AddStage(p, -1, 1, 1);
                  },
                  2101},
        // The first failing check of the first failing layer decides.
        CheckCase{"FirstFailingLayer", 1,
                  [](auto& p) {
                      // Raising the first layer to 12 keeps the tops in falling order once the
                      // second is added at 10. The second layer's zero Mv would give 2001, so the
                      // reported 2101 shows that layer order decides and not the lowest code.
                      L1(p).Cv = 0;
                      L1(p).TopElevation = 12;
                      project::ModelRecord second = Model1Layer(10, 2, 0, 10);
                      AddLayer(p, second);
                  },
                  2101},
        CheckCase{"FirstFailingCheckOfTheLayer", 1,
                  [](auto& p) {
                      // Three faults in one layer: the unit weight is checked before the model's
                      // own parameters, so 5001 comes ahead of 2001 and 2101.
                      L1(p).Mv = 0;
                      L1(p).Cv = 0;
                      L1(p).UnitWeight = 5;
                  },
                  5001}),
    [](const ::testing::TestParamInfo<CheckCase>& param) { return param.param.name; });

TEST(CheckInput, DerivesCvsOfTheCcModelsWithoutChangingTheProject) {
    for (const int model : {3, 4}) {
        SCOPED_TRACE(model);
        project::ProjectData p = ValidProject(model);
        // A Cvs of 0 asks for a derived value, Cvc * Cc / Cs, here 100 * 0.5 / 0.05 = 1000. It is
        // recorded in the engine state with its layer number, and the project is compared with a
        // copy to show that it stays as given.
        L1(p).Cvs = 0;
        L1(p).Cc = 0.5f;
        L1(p).Cs = 0.05f;
        L1(p).Cvc = 100;
        const project::ProjectData before = p;
        EXPECT_EQ(CheckedCode(p), 0);
        EXPECT_EQ(p, before);
        const std::vector<DerivedCvs>& derived = TheEngineState().DerivedCvsOfLayers;
        ASSERT_EQ(derived.size(), 1U);
        EXPECT_EQ(derived[0].Layer, 1);
        EXPECT_FLOAT_EQ(derived[0].Value, 1000.0f);
        // A given Cvs is kept: nothing derived, and an earlier check's record is gone.
        L1(p).Cvs = 30;
        EXPECT_EQ(CheckedCode(p), 0);
        EXPECT_TRUE(TheEngineState().DerivedCvsOfLayers.empty());
    }
}

// The derivation comes before the checks of Cc and Cs, so a layer that fails one of them has
// derived its Cvs already; a layer the checks never reach derives nothing.
TEST(CheckInput, KeepsWhatALayerDerivedBeforeItsFailingCheck) {
    project::ProjectData p = ValidProject(3);
    L1(p).Cvs = 0;
    // The derivation works with the negative Cc as well: 100 * -0.5 / 0.05 = -1000 is recorded
    // before the check of Cc reports 2201.
    L1(p).Cc = -0.5f;
    L1(p).Cs = 0.05f;
    L1(p).Cvc = 100;
    AddLayer(p, CcLayer(3, 5, 2, 2, 0.6f, 0.06f, 1.2f, 100));
    // This layer would derive a value too if it were reached; the single record below shows that
    // the check stopped at layer 1.
    p.Layers.Models(2).Cvs = 0;
    EXPECT_EQ(CheckedCode(p), 2201);
    const std::vector<DerivedCvs>& derived = TheEngineState().DerivedCvsOfLayers;
    ASSERT_EQ(derived.size(), 1U);
    EXPECT_EQ(derived[0].Layer, 1);
    EXPECT_FLOAT_EQ(derived[0].Value, -1000.0f);
}

TEST(CheckInput, TheSelfWeightRunSkipsTheUnitWeightCheck) {
    project::ProjectData p = ValidProject(1);
    // A weight of 3 is lighter than water, which fails with default definitions and passes once
    // CalcSelfWeight is set.
    L1(p).UnitWeight = 3;
    SelfWeightDefs defs;
    EXPECT_EQ(CheckedCode(p, defs), 5001);
    defs.CalcSelfWeight = kTrue;
    EXPECT_EQ(CheckedCode(p, defs), 0);
}

TEST(CheckInput, DepositionLoadsMustComeInIncreasingTime) {
    SelfWeightDefs defs;
    // The two loads at 20 are the fault: the times must rise strictly, so equal ones are refused.
    for (double t : {10.0, 20.0, 20.0, 30.0}) {
        DepositLoad load;
        load.DueTime = t;
        defs.Deposits.Append(load);
    }
    // The count is a field of its own beside the appended list, so it is set to match the four
    // loads.
    defs.DepositCount = 4;
    project::ProjectData p = ValidProject(1);
    EXPECT_EQ(CheckedCode(p, defs), 8001);
    // Deposits counts from 1, so this moves the second of the two 20s and gives 10, 20, 25, 30.
    defs.Deposits(3).DueTime = 25;
    EXPECT_EQ(CheckedCode(p, defs), 0);
    // Only when every layer passed.
    defs.Deposits(3).DueTime = 5;
    L1(p).Cv = 0;
    EXPECT_EQ(CheckedCode(p, defs), 2101);
}

TEST(CheckValue, PassesPositiveValuesAndNamesTheLetterOfAFailure) {
    // The letter selects the code, with case respected: "mv" is unknown and gives 9999. Allowing
    // zero has a meaning for E0 alone, so -0.1 gives 2301 there but 9999 for MV. There is no lower
    // tolerance, and even 1e-300 passes.
    const struct {
        double value;
        const char* letter;
        bool allowZero;
        int code;
    } cases[] = {
        {0.1, "MV", false, 0},    {0, "MV", false, 2001},   {-1, "MVS", false, 2002},
        {0, "CV", false, 2101},   {0, "CVC", false, 2102},  {0, "CVS", false, 2103},
        {0, "K0", false, 2104},   {0, "CC", false, 2201},   {0, "CS", false, 2202},
        {0, "CR", false, 2203},   {0, "E0", false, 2301},   {0, "ALP", false, 2401},
        {0, "V0", false, 2402},   {0, "D", false, 4002},    {0, "DW", false, 4001},
        {0, "XX", false, 9999},   {0, "mv", false, 9999},   {0, "E0", true, 0},
        {-0.1, "E0", true, 2301}, {-0.1, "MV", true, 9999}, {kNaN, "CC", false, 2201},
        {kNaN, "E0", true, 2301}, {1e-300, "CC", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.letter << " " << c.value << " " << c.allowZero);
        EXPECT_EQ(CheckValue(c.value, c.letter, c.allowZero), c.code);
    }
}

TEST(ErrorMessage, GivesTheTextOfEveryCodeAndTheGeneralOneOtherwise) {
    // Some codes that the checks do return, such as 2002 and 8001, have just the general text, the
    // same as unknown codes like -1 and 12345. The texts are compared in full, so this source and
    // the message table must agree in encoding.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "正常終了しました。"},
        {1001, "土層数が0です。"},
        {1002, "標高の値が不正です。"},
        {1003, "下面標高の値が不正です。"},
        {2001, "mvの値が不正です。"},
        {2002, "エラーが発生しました。"},
        {2101, "Cvの値が不正です。"},
        {2102, "Cvcの値が不正です。"},
        {2103, "Cvsの値が不正です。"},
        {2104, "k0の値が不正です。"},
        {2201, "Ccの値が不正です。"},
        {2202, "Csの値が不正です。"},
        {2203, "Ceの値が不正です。"},
        {2301, "e0の値が不正です。"},
        {2401, "αの値が不正です。"},
        {2402, "V0の値が不正です。"},
        {4001, "ドレーン径の値が不正です。"},
        {4002, "ドレーンピッチの値が不正です。"},
        {5001, "γtの値が不正です。"},
        {6001, "p-mvデータは1つ以上必要です。"},
        {6002, "p-eデータは2つ以上必要です。"},
        {7001, "水の単位体積重量の値が不正です。"},
        {7002, "応力ファイルが存在しません。"},
        {7003, "応力ファイルの読み込み時にエラーが発生しました。"},
        {7004, "csvファイルを開くことができません。"},
        {7005, "計算ステップがありません。"},
        {7006, "施工日数の値が不正です。"},
        {8001, "エラーが発生しました。"},
        {9999, "エラーが発生しました。"},
        {10001, "最大要素数1000をオーバーしました。"},
        {11001, "有効応力が負になりました。"},
        {20000, "エラーが発生しました。"},
        {20001, "計算条件データ作成中にエラーが発生しました。"},
        {20002, "荷重データ作成中にエラーが発生しました。"},
        {20003, "全体剛性マトリクス作成中にエラーが発生しました。"},
        {20004, "連立一次方程式を解くことができません。"},
        {20005, "ドレーンの計算中にエラーが発生しました。"},
        {20006, "沈下量計算中にエラーが発生しました。"},
        {20007, "応力設定中にエラーが発生しました。"},
        {20008, "mv,k設定中にエラーが発生しました。"},
        {-1, "エラーが発生しました。"},
        {12345, "エラーが発生しました。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ErrorMessage(c.code), c.text);
    }
}

// A code listed twice would show whichever entry comes first; the host's codes are unique.
TEST(ErrorMessage, ListsEveryCodeOnce) {
    std::set<int> seen;
    for (const ErrorEntry& entry : kErrorTable) {
        // insert reports false for a code already in the set, and the failure message then names
        // the code that is listed twice.
        EXPECT_TRUE(seen.insert(Code(entry.code)).second) << Code(entry.code);
    }
    EXPECT_EQ(seen.size(), std::size(kErrorTable));
}

}  // namespace
}  // namespace bermwise::engine
