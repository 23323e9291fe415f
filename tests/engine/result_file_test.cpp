// tests/engine/result_file_test.cpp - the result CSV's blocks and the result section's steps,
// written from an engine state set by hand.
#include <gtest/gtest.h>

#include <cfenv>
#include <limits>
#include <string>
#include <vector>

#include "engine/io/engine_io.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::NewProject;

constexpr char kCsv[] = "/w/site.csv";

// Two elements: a boundary element at the top (no layer) and one consolidating element of a
// layer labelled "粘土", with water at 9.
struct State {
    project::ProjectData p = NewProject();

    State() {
        // The driver clears the floating-point flags when a phase starts; the writer is called
        // inside one, so its tests start from clear flags whatever ran before them.
        std::feclearexcept(FE_ALL_EXCEPT);
        p.Property.WaterUnitWeight = 10;
        p.Layers.WaterLevel = 9;
        p.Layers.BottomElevation = 8;
        project::ModelRecord clay = testing::Model1Layer(10, 1, 0.001f, 1);
        clay.Label = "粘土";
        AddLayer(p, clay);
        EngineState& st = TheEngineState();
        st.ElemCount = 2;
        st.StepCount = 2;
        st.StepTime = Table<double>(2);
        st.StepOutput = Table<Flag>(2);
        st.StepTime(1) = 5;
        st.StepTime(2) = 10;
        st.StepOutput(1) = kTrue;
        st.StepOutput(2) = kFalse;
        st.SurfaceLevel = 10.75;
        const double node[3] = {10, 10, 8};
        for (int i = 1; i <= 3; ++i) st.NodeZ(i) = node[i - 1];
        SetElement(1, 0, 0, 0, 10, 0);
        SetElement(2, 1, 1, 2, 9, 0.25);
        st.ElemModel(3) = 0;
    }

    // Both elements get the same pressure, stresses and soil values; the rows of one block can
    // differ only through layer, model, thickness, mid-point and compression.
    static void SetElement(int i, int layer, int model, double thick, double mid, double settle) {
        EngineState& st = TheEngineState();
        st.ElemPropLayer(i) = static_cast<std::int16_t>(layer);
        st.ElemModel(i) = static_cast<std::int16_t>(model);
        st.ElemThick(i) = thick;
        st.ElemMidZ(i) = mid;
        st.ElemSettle(i) = settle;
        st.ElemPore(i) = 5;
        st.ElemStress(i) = 20;
        st.ElemYield(i) = 30;
        st.ElemInitYield(i) = 10;
        st.ElemMv(i) = 0.001;
        st.ElemPerm(i) = 1e-4;
        st.ElemVoid(i) = 1.5;
    }
};

TEST(WriteResultHeader, DescribesTheMeshInPassOneOnly) {
    test::FakePlatform os;
    State s;
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    // Pass 2 is called first on purpose: anything it wrote would stand ahead of the pass 1 header
    // in the lines compared below.
    WriteResultHeader(TheEngineState(), file, 2, s.p);
    WriteResultHeader(TheEngineState(), file, 1, s.p);
    ASSERT_TRUE(file.Close());
    // Each element's row starts with the level of its upper node, and a closing row gives the
    // bottom node at 8. An element of layer 0 has no label to print and appears as Dummy.
    EXPECT_EQ(os.text.Lines(kCsv), (std::vector<std::string>{
                                       "KVCSV10#",
                                       "要素数,2",
                                       "土層深度,土層名称,物性番号,モデル番号",
                                       "1.000E+1,Dummy,0, 0 ",
                                       "1.000E+1,\"粘土\",1, 1 ",
                                       "8.000E+0,Dummy",
                                   }));
}

TEST(WriteResultHeader, ANegativeModelNumberIsPrintedWithItsSign) {
    test::FakePlatform os;
    State s;
    // A positive number is printed with a leading blank, as in " 1 ", and the minus sign takes the
    // place of that blank, so the column keeps its width.
    TheEngineState().ElemModel(2) = -3;
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    WriteResultHeader(TheEngineState(), file, 1, s.p);
    ASSERT_TRUE(file.Close());
    // Index 4 is the row of element 2: three heading lines and the row of element 1 come before
    // it.
    EXPECT_EQ(os.text.Lines(kCsv).at(4), "1.000E+1,\"粘土\",1,-3 ");
}

