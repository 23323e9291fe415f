// tests/project/reader_test.cpp - the project grammar: tag, sections, blocks, keys and
// their conversions, pair lists and the [result] section, on small inline files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

#include "project/project.h"
#include "tests/project/project_fixtures.h"
#include "tests/support/fakes.h"

namespace bermwise::project {
namespace {

using testing::ReadInline;

// ---------------------------------------------------------------------------------------------
// The file tag

struct TagCase {
    const char* name;
    const char* text;
    bool accepted;
    const char* head = "";  ///< what the message says the file begins with instead of the tag
    friend void PrintTo(const TagCase& c, std::ostream* os) { *os << c.name; }
};

class ProjectTagTest : public ::testing::TestWithParam<TagCase> {};

// The quick check and the full read get the same bytes and have to agree, so a file that
// HasProjectTag accepts is not turned down by ReadProject for its tag.
TEST_P(ProjectTagTest, FirstFiveBytesMustBeTheTag) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", GetParam().text);
    EXPECT_EQ(HasProjectTag("/p/site.kvp"), GetParam().accepted);

    ProjectData project;
    // This stale text makes the comparison with a reset project below meaningful: had ReadProject
    // returned before resetting, the old description would still be there.
    project.Property.Description = "left from an earlier project";
    EXPECT_EQ(ReadProject("/p/site.kvp", project, true), GetParam().accepted);
    if (GetParam().accepted) {
        EXPECT_TRUE(os.dialogs.messages.empty());
    } else {
        // The message as the host words it, and below it what stands in place of the tag.
        const test::FakeDialogs::Message expected{kProgramTitle,
                                                  std::string("ﾌｧｲﾙの形式が不正です。\n先頭 = \"") +
                                                      GetParam().head +
                                                      "\" (KVP12 で始まる必要があります)",
                                                  platform::MessageIcon::Error};
        // The size is asserted, not just expected, because the next line indexes the list.
        ASSERT_EQ(os.dialogs.messages.size(), 1U);
        EXPECT_EQ(os.dialogs.messages[0], expected);
        // The reset runs under the same fake clock as the read, so the time that both put into the
        // description is equal.
        ProjectData reset;
        ResetProject(reset);
        EXPECT_EQ(project, reset);  // a refused file leaves the defaults, not the old project
    }
}

// The fake files hold every line with CR LF, as the host writes them: a CR is among the first
// bytes of a blank first line and of a short one.
INSTANTIATE_TEST_SUITE_P(
    Tags, ProjectTagTest,
    ::testing::Values(TagCase{"WriterHead", "KVP12#\n[property]\ngw=1\n", true},
                      TagCase{"TagAlone", "KVP12", true},
                      TagCase{"TagWithoutComment", "KVP12 some text\n", true},
                      TagCase{"LowerCase", "kvp12#\n", false, "kvp12"},
                      TagCase{"BlankLineFirst", "\nKVP12#\n", false, "??KVP"},
                      TagCase{"LeadingBlank", " KVP12#\n", false, " KVP1"},
                      TagCase{"ByteOrderMark", "\xEF\xBB\xBFKVP12#\n", false, "???KV"},
                      TagCase{"OtherFormat", "KVP11#\n", false, "KVP11"},
                      TagCase{"TooShort", "KVP1", false, "KVP1?"}, TagCase{"Empty", "", false, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// Both ways of failing to open are covered: a path that does not exist and a file that exists but
// cannot be read. HasProjectTag has no message switch and stays quiet, while ReadProject follows
// its last argument.
TEST(ProjectTag, MissingOrUnreadableFileIsRefusedQuietlyWhenAsked) {
    test::FakePlatform os;
    os.text.Put("/p/locked.kvp", "KVP12#\n");
    os.text.MakeUnreadable("/p/locked.kvp");
    for (const char* path : {"/p/missing.kvp", "/p/locked.kvp"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(HasProjectTag(path));
        ProjectData project;
        EXPECT_FALSE(ReadProject(path, project, false));
    }
    // Checked once after the loop, so it covers both paths and both functions. The read that
    // follows differs only in asking for the message, and exactly one appears.
    EXPECT_TRUE(os.dialogs.messages.empty());
    ProjectData project;
    EXPECT_FALSE(ReadProject("/p/missing.kvp", project, true));
    EXPECT_EQ(os.dialogs.messages.size(), 1U);
}

// ---------------------------------------------------------------------------------------------
// Scalar keys and their conversions

struct ScalarCase {
    const char* lines;  // after "KVP12#"; a layer with one model is opened by the prelude below
    // Fields of different types share one table by being widened to double. The widening is exact
    // for float, 16-bit and 32-bit values, so the test can compare with EXPECT_EQ instead of a
    // tolerance. A float field needs its expected value as a float literal, though: 9.8F widened
    // equals the stored number, plain 9.8 does not.
    std::function<double(const ProjectData&)> field;
    double expected;
    friend void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.lines; }
};

double Gw(const ProjectData& p) { return p.Property.WaterUnitWeight; }
// The lists count from 1, so this is the first model, the one the prelude opens.
double Div(const ProjectData& p) { return p.Layers.Models(1).Divisions; }
double Cri(const ProjectData& p) { return p.Layers.Models(1).CrMode; }
// A flag that is set reads as -1 here, not 1, which is why the table expects -1.0 for ech=2.
double Ech(const ProjectData& p) { return p.Layers.Models(1).Ech; }
double K0(const ProjectData& p) { return p.Layers.Models(1).K0; }
double Days(const ProjectData& p) { return p.Process.Stages(1).Days; }

class ScalarKeyTest : public ::testing::TestWithParam<ScalarCase> {};

// The prelude ends inside [process], so a case begins with its own section heading. Returning to
// [layer] does not close the block opened earlier: "[layer]" and "div=2.5" with no new [model]
// still change the prelude's model.
TEST_P(ScalarKeyTest, ConvertsOrKeepsTheField) {
    // The prelude gives each field a known value first, so a skipped line shows as that value.
    const std::string text = std::string("KVP12#\n") +
                             "[property]\ngw=7\n[layer]\n[model]\ndiv=7\ncri=3\nech=-1\nk0=7\n"
                             "[process]\n[stage]\ndays=7\n" +
                             GetParam().lines + "\n";
    const ProjectData project = ReadInline(text);
    EXPECT_EQ(GetParam().field(project), GetParam().expected);
}

// Rounding comes before the range check: cri=-32768.4 is below the 16-bit range as written but is
// accepted as -32768, while 32768 is skipped and leaves 3. A flag passes through the long
// conversion, so ech=0.4 rounds to 0 and is false, ech=0.6 rounds to 1 and is true, and ech=1e10
// does not count as non-zero but is skipped, leaving the 0 set just before it.
INSTANTIATE_TEST_SUITE_P(
    Conversions, ScalarKeyTest,
    ::testing::Values(
        // real: the lenient reading, then the nearest float; out of the float range is skipped
        ScalarCase{"[property]\ngw=", Gw, 0.0}, ScalarCase{"[property]\ngw=9.8kN", Gw, 9.8F},
        ScalarCase{"[property]\ngw=.5", Gw, 0.5}, ScalarCase{"[property]\ngw=abc", Gw, 0.0},
        ScalarCase{"[property]\ngw = 1.5e1 ", Gw, 15.0},
        ScalarCase{"[property]\ngw=1d2", Gw, 100.0},
        ScalarCase{"[property]\ngw=\"12.5\"", Gw, 12.5},
        ScalarCase{"[property]\ngw=1 2", Gw, 12.0},  // blanks inside a number are ignored
        ScalarCase{"[property]\nGW=9.5", Gw, 9.5},   // keys compare in lower case
        ScalarCase{"[property]\ngw=1e39", Gw, 7.0}, ScalarCase{"[property]\ngw=-1e39", Gw, 7.0},
        ScalarCase{"[property]\ngw=1e999", Gw, 7.0},
        ScalarCase{"[property]\ngw", Gw, 7.0},  // without "=" it is a heading, not a key
        ScalarCase{"[layer]\ndiv", Div, 7.0},
        // long: halves to the even neighbour; out of the 32-bit range is skipped
        ScalarCase{"[layer]\ndiv=2.5", Div, 2.0}, ScalarCase{"[layer]\ndiv=3.5", Div, 4.0},
        ScalarCase{"[layer]\ndiv=-2.5", Div, -2.0}, ScalarCase{"[layer]\ndiv=", Div, 0.0},
        ScalarCase{"[layer]\ndiv=2147483647", Div, 2147483647.0},
        ScalarCase{"[layer]\ndiv=2147483648", Div, 7.0}, ScalarCase{"[layer]\ndiv=1e10", Div, 7.0},
        // short: the 16-bit range
        ScalarCase{"[layer]\ncri=32767", Cri, 32767.0},
        ScalarCase{"[layer]\ncri=-32768.4", Cri, -32768.0},
        ScalarCase{"[layer]\ncri=32768", Cri, 3.0},
        // flag: as long first, then any non-zero value is true
        ScalarCase{"[layer]\nech=2", Ech, -1.0}, ScalarCase{"[layer]\nech=0", Ech, 0.0},
        ScalarCase{"[layer]\nech=0.4", Ech, 0.0}, ScalarCase{"[layer]\nech=0.6", Ech, -1.0},
        ScalarCase{"[layer]\nech=-0", Ech, 0.0}, ScalarCase{"[layer]\nech=0\nech=1e10", Ech, 0.0},
        // double: beyond the float range is kept, only what is not finite is skipped
        ScalarCase{"[layer]\nk0=1.5e-9", K0, 1.5e-9}, ScalarCase{"[layer]\nk0=1e300", K0, 1e300},
        ScalarCase{"[layer]\nk0=1e999", K0, 7.0},
        // a key that occurs again overwrites the earlier value
        ScalarCase{"[process]\ndays=1\ndays=2", Days, 2.0}));

// Blanks around the value go first and one enclosing pair of quotes after that, so the blanks
// inside the quotes survive. An empty pair gives empty text, and a single quote has no partner to
// be removed with.
TEST(ProjectReader, TextKeysKeepTheirValueAsGiven) {
    const ProjectData p = ReadInline(
        "KVP12#\n[property]\ndesc=  \"  Ab \"  \nstrsf=Stress File.TXT\n"
        "[layer]\n[model]\nlabel=\"\"\n[process]\n[stage]\nlabel=\"\n");
    EXPECT_EQ(p.Property.Description, "  Ab ");  // quotes keep blanks, case is kept
    EXPECT_EQ(p.Property.StressFile, "Stress File.TXT");
    EXPECT_EQ(p.Layers.Models(1).Label, "");
    EXPECT_EQ(p.Process.Stages(1).Label, "\"");  // a lone quote is kept
}

// The values differ from the defaults of a reset, for instance 8 iterations against 5 and solver
// method 0 against 1, so a key that is ignored fails the test. Comparing the whole section also
// catches a key that lands in a neighbouring field.
TEST(ProjectReader, EveryPropertyKeyFillsItsField) {
    const ProjectData p = ReadInline(
        "KVP12#\n[property]\ndesc=d\ngw=9.81\nenflt=1\nitflt=8\nerflt=0.002\nstflt=0.5\n"
        "inisc=1\nmthsc=0\nstrsf=s.txt\nenstr=1\n");
    PropertySection expected;
    expected.Description = "d";
    expected.WaterUnitWeight = 9.81F;
    expected.FloatEnabled = kTrue;
    expected.FloatIterations = 8;
    expected.FloatTolerance = 0.002F;
    expected.FloatFactor = 0.5F;
    expected.InitialStressSolve = kTrue;
    expected.SolverMethod = 0;
    expected.StressFile = "s.txt";
    expected.UseStressFile = kTrue;
    EXPECT_EQ(p.Property, expected);
}

// The four keys ahead of [model] belong to the section and are checked one by one; the model's
// keys are checked as a whole record. A new key of the model block needs a line in the text and
// one in the expected record.
TEST(ProjectReader, EveryModelKeyFillsItsField) {
    const ProjectData p = ReadInline(
        "KVP12#\n[layer]\nwz=-1\nlower=-30\ntop=0\nbottom=2\n[model]\n"
        "label=L\nupper=-2\ndiv=4\nech=1\ngt=16\nmdl=3\nmv=0.001\nhd=1.5\ncv=0.01\ncvc=0.02\n"
        "cvs=0.03\ncri=1\ncr=0.04\nmvi=2\ncc=0.6\ncs=0.06\ne0=1.8\npci=1\npc=40\nsai=2\n"
        "alp=0.005\nv0=0.0001\nlimocr=1.5\ncsepsi=1\nflowtype=1\nk0=1e-9\nramdak=0.3\nsubm=0.2\n"
        "calctype=1\npv={10,0.5}\ndrn=1\nrad=0.05\nptc=1.2\npos=1\n");
    EXPECT_EQ(p.Layers.WaterLevel, -1.0F);
    EXPECT_EQ(p.Layers.BottomElevation, -30.0F);
    EXPECT_EQ(p.Layers.TopDrainage, 0);
    EXPECT_EQ(p.Layers.BottomDrainage, 2);
    // Asserted before the record is fetched at the end, since Models(1) needs a model to be there.
    ASSERT_EQ(p.Layers.ModelCount, 1);
    ModelRecord e;
    e.Label = "L";
    e.TopElevation = -2;
    e.Divisions = 4;
    e.Ech = kTrue;
    e.UnitWeight = 16;
    e.ModelType = 3;
    e.Mv = 0.001F;
    e.Hd = 1.5F;
    e.Cv = 0.01F;
    e.Cvc = 0.02F;
    e.Cvs = 0.03F;
    e.CrMode = 1;
    e.Cr = 0.04F;
    e.MviMode = 2;
    e.Cc = 0.6F;
    e.Cs = 0.06F;
    e.E0 = 1.8F;
    e.PcMode = 1;
    e.Pc = 40;
    e.SecondaryMode = 2;
    e.Alpha = 0.005F;
    e.V0 = 0.0001F;
    e.LimitOcr = 1.5F;
    e.Csepsi = 1;
    e.FlowType = 1;
    e.K0 = 1e-9;
    e.LambdaK = 0.3;
    e.Subm = 0.2;
    e.CalcType = 1;
    // The table holds its count apart from its two lists, so all three are filled to match the
    // single pair {10,0.5} of the file.
    e.PTable.Count = 1;
    e.PTable.P.Append(10);
    e.PTable.Value.Append(0.5F);
    e.Drains = kTrue;
    e.DrainRadius = 0.05F;
    e.DrainPitch = 1.2F;
    e.DrainPattern = 1;
    EXPECT_EQ(p.Layers.Models(1), e);
}

// Both keys write the one field E0, so code that uses the model does not see which of them the
// file had.
TEST(ProjectReader, KeyFIsAnotherNameOfE0) {
    EXPECT_EQ(ReadInline("KVP12#\n[layer]\n[model]\nf=2.5\n").Layers.Models(1).E0, 2.5F);
}

// ---------------------------------------------------------------------------------------------
// Sections and blocks

struct SectionCase {
    const char* name;
    const char* text;
    // Zero stands for "wz was not applied", because a reset project has a water level of 0; the
    // cases therefore use levels other than 0 in the file.
    float waterLevel;
    friend void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }
};

class SectionHeadingTest : public ::testing::TestWithParam<SectionCase> {};

// The key wz serves as the probe: it takes effect only while [layer] is the open section, so the
// water level tells which section the reader believed it was in.
TEST_P(SectionHeadingTest, OpensOnlyARecognisedSection) {
    EXPECT_EQ(ReadInline(std::string("KVP12#\n") + GetParam().text).Layers.WaterLevel,
              GetParam().waterLevel);
}

// "[ layer ]" is no heading, so whatever was open stays open: after [property] the wz line is
// unknown there and gives 0, after [layer] it still gives 1. [options] is recognised and does end
// [layer], though its keys are ignored. Section keys remain usable after blocks, as the wz=3
// behind three models shows, and [model] inside [process] does not lead back to [layer].
INSTANTIATE_TEST_SUITE_P(
    Headings, SectionHeadingTest,
    ::testing::Values(SectionCase{"Lower", "[layer]\nwz=1\n", 1},
                      SectionCase{"Upper", "[LAYER]\nwz=1\n", 1},
                      SectionCase{"Mixed", "[Layer]\nwz=1\n", 1},
                      SectionCase{"BlanksInsideAreNotAHeading", "[property]\n[ layer ]\nwz=1\n", 0},
                      SectionCase{"UnknownHeadingKeepsTheSection", "[layer]\n[ layer ]\nwz=1\n", 1},
                      SectionCase{"BeforeAnySection", "wz=1\n[layer]\n", 0},
                      SectionCase{"OptionsAreSkipped", "[layer]\n[options]\nwz=1\n", 0},
                      SectionCase{"SectionAgain", "[layer]\nwz=1\n[property]\n[layer]\nwz=2\n", 2},
                      SectionCase{"AfterTheThirdModel",
                                  "[layer]\n[model]\n[model]\n[model]\nwz=3\n", 3},
                      SectionCase{"BlockHeadingOfAnotherSection", "[process]\n[model]\nwz=1\n", 0}),
    [](const auto& test) { return std::string(test.param.name); });

// A key of a block needs an open block to go to. Here label and upper come before the first
// [model], [bank] and its h before the first [stage], and h=2 and gt=3 before that stage has a
// load; none of them may be held back for the block that follows.
TEST(ProjectReader, BlockKeysBeforeTheirBlockAreSkipped) {
    const ProjectData p = ReadInline(
        "KVP12#\n[layer]\nlabel=early\nupper=-1\n[model]\ngt=15\n"
        "[process]\nlabel=early\n[bank]\nh=1\n[stage]\nh=2\ngt=3\n[bank]\ngt=18\n");
    ASSERT_EQ(p.Layers.ModelCount, 1);
    EXPECT_EQ(p.Layers.Models(1).Label, "");
    EXPECT_EQ(p.Layers.Models(1).TopElevation, 0.0F);
    EXPECT_EQ(p.Layers.Models(1).UnitWeight, 15.0F);
    ASSERT_EQ(p.Process.StageCount, 1);
    const StageRecord& stage = p.Process.Stages(1);
    EXPECT_EQ(stage.Label, "");
    ASSERT_EQ(stage.LoadCount, 1);  // the [bank] before the first [stage] added nothing
    ASSERT_EQ(stage.Loads.Count(), 1);
    EXPECT_EQ(stage.Loads(1).UnitWeight, 18.0F);
    EXPECT_EQ(stage.Loads(1).Height, 0.0F);  // h=2 came before this load
}

// A reset project already has one stage with its result flag at 1. The first [stage] takes over
// that record instead of adding another, so two headings give two stages; the second starts from
// an empty record with flag 0.
TEST(ProjectReader, FirstStageKeepsTheDefaultResultFlagLaterStagesStartAtZero) {
    const ProjectData p = ReadInline("KVP12#\n[process]\n[stage]\ndays=1\n[stage]\ndays=2\n");
    ASSERT_EQ(p.Process.StageCount, 2);
    ASSERT_EQ(p.Process.Stages.Count(), 2);
    EXPECT_EQ(p.Process.Stages(1).ResultFlag, 1);
    EXPECT_EQ(p.Process.Stages(2).ResultFlag, 0);
}

// The reset's stage is there only for a first [stage] to take over. When none comes it has to go
// from both the count and the list, otherwise a file without stages would gain one by being read.
TEST(ProjectReader, FileWithoutStagesHasNoStageLeft) {
    const ProjectData p = ReadInline("KVP12#\n[layer]\n[model]\n");
    EXPECT_EQ(p.Process.StageCount, 0);
    EXPECT_EQ(p.Process.Stages.Count(), 0);  // the reset's stage does not linger behind the count
    EXPECT_EQ(p.Layers.ModelCount, 1);
    EXPECT_EQ(p.Layers.Models.Count(), 1);
}

// The heading gives the kind: [bank] is 0, [bkes] is 1 and [head] is 2. The loads of a stage form
// one list in file order, so gt=18 goes to the third load although it is a water head. A new stage
// starts its own list, and its first load is number 1 again.
TEST(ProjectReader, LoadKeysApplyToTheNewestLoadWhateverItsKind) {
    const ProjectData p = ReadInline(
        "KVP12#\n[process]\n[stage]\n[bank]\nlayer=3\n[bkes]\n[head]\ngt=18\n"
        "[stage]\n[head]\nlayer=2\nh=-1\n");
    const StageRecord& first = p.Process.Stages(1);
    ASSERT_EQ(first.LoadCount, 3);
    EXPECT_EQ(first.Loads(1).Kind, 0);
    EXPECT_EQ(first.Loads(1).Layer, 3);
    EXPECT_EQ(first.Loads(2).Kind, 1);
    EXPECT_EQ(first.Loads(3).Kind, 2);
    EXPECT_EQ(first.Loads(3).UnitWeight, 18.0F);
    const StageRecord& second = p.Process.Stages(2);
    ASSERT_EQ(second.LoadCount, 1);
    EXPECT_EQ(second.Loads(1).Layer, 2);
    EXPECT_EQ(second.Loads(1).Height, -1.0F);
}

struct HeightCase {
    const char* line;
    float height;
    Flag byElevation;
    friend void PrintTo(const HeightCase& c, std::ostream* os) { *os << c.line; }
};

class HeightTest : public ::testing::TestWithParam<HeightCase> {};

// The starting line h=3 has no sign and leaves a height of 3 that is not an elevation, so a case
// line that is skipped is recognised by both fields.
TEST_P(HeightTest, SignMakesAnElevation) {
    const ProjectData p =
        ReadInline(std::string("KVP12#\n[process]\n[stage]\n[bank]\nh=3\n") + GetParam().line);
    const LoadRecord& load = p.Process.Stages(1).Loads(1);
    EXPECT_EQ(load.Height, GetParam().height);
    EXPECT_EQ(load.ByElevation, GetParam().byElevation);
}

// The sign is looked for after blanks and quotes are gone, which is why h="-2" counts as an
// elevation. It is judged apart from the number: "+abc" converts to 0 and is still an elevation.
INSTANTIATE_TEST_SUITE_P(
    Heights, HeightTest,
    ::testing::Values(HeightCase{"h=+12.5", 12.5F, kTrue}, HeightCase{"h=-1.5", -1.5F, kTrue},
                      HeightCase{"h=1.5", 1.5F, kFalse}, HeightCase{"h = +2 ", 2.0F, kTrue},
                      HeightCase{"h=\"-2\"", -2.0F, kTrue}, HeightCase{"h=", 0.0F, kFalse},
                      HeightCase{"h=+abc", 0.0F, kTrue},
                      // out of range: neither field changes
                      HeightCase{"h=+1e39", 3.0F, kFalse}));

// The noise includes headings as well as keys: [model] and [stage] under [options], and [stage]
// under [result], must open no block. The comparison takes in the whole project, so an extra layer
// or stage fails it just as a changed gw would.
TEST(ProjectReader, UnknownKeysAndOptionsLeaveTheProjectUnchanged) {
    const char* base = "KVP12#\n[property]\ngw=9\n[layer]\n[model]\n[process]\n[stage]\n[bank]\n";
    const ProjectData plain = ReadInline(base);
    const ProjectData noisy =
        ReadInline(std::string(base) +
                   "colour=red\n[options]\ngw=1\n[model]\n[stage]\ndays=4\n[process]\nunknown=1\n"
                   "[result]\n[stage]\n[layer]\nbogus={1,2}\n[property]\nkey without value\n");
    EXPECT_EQ(noisy, plain);
}

// ---------------------------------------------------------------------------------------------
// Pair lists

TEST(PairList, ReplacesTheTableWholeAndDropsAnOddItem) {
    // The keys pmv, pv and pe fill the same table. The first model's five items make the pairs
    // (10, 0.001) and (20, 0.0008), and the 40 has no partner. In the second, pe replaces the pair
    // of pv instead of adding to it, and works without braces. An empty list is a list too and
    // clears the table.
    const ProjectData p = ReadInline(
        "KVP12#\n[layer]\n[model]\npmv={ 10, 0.001, 20, 0.0008, 40 }\n"
        "[model]\npv={1,2}\npe=3,4,5,6\n[model]\npv={1,2}\npe=\n[model]\npv={}\n");
    const PairTable& odd = p.Layers.Models(1).PTable;
    ASSERT_EQ(odd.Count, 2);
    ASSERT_EQ(odd.P.Count(), 2);
    ASSERT_EQ(odd.Value.Count(), 2);
    EXPECT_EQ(odd.P(2), 20.0F);
    EXPECT_EQ(odd.Value(2), 0.0008F);
    const PairTable& braceless = p.Layers.Models(2).PTable;
    ASSERT_EQ(braceless.Count, 2);
    EXPECT_EQ(braceless.P(1), 3.0F);
    EXPECT_EQ(braceless.Value(2), 6.0F);
    EXPECT_EQ(p.Layers.Models(3).PTable, PairTable{});
    EXPECT_EQ(p.Layers.Models(4).PTable, PairTable{});
}

// Pair k of the running numbers is (2k-1, 2k), so the thousandth and last one kept is (1999,
// 2000). The items from 2001 on are dropped without the list being refused.
TEST(PairList, KeepsTheFirstThousandPairsOfALongerList) {
    std::string list;
    for (int i = 1; i <= 2003; ++i) list += std::to_string(i) + ",";
    const PairTable t =
        ReadInline("KVP12#\n[layer]\n[model]\npv={" + list + "}\n").Layers.Models(1).PTable;
    ASSERT_EQ(t.Count, 1000);
    ASSERT_EQ(t.P.Count(), 1000);
    EXPECT_EQ(t.P(1), 1.0F);
    EXPECT_EQ(t.Value(1000), 2000.0F);
}

// The fourth item is beyond the float range. The list has to be converted completely before the
// table is touched: replacing it pair by pair would leave (3, 4) here in place of the earlier (1,
// 2).
TEST(PairList, AnItemThatDoesNotConvertSkipsTheWholeList) {
    const PairTable t =
        ReadInline("KVP12#\n[layer]\n[model]\npv={1,2}\npv={3,4,5,1e39}\n").Layers.Models(1).PTable;
    ASSERT_EQ(t.Count, 1);
    EXPECT_EQ(t.P(1), 1.0F);
    EXPECT_EQ(t.Value(1), 2.0F);
}

// ---------------------------------------------------------------------------------------------
// The [result] section

std::string NumberList(int count, int first = 1) {
    // Gives consecutive numbers with no comma at the end, so the item count of a list built from
    // it is exactly count; for 0 it is empty and the list becomes "{}".
    std::string list;
    for (int i = 0; i < count; ++i) list += std::to_string(first + i) + (i + 1 < count ? "," : "");
    return list;
}

// Each pair is a boundary, and an element lies between two neighbouring ones. The nine items give
// four boundaries and so three elements, the 9 being left over. Count holds elements while the two
// lists hold boundaries, so the lists are one longer.
TEST(ResultSection, DivisionListOfMPairsDescribesMMinusOneElements) {
    const ProjectData p = ReadInline("KVP12#\n[result]\ndivlay={0, 1, -1, 1, -2, 2, -3.5, 2, 9}\n");
    const DivisionTable& d = p.Results.Divisions;
    EXPECT_EQ(d.Count, 3);
    ASSERT_EQ(d.Depth.Count(), 4);
    ASSERT_EQ(d.ModelNo.Count(), 4);
    EXPECT_EQ(d.Depth(4), -3.5F);
    EXPECT_EQ(d.ModelNo(3), 2);
    // The subtraction of one stops at zero: a single boundary encloses no element, and an empty
    // list must not give -1.
    EXPECT_EQ(ReadInline("KVP12#\n[result]\ndivlay={0, 1}\n").Results.Divisions.Count, 0);
    EXPECT_EQ(ReadInline("KVP12#\n[result]\ndivlay=\n").Results.Divisions.Count, 0);
}

TEST(ResultSection, DivisionListHoldsTheBoundariesOf999Elements) {
    // 1000 boundary pairs are 2000 items: a room of 1000 items would keep 500 boundaries and
    // lose the results of any calculation with more than 499 elements.
    std::string list;
    // The last boundary, i = 999, is at depth -999 with model number 999 % 5 = 4, which the checks
    // on entry 1000 look for.
    for (int i = 0; i <= 999; ++i) list += std::to_string(-i) + "," + std::to_string(i % 5) + ",";
    const DivisionTable d =
        ReadInline("KVP12#\n[result]\ndivlay={" + list + "}\n").Results.Divisions;
    EXPECT_EQ(d.Count, 999);
    ASSERT_EQ(d.Depth.Count(), 1000);
    EXPECT_EQ(d.Depth(1000), -999.0F);
    EXPECT_EQ(d.ModelNo(1000), 4);
}

// Items are taken in twos, a name and its code; blanks around an item and quotes around a name are
// removed, and the fifth item has no code and is dropped. This list has a limit of its own: 300
// pairs are cut to 250.
TEST(ResultSection, ItemListGivesNamesAndCodes) {
    const ItemTable items =
        ReadInline("KVP12#\n[result]\nitem={ 沈下量, 0, \"ひずみ\" , 1, 余り }\n").Results.Items;
    ASSERT_EQ(items.Count, 2);
    ASSERT_EQ(items.Name.Count(), 2);
    EXPECT_EQ(items.Name(1), "沈下量");
    EXPECT_EQ(items.Name(2), "ひずみ");
    EXPECT_EQ(items.Code(1), 0);
    EXPECT_EQ(items.Code(2), 1);
    std::string many;
    for (int i = 0; i < 300; ++i) many += "n,1,";
    EXPECT_EQ(ReadInline("KVP12#\n[result]\nitem={" + many + "}\n").Results.Items.Count, 250);
}

// The time and the list ahead of [step] have no step to go to and must not show up in the first
// one. [STEP] in capitals opens a second step, which has no keys and so keeps a time of 0.
TEST(ResultSection, StepKeysBeforeTheFirstStepAreSkipped) {
    const ProjectData p = ReadInline(
        "KVP12#\n[result]\ndivlay={0,1,-1,1}\nitem={a,1}\ntime=5\nvalues={7}\n"
        "[step]\ntime=10\ndisp=-0.5\nbk=2.5\nbkh=1.5\n[STEP]\n");
    ASSERT_EQ(p.Results.StepCount, 2);
    ASSERT_EQ(p.Results.Steps.Count(), 2);
    const ResultStep& first = p.Results.Steps(1);
    EXPECT_EQ(first.Time, 10.0F);
    EXPECT_EQ(first.Displacement, -0.5F);
    EXPECT_EQ(first.Bank, 2.5F);
    EXPECT_EQ(first.BankHeight, 1.5F);
    EXPECT_EQ(first.Values.Count(), 1);  // one empty row per element
    EXPECT_TRUE(first.Values(1).Empty());
    EXPECT_EQ(p.Results.Steps(2).Time, 0.0F);
}

struct ValuesCase {
    const char* name;
    int numbers;
    int filledRows;  // of 3 rows with 4 items
    friend void PrintTo(const ValuesCase& c, std::ostream* os) { *os << c.name; }
};

class ValueListTest : public ::testing::TestWithParam<ValuesCase> {};

// A row takes one number per item, so three elements with four items need 12. With 10 numbers the
// rows 1 to 4 and 5 to 8 are filled, 9 and 10 do not make a row and are dropped, and the third row
// stays empty rather than half full.
TEST_P(ValueListTest, FillsWholeRowsOnlyAndDropsTheRest) {
    const ProjectData p = ReadInline(
        "KVP12#\n[result]\ndivlay={0,1,-1,1,-2,1,-3,1}\nitem={a,0,b,1,c,1,d,1}\n[step]\n"
        "values={" +
        NumberList(GetParam().numbers) + "}\n");
    const ResultStep& step = p.Results.Steps(1);
    ASSERT_EQ(step.Values.Count(), 3);
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        if (row <= GetParam().filledRows) {
            ASSERT_EQ(step.Values(row).Count(), 4);
            // Row r holds the numbers from 4(r-1)+1 to 4r; row 2, for example, starts with 5 and
            // ends with 8. Checking both ends shows that no row is shifted.
            EXPECT_EQ(step.Values(row)(1), static_cast<float>((row - 1) * 4 + 1));
            EXPECT_EQ(step.Values(row)(4), static_cast<float>(row * 4));
        } else {
            EXPECT_TRUE(step.Values(row).Empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, ValueListTest,
                         ::testing::Values(ValuesCase{"Empty", 0, 0}, ValuesCase{"Short", 3, 0},
                                           ValuesCase{"TwoRowsAndAHalf", 10, 2},
                                           ValuesCase{"Exact", 12, 3},
                                           ValuesCase{"TooLong", 14, 3}),
                         [](const auto& test) { return std::string(test.param.name); });

// Inside a step the name "values" has no special standing: a key that is not one of the step's own
// is read as a list. The second list has just one number, and row 2 losing its earlier 2 shows
// that the rows are emptied before they are filled.
TEST(ResultSection, AnyOtherKeyIsAValueListAndReplacesTheRows) {
    const ProjectData p = ReadInline(
        "KVP12#\n[result]\ndivlay={0,1,-1,1,-2,1}\nitem={a,0}\n[step]\n"
        "values={1,2}\nwhatever={5}\n");
    const ResultStep& step = p.Results.Steps(1);
    ASSERT_EQ(step.Values.Count(), 2);
    ASSERT_EQ(step.Values(1).Count(), 1);
    EXPECT_EQ(step.Values(1)(1), 5.0F);
    EXPECT_TRUE(step.Values(2).Empty());
}

// A line without "=" is not a key. Were [bank] taken for one, it would count as an empty list and
// wipe the 4 read just before.
TEST(ResultSection, UnknownHeadingIsNotTakenForAValueList) {
    const ProjectData p =
        ReadInline("KVP12#\n[result]\ndivlay={0,1,-1,1}\nitem={a,0}\n[step]\nvalues={4}\n[bank]\n");
    ASSERT_EQ(p.Results.Steps(1).Values(1).Count(), 1);
    EXPECT_EQ(p.Results.Steps(1).Values(1)(1), 4.0F);
}

// Without an item list the width of a row is 0, so the three numbers cannot be divided into rows.
// The row of the single element exists all the same, but empty.
TEST(ResultSection, ValueListWithoutItemsFillsNoRow) {
    const ProjectData p =
        ReadInline("KVP12#\n[result]\ndivlay={0,1,-1,1}\n[step]\nvalues={1,2,3}\n");
    ASSERT_EQ(p.Results.Steps(1).Values.Count(), 1);
    EXPECT_TRUE(p.Results.Steps(1).Values(1).Empty());
}

// The bad number is the second of the list, so the 3 before it must not have been stored: the row
// keeps 1 and 2 from the list that did convert.
TEST(ResultSection, ValueListWithANumberOutOfRangeIsSkipped) {
    const ProjectData p = ReadInline(
        "KVP12#\n[result]\ndivlay={0,1,-1,1}\nitem={a,0,b,1}\n[step]\nvalues={1,2}\n"
        "values={3,1e39}\n");
    ASSERT_EQ(p.Results.Steps(1).Values(1).Count(), 2);
    EXPECT_EQ(p.Results.Steps(1).Values(1)(1), 1.0F);
}

// Many steps, as a calculation writes them, but with the turns a hand-edited file can take: the
// value lists are converted after the whole file has been read, each as it would have been where
// it stood.
TEST(ResultSection, EveryValueListFillsItsStepAsWhereItStood) {
    std::string file = "KVP12#\n[result]\ndivlay={0,1,-1,1,-2,1}\nitem={a,0,b,1}\n";
    constexpr int kSteps = 60;
    for (int s = 1; s <= kSteps; ++s) {
        file += "[step]\ntime=" + std::to_string(s) + "\n";
        const std::string first = std::to_string(100 * s);
        // The elements change between this step's heading and its list. Step 20 was opened with
        // two rows and must end with three, while steps 1 to 19 keep two, so each list needs the
        // element count that held at its own place in the file.
        if (s == 20) {
            file += "divlay={0,1,-1,1,-2,1,-3,1}\n";  // three elements from here on
        }
        const int rows = s >= 20 ? 3 : 2;
        std::string list;
        // Each number carries its step, 100 times s plus its position, so a list that ends up in a
        // neighbouring step is noticed.
        for (int v = 0; v < 2 * rows; ++v) list += std::to_string(100 * s + v) + ",";
        list.pop_back();
        switch (s % 5) {
            case 0:  // one row per physical line, with comments and blanks around
                // A backslash at the end joins the next physical line to this one. In the rows
                // below, a comment follows the backslash, so comments and trailing blanks have to
                // be removed before the backslash is looked for.
                file += "    VALUES={   \\\n";
                for (int r = 0; r < rows; ++r) {
                    file += "  " + std::to_string(100 * s + 2 * r) + ", " +
                            std::to_string(100 * s + 2 * r + 1) +
                            (r + 1 < rows ? ",  \\" : "  \\") + "  # row\n";
                }
                file += "           }\n\n";
                break;
            case 1:  // the key itself continued
                // The two halves must join without anything between them, "val" and "ues" giving
                // "values".
                file += "val\\\nues={" + list + "}\n";
                break;
            case 2:  // a list that does not convert leaves the step's rows empty
                file += "values={1e39," + list + "}\n";
                break;
            case 3:  // a second list replaces the first
                // The first list is longer than the step can hold, with eight numbers for four or
                // six places, so it fills the rows completely before the second one replaces them.
                file += "values={1,2,3,4,5,6,7,8}\nvalues={" + list + "}\n";
                break;
            default:
                file += "values={" + list + "}\n";
        }
    }
    // The fixture also reads this text in parts of 1, 20 and 200 bytes, so lists, continued lines
    // and the divlay change are cut at many different places.
    const ProjectData p = ReadInline(file);
    ASSERT_EQ(p.Results.StepCount, kSteps);
    for (int s = 1; s <= kSteps; ++s) {
        SCOPED_TRACE(s);
        const ResultStep& step = p.Results.Steps(s);
        EXPECT_EQ(step.Time, static_cast<float>(s));
        // The elements there were at the list (at its [step] when the list did not convert).
        ASSERT_EQ(step.Values.Count(), s >= 20 ? 3 : 2);
        for (int r = 1; r <= step.Values.Count(); ++r) {
            if (s % 5 == 2) {
                EXPECT_TRUE(step.Values(r).Empty()) << "row " << r;
                continue;
            }
            ASSERT_EQ(step.Values(r).Count(), 2) << "row " << r;
            // Row r starts at 100s + 2(r-1): row 3 of step 21 holds 2104 and 2105.
            EXPECT_EQ(step.Values(r)(1), static_cast<float>(100 * s + 2 * (r - 1)));
            EXPECT_EQ(step.Values(r)(2), static_cast<float>(100 * s + 2 * (r - 1) + 1));
        }
    }
}

// Many steps, read in parts of a line or a few (ReadInline): what cannot be applied in the
// last parts is skipped there as anywhere, and the steps around it are read as written.
TEST(ResultSection, ALineThatCannotBeAppliedInALatePartIsSkippedThere) {
    std::string file = "KVP12#\n[result]\ndivlay={0,1,-1,1}\nitem={a,0,b,1}\n";
    constexpr int kSteps = 40;
    for (int s = 1; s <= kSteps; ++s) {
        const std::string n = std::to_string(s);
        file += "[step]\n";
        // Steps 36 to 39 are the odd ones, with step 40 a plain one behind them, so the reader has
        // to find its way back after a skipped line.
        if (s == 36) {
            // One number a line: the list goes on across the ends of the parts.
            file += "time=" + n + "\nvalues={   \\\n  " + n + ",  \\\n  -" + n + "  \\\n}\n";
        } else if (s == 37) {
            // Skipping is by line, not by step: the time stays 0 but the values on the next line
            // are still read.
            file += "time=1e39\nvalues={" + n + ",-" + n + "}\n";  // a time out of range
        } else if (s == 38) {
            file += "time=" + n + "\nvalues={" + n + ",1e39}\n";  // a value out of range
        } else if (s == 39) {
            // A continued list with a number out of range on its second line.
            file += "time=" + n + "\nvalues={   \\\n  " + n + ",  \\\n  -1e40  \\\n}\n";
        } else {
            file += "time=" + n + "\nvalues={" + n + ",-" + n + "}\n";
        }
    }
    ASSERT_GT(file.size(), 900U);  // the last steps lie beyond every part the fixture reads
    const ProjectData p = ReadInline(file);
    ASSERT_EQ(p.Results.StepCount, kSteps);
    for (int s = 1; s <= kSteps; ++s) {
        SCOPED_TRACE(s);
        const ResultStep& step = p.Results.Steps(s);
        // Step 37 keeps the 0 that a new step starts with; it does not take over the time of step
        // 36.
        EXPECT_EQ(step.Time, s == 37 ? 0.0F : static_cast<float>(s));
        ASSERT_EQ(step.Values.Count(), 1);
        // The row is there because the step was opened with one element, but a list that was
        // skipped puts nothing in it.
        if (s == 38 || s == 39) {
            EXPECT_TRUE(step.Values(1).Empty());
            continue;
        }
        ASSERT_EQ(step.Values(1).Count(), 2);
        EXPECT_EQ(step.Values(1)(1), static_cast<float>(s));
        EXPECT_EQ(step.Values(1)(2), -static_cast<float>(s));
    }
}

// A file that the disk stops giving half-way is refused as an unreadable one: the message (when
// asked for), false, and the defaults, not the steps read before the failure.
TEST(ResultSection, AFileUnreadableAfterItsFirstPartsIsRefusedWhole) {
    // The description lies within the first 50 bytes, the part size used below, so it has been
    // read by the time the failure comes. If it were kept, the comparison with a reset project
    // would fail.
    std::string file = "KVP12#\n[property]\ndesc=read\n[result]\ndivlay={0,1,-1,1}\nitem={a,0}\n";
    for (int s = 1; s <= 30; ++s) file += "[step]\ntime=" + std::to_string(s) + "\nvalues={1}\n";
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", file);
    // The limit of 60 bytes lies beyond the first part of 50 and far ahead of the end of the 30
    // steps, so reading starts well and breaks off in the middle.
    os.text.MakeUnreadableAfter("/p/site.kvp", 60);
    ProjectData reset;
    ResetProject(reset);
    // The quiet read comes first and the one with a message second; a single message after the
    // loop therefore belongs to the second read.
    for (const bool showMessage : {false, true}) {
        SCOPED_TRACE(showMessage);
        ProjectData project;
        EXPECT_FALSE(ReadProject("/p/site.kvp", project, showMessage, 50));
        EXPECT_EQ(project, reset);
    }
    // The tag was in order, so the message stops after its first sentence and does not quote the
    // beginning of the file as it does for a wrong tag.
    const test::FakeDialogs::Message expected{kProgramTitle, "ﾌｧｲﾙの形式が不正です。",
                                              platform::MessageIcon::Error};
    ASSERT_EQ(os.dialogs.messages.size(), 1U);
    EXPECT_EQ(os.dialogs.messages[0], expected);
}

}  // namespace
}  // namespace bermwise::project
