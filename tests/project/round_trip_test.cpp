// tests/project/round_trip_test.cpp - project files on disk in code page 932: the fixtures made
// for faults of the reading, byte-exact and value-exact round trips, the golden file written by
// hand, and a real write fault that must leave the old file as it was.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <string>
#include <vector>

#include "engine/models/file_lines.h"
#include "project/project.h"
#include "tests/project/project_fixtures.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::project {
namespace {

using testing::FixturePath;

// The real files and code page, with a clock that does not move, so that a file without "desc"
// reads the same twice.
class DiskProject : public ::testing::Test {
protected:
    ProjectData Read(const std::string& path) {
        ProjectData project;
        EXPECT_TRUE(ReadProject(path, project, true)) << path;
        return project;
    }

    test::RealPlatform real_;
    test::FakeClock clock_;
    platform::ScopedServices fixedClock_{platform::Services{.clock = &clock_}};
    test::TempDir dir_;
};

TEST_F(DiskProject, DoubleByteCharactersEndingInABackslashByteAreNotContinuations) {
    const ProjectData p = Read(FixturePath("continuation_5c.kvp"));
    EXPECT_EQ(p.Property.Description, "能ソ表");
    ASSERT_EQ(p.Layers.ModelCount, 2);
    EXPECT_EQ(p.Layers.Models(1).Label, "表");
    EXPECT_EQ(p.Layers.Models(1).TopElevation, -2.5F);  // not swallowed into the label
    EXPECT_EQ(p.Layers.Models(2).Label, "ソ表能");
    EXPECT_EQ(p.Layers.Models(2).Divisions, 3);
}

TEST_F(DiskProject, CommentsStartOnlyOutsideQuotes) {
    const ProjectData p = Read(FixturePath("comment_after_quote.kvp"));
    EXPECT_EQ(p.Property.Description, "盛土 # 第1期");
    EXPECT_EQ(p.Property.StressFile, "応力#2.txt");
    EXPECT_EQ(p.Layers.WaterLevel, -1.5F);
    EXPECT_EQ(p.Layers.Models(1).Label, "杭#1 粘土");
    EXPECT_EQ(p.Layers.Models(1).UnitWeight, 15.5F);
}

TEST_F(DiskProject, HeadingsInAnyCaseAndKeysOutOfPlace) {
    const ProjectData p = Read(FixturePath("headings.kvp"));
    EXPECT_EQ(p.Property.WaterUnitWeight, 9.81F);  // "gw=1.0" before any section is skipped
    EXPECT_EQ(p.Layers.WaterLevel, -2.0F);         // [options] "wz=-99" is skipped
    EXPECT_EQ(p.Layers.BottomElevation, -20.0F);
    ASSERT_EQ(p.Layers.ModelCount, 2);  // the [model] under [options] adds nothing
    EXPECT_EQ(p.Layers.Models(1).Label, "上層");
    EXPECT_EQ(p.Layers.Models(1).TopElevation, 0.0F);  // "upper" came before the first block
    EXPECT_EQ(p.Layers.Models(1).UnitWeight, 16.0F);   // "[ layer ]" left [layer] current
    EXPECT_EQ(p.Layers.Models(2).Label, "下層");
    ASSERT_EQ(p.Process.StageCount, 2);
    const StageRecord& first = p.Process.Stages(1);
    EXPECT_EQ(first.Days, 5.0F);  // "[unknown]" left [process] current
    EXPECT_EQ(first.ResultFlag, 1);
    ASSERT_EQ(first.LoadCount, 1);
    EXPECT_EQ(first.Loads(1).UnitWeight, 18.0F);
    EXPECT_EQ(first.Loads(1).Height, 2.0F);
    EXPECT_EQ(p.Process.Stages(2).Label, "第2段階");
    EXPECT_EQ(p.Process.Stages(2).ResultFlag, 0);
}

TEST_F(DiskProject, PairListsWithAnOddCount) {
    const ProjectData p = Read(FixturePath("pairs_odd.kvp"));
    ASSERT_EQ(p.Layers.ModelCount, 4);
    const std::vector<int> counts = {
        p.Layers.Models(1).PTable.Count, p.Layers.Models(2).PTable.Count,
        p.Layers.Models(3).PTable.Count, p.Layers.Models(4).PTable.Count};
    EXPECT_EQ(counts, (std::vector<int>{2, 2, 1, 0}));
    EXPECT_EQ(p.Layers.Models(1).PTable.Value(2), 0.0008F);
    EXPECT_EQ(p.Layers.Models(2).PTable.P(2), 100.0F);
    EXPECT_EQ(p.Layers.Models(3).PTable.Value(1), 2.5F);
}

TEST_F(DiskProject, ValueListsTooShortAndTooLong) {
    const ProjectData p = Read(FixturePath("result_lengths.kvp"));
    const ResultSection& r = p.Results;
    EXPECT_EQ(r.Divisions.Count, 3);
    EXPECT_EQ(r.Items.Count, 4);
    ASSERT_EQ(r.StepCount, 3);
    EXPECT_EQ(r.Steps(1).Time, 10.0F);  // the step keys before the first [step] are skipped
    std::vector<int> filled;
    for (int s = 1; s <= 3; ++s) {
        for (int row = 1; row <= 3; ++row) filled.push_back(r.Steps(s).Values(row).Count());
    }
    EXPECT_EQ(filled, (std::vector<int>{4, 4, 0, 4, 4, 4, 0, 0, 0}));
    EXPECT_EQ(r.Steps(2).Values(3)(4), 12.0F);  // 13 and 14 had no room
}

// Every form the reader accepts reads back, after one write, into the same values.
class ValueExactRoundTrip : public DiskProject,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(ValueExactRoundTrip, WrittenFileReadsBackIntoTheSameProject) {
    const ProjectData first = Read(FixturePath(GetParam()));
    const std::string copy = dir_.File("copy.kvp");
    ASSERT_TRUE(TryWriteProject(copy, first, engine::ModelFileLines));
    const ProjectData second = Read(copy);
    EXPECT_EQ(second, first);
    const std::string again = dir_.File("again.kvp");
    ASSERT_TRUE(TryWriteProject(again, second, engine::ModelFileLines));
    EXPECT_EQ(test::ReadBytes(again), test::ReadBytes(copy));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ValueExactRoundTrip,
                         ::testing::Values("continuation_5c.kvp", "comment_after_quote.kvp",
                                           "headings.kvp", "pairs_odd.kvp", "result_lengths.kvp",
                                           "desc_quote.kvp", "undecodable_label.kvp",
                                           "golden.kvp"));

// A file in the writer's form comes back byte for byte, undecodable label bytes included.
class ByteExactRoundTrip : public DiskProject, public ::testing::WithParamInterface<std::string> {};

TEST_P(ByteExactRoundTrip, RewrittenFileHasTheSameBytes) {
    const ProjectData project = Read(GetParam());
    const std::string copy = dir_.File("copy.kvp");
    ASSERT_TRUE(TryWriteProject(copy, project, engine::ModelFileLines));
    EXPECT_EQ(test::ReadBytes(copy), test::ReadBytes(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(WriterForm, ByteExactRoundTrip,
                         ::testing::Values(FixturePath("golden.kvp"), FixturePath("desc_quote.kvp"),
                                           FixturePath("undecodable_label.kvp"),
                                           std::string(BERMWISE_EXAMPLES) + "/embankment.kvp"));

TEST_F(DiskProject, UndecodableBytesOfALabelSurvive) {
    const ProjectData p = Read(FixturePath("undecodable_label.kvp"));
    ASSERT_EQ(p.Layers.ModelCount, 1);
    EXPECT_EQ(p.Layers.Models(1).Label.rfind("粘土", 0), 0U);
    EXPECT_EQ(p.Layers.Models(1).UnitWeight, 15.0F);  // the quote after the lone lead byte closed
    const std::string copy = dir_.File("copy.kvp");
    ASSERT_TRUE(TryWriteProject(copy, p, engine::ModelFileLines));
    const std::string bytes = test::ReadBytes(copy);
    EXPECT_NE(bytes.find("label=\"\x94S\x93y\x80\xA0x\xFD\xFF \x81\"\r\n"), std::string::npos);
}

TEST_F(DiskProject, QuoteAfterALoneLeadByteKeepsItsCommentCharacter) {
    // 0x9D 0x9D is one character, the third 0x9D a lead byte without its trail byte. Written
    // between quotes the "#" would start a comment, so the line is continued; a backslash right
    // after the lone lead byte would have fused with it into the character 0x9D 0x5C.
    const std::string source = dir_.File("source.kvp");
    test::WriteBytes(source, "KVP12#\r\n[property]\r\nstrsf=\x9D\x9D\x9D\"\x89\x9E#2\"\r\n");
    const ProjectData first = Read(source);
    const std::string copy = dir_.File("copy.kvp");
    ASSERT_TRUE(TryWriteProject(copy, first, engine::ModelFileLines));
    const ProjectData second = Read(copy);
    EXPECT_EQ(second.Property.StressFile, first.Property.StressFile);
    EXPECT_EQ(second, first);
}

// ---------------------------------------------------------------------------------------------
// The golden file: every model type, loads of each kind and height form, and a [RESULT] with
// names of different byte widths, compared with a file written by hand.

ModelRecord Model(const char* label, float upper, int div, Flag ech, float gt, int type) {
    ModelRecord m;
    m.Label = label;
    m.TopElevation = upper;
    m.Divisions = div;
    m.Ech = ech;
    m.UnitWeight = gt;
    m.ModelType = type;
    return m;
}

void AddPair(PairTable& t, float p, float v) {
    t.Count += 1;
    t.P.Append(p);
    t.Value.Append(v);
}

LoadRecord Load(int kind, float gt, int layer, Flag byElevation, float h) {
    LoadRecord l;
    l.Kind = kind;
    l.UnitWeight = gt;
    l.Layer = layer;
    l.ByElevation = byElevation;
    l.Height = h;
    return l;
}

StageRecord Stage(const char* label, float days, int divd, int result,
                  std::vector<LoadRecord> loads) {
    StageRecord s;
    s.Label = label;
    s.Days = days;
    s.TimeDivisions = divd;
    s.ResultFlag = result;
    s.LoadCount = static_cast<std::int32_t>(loads.size());
    for (LoadRecord& l : loads) s.Loads.Append(l);
    return s;
}

ResultStep Step(float time, float disp, float bk, float bkh, std::vector<std::vector<float>> rows) {
    ResultStep s;
    s.Time = time;
    s.Displacement = disp;
    s.Bank = bk;
    s.BankHeight = bkh;
    for (const auto& row : rows) {
        Table<float> values;
        for (float v : row) values.Append(v);
        s.Values.Append(values);
    }
    return s;
}

ProjectData GoldenProject() {
    ProjectData p;
    PropertySection& prop = p.Property;
    prop.Description = "見本 \"golden\" #1";
    prop.WaterUnitWeight = 9.81F;
    prop.FloatEnabled = kTrue;
    prop.FloatIterations = 7;
    prop.FloatTolerance = 0.0005F;
    prop.FloatFactor = 0.85F;
    prop.InitialStressSolve = kFalse;
    prop.SolverMethod = 0;
    prop.UseStressFile = kTrue;
    prop.StressFile = "stress.txt";

    LayerSection& layers = p.Layers;
    layers.WaterLevel = -1.5F;
    layers.BottomElevation = -30;
    layers.TopDrainage = 1;
    layers.BottomDrainage = 0;

    ModelRecord sand = Model("盛土砂", 0, 2, kFalse, 18, 0);
    sand.Hd = 2.5F;
    sand.Mv = 0.0001F;
    sand.Cv = 99;  // outside type 0's set: held, not written

    ModelRecord clay1 = Model("沖積粘土１", -2.5F, 5, kTrue, 15.5F, 1);
    clay1.Mv = 0.0012F;
    clay1.Cv = 0.012F;
    clay1.Drains = kTrue;
    clay1.DrainRadius = 0.05F;
    clay1.DrainPitch = 1.2F;
    clay1.DrainPattern = 1;

    ModelRecord silt = Model("ｼﾙﾄ", -6, 3, kFalse, 16.2F, 2);
    silt.MviMode = 1;
    silt.Cvc = 0.02F;
    silt.Cvs = 0.05F;
    silt.CrMode = 1;
    silt.Cr = 0.0003F;
    AddPair(silt.PTable, 10, 0.003F);
    AddPair(silt.PTable, 50, 0.0015F);
    AddPair(silt.PTable, 200, 0.0008F);

    ModelRecord clay3 = Model("洪積粘土", -9, 4, kTrue, 17, 3);
    clay3.Hd = 1.25F;
    clay3.E0 = 1.8F;
    clay3.Cc = 0.6F;
    clay3.Cs = 0.06F;
    clay3.Cvc = 0.01F;  // just below 0.01 as a float: exponent form
    clay3.Cvs = 0.03F;
    clay3.SecondaryMode = 1;
    clay3.Alpha = 0.004F;
    clay3.V0 = 0.00001F;
    clay3.LimitOcr = 1.5F;
    clay3.Csepsi = 1;
    clay3.FlowType = 1;
    clay3.K0 = 1.5e-9;
    clay3.LambdaK = 0.35;
    clay3.CalcType = 1;

    ModelRecord peat = Model("有機質土", -13, 2, kFalse, 14, 4);
    peat.E0 = 3.5F;
    peat.Cc = 1.2F;
    peat.Cs = 0.12F;
    peat.Cvc = 0.008F;
    peat.Cvs = 0.02F;
    peat.PcMode = 1;
    peat.Pc = 45.5F;
    peat.CrMode = 1;
    peat.Cr = 0.05F;
    peat.SecondaryMode = 2;
    peat.Alpha = 0.015F;
    peat.V0 = 0.5F;
    peat.K0 = 0.0000123;
    peat.LambdaK = 12345;
    peat.Subm = -0.25;
    peat.Drains = kTrue;
    peat.DrainRadius = 0.04F;
    peat.DrainPitch = 1.5F;

    ModelRecord table = Model("表層能ソ", -16, 3, kFalse, 15, 5);
    table.Cvc = 0.015F;
    table.Cvs = 0.045F;
    AddPair(table.PTable, 20, 2.5F);
    AddPair(table.PTable, 12345.678F, 1.9F);

    for (ModelRecord* m : {&sand, &clay1, &silt, &clay3, &peat, &table}) layers.Models.Append(*m);
    layers.ModelCount = 6;

    p.Process.Stages.Append(Stage("第1段階 盛土", 30, 10, 1, {Load(0, 18, 0, kFalse, 1.5F)}));
    p.Process.Stages.Append(Stage("第2段階", 60.5F, 20, 2,
                                  {Load(0, 19, 0, kTrue, 3.25F), Load(1, 18, 0, kTrue, -0.5F)}));
    p.Process.Stages.Append(
        Stage("水位低下", 365, 50, 0, {Load(2, 0, 1, kFalse, -2), Load(2, 0, 2, kTrue, 0)}));
    p.Process.StageCount = 3;

    ResultSection& r = p.Results;
    r.Divisions.Count = 3;
    for (float z : {0.0F, -1.5F, -3.25F, -30.0F}) r.Divisions.Depth.Append(z);
    for (int m : {1, 2, 2, 3}) r.Divisions.ModelNo.Append(m);
    r.Items.Count = 4;
    for (const char* name : {"沈下量", "圧密降伏応力", "△Cu", "ﾍｯﾄﾞ"}) r.Items.Name.Append(name);
    for (int code : {0, 1, 1, 1}) r.Items.Code.Append(static_cast<std::int16_t>(code));
    r.Steps.Append(Step(10, -0.0123F, 1.4877F, 1.5F,
                        {{-0.0123F, 0, 52.5F, 1.25F},
                         {-0.008F, 0.004F, 60.125F, 2},
                         {-0.002F, 0.002F, 75, 12345}}));
    r.Steps.Append(Step(365, -0.25F, 2.75F, 3,
                        {{-0.25F, 0.1F, 1.234567e-12F, 0.333333F},
                         {-0.2F, 0.05F, 80, 2.5F},
                         {-0.05F, -0.0000015F, 99999, 0}}));
    r.StepCount = 2;
    return p;
}

TEST_F(DiskProject, WriterMatchesTheGoldenFileByteForByte) {
    const std::string out = dir_.File("golden.kvp");
    ASSERT_TRUE(TryWriteProject(out, GoldenProject(), engine::ModelFileLines));
    EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(FixturePath("golden.kvp")));
}

TEST_F(DiskProject, GoldenFileReadsIntoTheProjectItWasWrittenFrom) {
    ProjectData expected = GoldenProject();
    // What the file gives back differently: the value outside its type's set is not written,
    // and a negative thickness reads as an elevation.
    expected.Layers.Models(1).Cv = 0;
    expected.Process.Stages(3).Loads(1).ByElevation = kTrue;
    expected.Results.Steps(2).Values(1)(3) = 1.23457e-12F;
    expected.Results.Steps(2).Values(1)(4) = 0.33333F;
    expected.Layers.Models(6).PTable.P(2) = 12345.7F;
    EXPECT_EQ(Read(FixturePath("golden.kvp")), expected);
}

#ifndef _WIN32
// ---------------------------------------------------------------------------------------------
// A real write fault: the file size limit makes the writes of the temporary fail part way. (The
// Win32 backend's own tests fail its replacement on Windows.)

TEST_F(DiskProject, WriteThatFailsPartWayLeavesTheOldFileByteForByte) {
    const std::string target = dir_.File("site.kvp");
    const std::string old = test::ReadBytes(FixturePath("golden.kvp"));
    test::WriteBytes(target, old);
    ProjectData bigger = GoldenProject();
    bigger.Property.Description = std::string(8000, 'x');

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previousHandler = signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed test
    rlimit limited = saved;
    limited.rlim_cur = 2000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool replaced = TryWriteProject(target, bigger, engine::ModelFileLines);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(replaced);
    EXPECT_EQ(test::ReadBytes(target), old);
}
#endif

}  // namespace
}  // namespace bermwise::project