TEST(WriteStepResult, WritesTheStepsMarkedForOutput) {
    test::FakePlatform os;
    State s;
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    WriteStepResult(TheEngineState(), 2, file, 10.0, s.p);  // not marked: nothing
    WriteStepResult(TheEngineState(), 1, file, 10.0, s.p);
    ASSERT_TRUE(file.Close());
    // Settlement and compression are printed with a negative sign. All compression sits in element
    // 2, so both rows show the settlement -0.25, while compression and strain differ: element 2
    // has -0.25 and -0.25 / 2 = -0.125.
    EXPECT_EQ(
        os.text.Lines(kCsv),
        (std::vector<std::string>{
            // t 5, settlement 0.25, surface 10.75, layer thickness 10.75 + 0.25 - 10
            "TIME,5.000E+0,全沈下量,-2.500E-1,標高,1.075E+1,層厚,1.000E+0",
            "沈下量,収縮量,ひずみ,ヘッド,間隙水圧,有効応力,圧密降伏応力,体積圧縮係数,透水係数,"
            "間隙比,△Cu",
            // zero thickness: strain is the compression itself; mid-point above the water: 0
            "-2.500E-1,0.000E+0,0.000E+0,5.000E-1,0.000E+0,2.000E+1,3.000E+1,1.000E-3,1.000E-4,"
            "1.500E+0,6.000E+0,",
            // at the water level exactly: the pore pressure itself
            "-2.500E-1,-2.500E-1,-1.250E-1,5.000E-1,5.000E+0,2.000E+1,3.000E+1,1.000E-3,1.000E-4,"
            "1.500E+0,6.000E+0,",
        }));
}

TEST(WriteStepResult, BelowTheWaterLevelColumnFiveIsTheExcessOverHydrostatic) {
    test::FakePlatform os;
    State s;
    TheEngineState().ElemMidZ(2) = 8.5;  // 0.5 below the water: 5 - (-0.5 x 10)
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    WriteStepResult(TheEngineState(), 1, file, 10.0, s.p);
    ASSERT_TRUE(file.Close());
    // The 45 characters are three columns of 10 with their commas, one of 9, and the first six of
    // column five, whose digits change from 5.000 to 1.000.
    EXPECT_EQ(os.text.Lines(kCsv).at(3).substr(0, 45),
              "-2.500E-1,-2.500E-1,-1.250E-1,5.000E-1,1.000E");
}

TEST(WriteStepResult, AValueThatIsNotFiniteEndsTheBlockThere) {
    test::FakePlatform os;
    State s;
    // Permeability is the ninth column, yet none of the eight values before it reaches the file: a
    // row is written whole or not at all.
    TheEngineState().ElemPerm(2) = std::numeric_limits<double>::infinity();
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    EXPECT_THROW(WriteStepResult(TheEngineState(), 1, file, 10.0, s.p), EngineFault);
    // The fault does not spoil the file itself. Closing still succeeds and commits the lines
    // written before the bad row.
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(os.text.Lines(kCsv).size(), 3u);  // the heading, the column names, element 1
}

TEST(WriteStepResult, AFlagRaisedBeforeTheBlockEndsItAsAFault) {
    test::FakePlatform os;
    State s;
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    std::feclearexcept(FE_ALL_EXCEPT);
    // All values of the block are finite here, so the pending flag alone causes the fault, and it
    // does so before even the heading is written.
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_THROW(WriteStepResult(TheEngineState(), 1, file, 10.0, s.p), EngineFault);
    // Floating-point flags belong to the thread and outlast the test, so a flag left up could end
    // a later test's block.
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_TRUE(file.Close());
    EXPECT_TRUE(os.text.Lines(kCsv).empty());
}

// A value that raises a flag while its line is formed and still comes out finite (a midpoint
// beyond a 32-bit float, compared with the water level as one) ends the block at that line too.
TEST(WriteStepResult, AFlagRaisedInALineEndsTheBlockBeforeIt) {
    test::FakePlatform os;
    State s;
    TheEngineState().ElemMidZ(2) = 1e300;
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    std::feclearexcept(FE_ALL_EXCEPT);
    EXPECT_THROW(WriteStepResult(TheEngineState(), 1, file, 10.0, s.p), EngineFault);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(os.text.Lines(kCsv).size(), 3u);  // the heading, the column names, element 1
}

// Threads that form the step blocks, and blocks that gather several steps, must not change a
// byte, nor where a fault cuts the file. Each case: the threads and the lines a block gathers
// (a step here is two lines: 1 hands over every step, 3 every second one and a lone step at a
// line between, kBlockLines the whole run in one block).
struct Blocking {
    unsigned threads;
    std::size_t blockLines;
};

class ResultThreadsTest : public ::testing::TestWithParam<Blocking> {};

std::vector<std::string> StepsThenAFault(Blocking blocking) {
    test::FakePlatform os;
    State s;
    EngineState& st = TheEngineState();
    ResultFile file;
    EXPECT_TRUE(file.Open(kCsv));
    file.UseThreads(blocking.threads, blocking.blockLines);
    WriteResultHeader(st, file, 1, s.p);
    for (int k = 1; k <= 31; ++k) {
        st.StepTime(1) = 5.0 * k;
        st.ElemSettle(2) = 0.01 * k;
        st.ElemStress(1) = 1.0 / k;
        WriteStepResult(st, 1, file, 10.0, s.p);
    }
    // A line written between blocks stays between them.
    file.Line() = "between";
    file.WriteLine();
    WriteStepResult(st, 1, file, 10.0, s.p);
    st.ElemPerm(2) = std::numeric_limits<double>::quiet_NaN();
    EXPECT_THROW(WriteStepResult(st, 1, file, 10.0, s.p), EngineFault);
    EXPECT_TRUE(file.Close());
    return os.text.Lines(kCsv);
}

TEST_P(ResultThreadsTest, BlocksFormedByThreadsAreTheBlocksOfOne) {
    const std::vector<std::string> one = StepsThenAFault({0, 1});
    // the header, 32 whole blocks and the line between, and the cut block's first three lines
    ASSERT_EQ(one.size(), 6u + 32 * 4 + 1 + 3);
    EXPECT_EQ(one[6 + 31 * 4], "between");
    EXPECT_EQ(one[6 + 30 * 4], "TIME,1.550E+2,全沈下量,-3.100E-1,標高,1.075E+1,層厚,1.060E+0");
    EXPECT_EQ(one.back().substr(0, 10), "-3.100E-1,");  // element 1; element 2 is not finite
    EXPECT_EQ(StepsThenAFault(GetParam()), one);
}

TEST_P(ResultThreadsTest, AFullDiskWhileBlocksAreWrittenLeavesTheOldFile) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    os.text.Fail(test::WriteFault::DiskFull, kCsv, 50);
    State s;
    TheEngineState().StepOutput(2) = kTrue;
    ResultFile file;
    ASSERT_TRUE(file.Open(kCsv));
    file.UseThreads(GetParam().threads, GetParam().blockLines);
    for (int k = 0; k < 20; ++k) {
        WriteStepResult(TheEngineState(), 1, file, 10.0, s.p);
        WriteStepResult(TheEngineState(), 2, file, 10.0, s.p);
    }
    EXPECT_FALSE(file.Close());
    EXPECT_EQ(os.text.Text(kCsv), "old\n");
}

INSTANTIATE_TEST_SUITE_P(Threads, ResultThreadsTest,
                         ::testing::Values(Blocking{0, 3}, Blocking{0, ResultFile::kBlockLines},
                                           Blocking{1, 1}, Blocking{3, 1}, Blocking{7, 1},
                                           Blocking{1, 3}, Blocking{3, 3}, Blocking{7, 3},
                                           Blocking{3, ResultFile::kBlockLines}));

TEST(ResultFile, ReplacesTheOldFileOnlyWhenItCanBeCommitted) {
    test::FakePlatform os;
    os.text.Put(kCsv, "old\n");
    {
        os.text.Fail(test::WriteFault::CannotCreate, kCsv);
        ResultFile file;
        EXPECT_FALSE(file.Open(kCsv));
        EXPECT_TRUE(file.Close());  // nothing was open
    }
    {
        // The earlier fault has to go first, or Open would fail again and the refused rename would
        // not be reached.
        os.text.ClearFaults();
        os.text.Fail(test::WriteFault::RenameRefused, kCsv);
        ResultFile file;
        ASSERT_TRUE(file.Open(kCsv));
        file.Line() = "new";
        file.WriteLine();
        // Open and the write succeed in this case. Only the replacement of the old file is
        // refused, so Close is where the caller learns that the new text was not kept.
        EXPECT_FALSE(file.Close());
    }
    EXPECT_EQ(os.text.Text(kCsv), "old\n");
    os.text.ClearFaults();
    {
        ResultFile file;
        ASSERT_TRUE(file.Open(kCsv));
        file.Line() = "new";
        file.WriteLine();
        EXPECT_TRUE(file.Close());
    }
    EXPECT_EQ(os.text.Text(kCsv), "new\n");
}

TEST(RecordStepResult, ReplacesTheResultSectionAtTheFirstOutput) {
    State s;
    EngineState& st = TheEngineState();
    st.StepOutput(2) = kTrue;
    // Results as read from the file: three steps of another mesh.
    s.p.Results.StepCount = 3;
    s.p.Results.Steps = Table<project::ResultStep>(3);
    s.p.Results.Divisions.Count = 7;
    s.p.Results.Items.Count = 2;

    // The caller keeps this count and passes it to each call. It goes from 0 to 1 to 2 with the
    // recorded steps and stays as it is for an unmarked one.
    std::int16_t outputs = 0;
    RecordStepResult(st, 1, outputs, 10.0, s.p);
    // The reference is to the project's own section, so the checks further down see the later
    // changes without fetching it again.
    const project::ResultSection& r = s.p.Results;
    EXPECT_EQ(outputs, 1);
    ASSERT_EQ(r.StepCount, 1);
    ASSERT_EQ(r.Steps.Count(), 1);
    EXPECT_EQ(r.Divisions.Count, 2);
    EXPECT_EQ(std::vector<float>(r.Divisions.Depth.begin(), r.Divisions.Depth.end()),
              (std::vector<float>{10, 10, 8}));
    EXPECT_EQ(std::vector<std::int32_t>(r.Divisions.ModelNo.begin(), r.Divisions.ModelNo.end()),
              (std::vector<std::int32_t>{0, 1, 0}));
    // The section keeps eight of the CSV's eleven columns: the compressibility, the permeability
    // and the void ratio are left out.
    EXPECT_EQ(std::vector<std::string>(r.Items.Name.begin(), r.Items.Name.end()),
              (std::vector<std::string>{"沈下量", "収縮量", "ひずみ", "ヘッド", "間隙水圧",
                                        "有効応力", "圧密降伏応力", "△Cu"}));
    EXPECT_EQ(std::vector<std::int16_t>(r.Items.Code.begin(), r.Items.Code.end()),
              (std::vector<std::int16_t>{0, 1, 1, 1, 1, 1, 1, 1}));
    const project::ResultStep& step = r.Steps(1);
    EXPECT_EQ(step.Time, 5.0f);
    EXPECT_EQ(step.Displacement, -0.25f);
    EXPECT_EQ(step.Bank, 10.75f);
    // The same sum as in the CSV heading: surface 10.75 plus settlement 0.25 less the 10.0 passed
    // in gives 1.
    EXPECT_EQ(step.BankHeight, 1.0f);
    ASSERT_EQ(step.Values.Count(), 2);
    EXPECT_EQ(std::vector<float>(step.Values(2).begin(), step.Values(2).end()),
              (std::vector<float>{-0.25f, -0.25f, -0.125f, 0.5f, 5, 20, 30, 6}));

    // A later output appends; the mesh stays.
    st.ElemSettle(2) = 0.5;
    RecordStepResult(st, 2, outputs, 10.0, s.p);
    EXPECT_EQ(outputs, 2);
    ASSERT_EQ(r.StepCount, 2);
    ASSERT_EQ(r.Steps.Count(), 2);
    EXPECT_EQ(r.Steps(2).Time, 10.0f);
    EXPECT_EQ(r.Steps(2).Values(1)(1), -0.5f);
    // The first step still holds -0.25 after the element's settlement became 0.5, so a recorded
    // step is a copy and not a view of the engine state.
    EXPECT_EQ(r.Steps(1).Values(1)(1), -0.25f);

    // A step not marked for output records nothing.
    st.StepOutput(2) = kFalse;
    RecordStepResult(st, 2, outputs, 10.0, s.p);
    EXPECT_EQ(outputs, 2);
    EXPECT_EQ(r.StepCount, 2);
}

TEST(RecordStepResult, AValueBeyondAThirtyTwoBitFloatRaisesTheOverflowFlag) {
    State s;
    // The value is finite as a double but far beyond the largest 32-bit float, about 3.4e38.
    // Unlike the CSV writer, this call does not throw; it leaves the raised flag for its caller to
    // find.
    TheEngineState().ElemStress(2) = 1e300;
    std::int16_t outputs = 0;
    std::feclearexcept(FE_ALL_EXCEPT);
    RecordStepResult(TheEngineState(), 1, outputs, 10.0, s.p);
    EXPECT_NE(std::fetestexcept(FE_OVERFLOW), 0);
    std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace
}  // namespace bermwise::engine
