// tests/project/writer_test.cpp - the writer's layout, its keys per model type, the
// load lines, texts that must read back as they were, and the safe replacement of the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/models/file_lines.h"
#include "project/project.h"
#include "project/result_section.h"
#include "tests/project/project_fixtures.h"
#include "tests/support/fakes.h"

namespace bermwise::project {
namespace {

using testing::WrittenAndReadBack;
using testing::WrittenLines;

// The fake platform lives no longer than this call, so what ResetProject takes from its clock is
// already held as text in the returned project. The "desc" date therefore stays the same however
// late the project is written.
ProjectData ResetOne() {
    test::FakePlatform os;
    ProjectData project;
    ResetProject(project);
    return project;
}

// The file is compared whole, so a key added, dropped or moved in these sections fails here. A
// reset project has one stage but neither a layer model nor a [RESULT], and the file ends with the
// blank line after that stage.
TEST(ProjectWriter, ResetProjectIsTheHeadAndThreeShortSections) {
    const std::vector<std::string> expected = {
        "KVP12#",
        "#         Fernhollow, Brannock Group Kolvane Project File(format 1.2)",
        "#",
        "",
        "[PROPERTY]",
        "    desc=\"2024/05/17 09:30:00\"",
        "    gw=9.800",
        "    enflt=0",
        "    itflt=5",
        "    erflt=1.000E-3",
        "    stflt=1.000",
        "    inisc=0",
        "    mthsc=1",
        "    enstr=0",
        "    strsf=\"\"",
        "",
        "[LAYER]",
        "    wz=0.000",
        "    lower=0.000",
        "    top=1",
        "    bottom=1",
        "",
        "[PROCESS]",
        "    [STAGE]",
        "        label=\"\"",
        "        days=0.000",
        "        divd=0",
        "        result=1",
        "",
    };
    EXPECT_EQ(WrittenLines(ResetOne()), expected);
}

// The keys of the one [MODEL] block, in the order written.
std::vector<std::string> ModelKeys(const ModelRecord& model,
                                   ModelLinesOf linesOf = engine::ModelFileLines) {
    ProjectData project = ResetOne();
    // The count and the table are separate fields: appending a record does not raise the count, so
    // both are set together.
    project.Layers.ModelCount = 1;
    project.Layers.Models.Append(model);
    const std::vector<std::string> lines = WrittenLines(project, linesOf);
    std::vector<std::string> keys;
    auto line = std::find(lines.begin(), lines.end(), "    [MODEL]");
    // The first step skips the heading itself. The blank line after the block ends the walk, so
    // keys of the sections below are not gathered.
    for (++line; line != lines.end() && !line->empty(); ++line) {
        const std::size_t eq = line->find('=');
        const std::size_t first = line->find_first_not_of(' ');
        // For "        gt=18.000" the first non-blank is at 8 and the "=" at 10, which gives "gt".
        // A line without "=" is kept whole if it starts with "#". The rows and the closing brace
        // of a pair list match neither branch, so a list counts as its key "pv" alone.
        if (eq != std::string::npos)
            keys.push_back(line->substr(first, eq - first));
        else if ((*line)[first] == '#')
            keys.push_back(line->substr(first));
    }
    return keys;
}

// One model type and the keys its block must hold. With drains set, the drain heading and its four
// keys must close the block. PrintTo makes gtest show a failing case as "mdl=3" instead of dumping
// the struct.
struct ModelKeysCase {
    int type;
    std::vector<std::string> parameters;  // between "mdl" and the drain block
    bool drains;
    friend void PrintTo(const ModelKeysCase& c, std::ostream* os) { *os << "mdl=" << c.type; }
};

class ModelKeysTest : public ::testing::TestWithParam<ModelKeysCase> {};

// The model gets a pair whatever its type, so where "pv" is not expected its absence must come
// from the type and not from an empty table. The lists are compared in order, so a surplus key
// fails just as a missing one does.
TEST_P(ModelKeysTest, WritesExactlyTheParametersOfItsType) {
    ModelRecord model;
    model.ModelType = GetParam().type;
    model.PTable.Count = 1;
    model.PTable.P.Append(1);
    model.PTable.Value.Append(2);
    std::vector<std::string> expected = {
        "label", "upper", "div", "ech", "gt", "#--- material parameters ---", "mdl"};
    expected.insert(expected.end(), GetParam().parameters.begin(), GetParam().parameters.end());
    if (GetParam().drains) {
        expected.insert(expected.end(), {"#--- drain ---", "drn", "rad", "ptc", "pos"});
    }
    EXPECT_EQ(ModelKeys(model), expected);
}

// Types 3 and 4 share this list of twenty keys, so a change to the keys of one type alone fails
// the other's expectation only if that type really changed; split the list when the two are meant
// to differ.
const std::vector<std::string> kConsolidationKeys = {
    "hd",  "e0",  "cc", "cs",     "cvc",    "cvs",      "pci", "pc",     "cri",  "cr",
    "sai", "alp", "v0", "limocr", "csepsi", "flowtype", "k0",  "ramdak", "subm", "calctype"};

// Type 0 is the one case without a drain block. The numbers 99 and -1 have no parameters listed
// for them, yet their block still ends with the drain keys.
INSTANTIATE_TEST_SUITE_P(
    Types, ModelKeysTest,
    ::testing::Values(ModelKeysCase{0, {"hd", "mv"}, false}, ModelKeysCase{1, {"mv", "cv"}, true},
                      ModelKeysCase{2, {"mvi", "cvc", "cvs", "cri", "cr", "pv"}, true},
                      ModelKeysCase{3, kConsolidationKeys, true},
                      ModelKeysCase{4, kConsolidationKeys, true},
                      ModelKeysCase{5, {"cvc", "cvs", "cri", "cr", "pv"}, true},
                      ModelKeysCase{99, {}, true}, ModelKeysCase{-1, {}, true}));

// The writer knows no model: it writes the lines it is handed for the layer's number, in the
// host's order whatever order they were listed in, and the drain block only when handed it.
ParameterLines gHandedLines;
// HandedLines is given nothing but the model number, so the lines it returns and the number it was
// asked for pass through globals. A test sets both before it writes.
std::int32_t gAskedModel = 0;
ParameterLines HandedLines(std::int32_t mdl) {
    gAskedModel = mdl;
    return gHandedLines;
}

// The name becomes the suffix of the test's name, so gtest needs it unique and without blanks or
// punctuation.
struct HandedLinesCase {
    const char* name;
    ParameterLines lines;
    std::vector<std::string> keys;  // between "mdl" and the end of the block
};

class HandedLinesTest : public ::testing::TestWithParam<HandedLinesCase> {};

// The writer is given HandedLines in place of the engine's function, so the expected keys depend
// on the handed list alone. The model number 42 must reach that function unchanged.
TEST_P(HandedLinesTest, WritesThemInTheHostsOrder) {
    ModelRecord model;
    model.ModelType = 42;
    model.PTable.Count = 1;
    model.PTable.P.Append(1);
    model.PTable.Value.Append(2);
    gHandedLines = GetParam().lines;
    // The case before this one left 42 here. Without the reset, a writer that never asked for the
    // lines would still pass the last check.
    gAskedModel = 0;
    std::vector<std::string> expected = {
        "label", "upper", "div", "ech", "gt", "#--- material parameters ---", "mdl"};
    expected.insert(expected.end(), GetParam().keys.begin(), GetParam().keys.end());
    EXPECT_EQ(ModelKeys(model, HandedLines), expected);
    EXPECT_EQ(gAskedModel, 42);
}

using enum ParameterLine;
// "OutOfOrder" hands over CalcType, PairList, Hd and must get hd, pv, calctype. "Every" hands over
// 25 lines in the exact reverse of the written order: 24 of them give one key each, and Drain
// gives its heading and four keys, 29 entries in all.
INSTANTIATE_TEST_SUITE_P(
    Lines, HandedLinesTest,
    ::testing::Values(
        HandedLinesCase{"None", {}, {}},
        HandedLinesCase{"OutOfOrder", {CalcType, PairList, Hd}, {"hd", "pv", "calctype"}},
        HandedLinesCase{"DrainAlone", {Drain}, {"#--- drain ---", "drn", "rad", "ptc", "pos"}},
        HandedLinesCase{
            "Every",
            {Drain, CalcType, Subm,      LambdaK, K0,     FlowType, Csepsi, LimitOcr, PairList,
             V0,    Alpha,    Secondary, Cr,      CrMode, Pc,       PcMode, Cvs,      Cvc,
             Cs,    Cc,       E0,        Cv,      Mv,     MviMode,  Hd},
            {"hd",  "mvi",    "mv",     "cv",       "e0",
             "cc",  "cs",     "cvc",    "cvs",      "pci",
             "pc",  "cri",    "cr",     "sai",      "alp",
             "v0",  "pv",     "limocr", "csepsi",   "flowtype",
             "k0",  "ramdak", "subm",   "calctype", "#--- drain ---",
             "drn", "rad",    "ptc",    "pos"}}),
    [](const ::testing::TestParamInfo<HandedLinesCase>& c) { return c.param.name; });

// Type 5 has "pv" among its keys, so the list is written even with a count of zero: the opening
// line is followed directly by the closing brace, and the reader must make an empty table of that.
TEST(ProjectWriter, PairListWithoutPairsReadsBackEmpty) {
    ProjectData project = ResetOne();
    ModelRecord model;
    model.ModelType = 5;
    project.Layers.ModelCount = 1;
    project.Layers.Models.Append(model);
    const std::vector<std::string> lines = WrittenLines(project);
    const auto key = std::find(lines.begin(), lines.end(), "        pv={                   \\");
    // Stops the test before the line after the key is looked at, which needs the key to have been
    // found.
    ASSERT_NE(key, lines.end());
    EXPECT_EQ(*(key + 1), "        }");
    EXPECT_EQ(WrittenAndReadBack(project).Layers.Models(1).PTable, PairTable{});
}

TEST(ProjectWriter, FlagsAreWrittenAsTheirAbsoluteValue) {
    ProjectData project = ResetOne();
    ModelRecord model;
    // Type 1 has the drain block, without which there would be no "drn" line to find.
    model.ModelType = 1;
    model.Ech = kTrue;
    model.Drains = kFalse;
    project.Layers.ModelCount = 1;
    project.Layers.Models.Append(model);
    project.Property.FloatEnabled = kTrue;
    const std::vector<std::string> lines = WrittenLines(project);
    for (const char* line : {"        ech=1", "        drn=0", "    enflt=1"}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

// The flag expected after reading is kept apart from the flag written, because the file holds it
// only as the sign in front of the height. PrintTo shows the last line, the one with "h=", as the
// case's name in failures.
struct LoadCase {
    std::int32_t kind;
    Flag byElevation;
    float height;
    std::vector<std::string> lines;
    Flag readBackByElevation;
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.lines.back(); }
};

class LoadLinesTest : public ::testing::TestWithParam<LoadCase> {};

// An elevation is written with its sign, plus included, and a thickness without a plus. The reader
// takes a signed height as an elevation, so 12.5 by elevation must become "+12.500" to come back
// with its flag, while the thickness 1.5 becomes "1.500".
TEST_P(LoadLinesTest, HeadingValueAndSignedHeight) {
    ProjectData project = ResetOne();
    LoadRecord load;
    load.Kind = GetParam().kind;
    load.UnitWeight = 18;
    // Both the unit weight and the layer are set for all kinds, so the kind decides which of the
    // two appears in the file.
    load.Layer = 2;
    load.ByElevation = GetParam().byElevation;
    load.Height = GetParam().height;
    project.Process.Stages(1).LoadCount = 1;
    project.Process.Stages(1).Loads.Append(load);
    const std::vector<std::string> lines = WrittenLines(project);
    ASSERT_GE(lines.size(), 4U);
    // Without a [RESULT] the load of the last stage ends the file, so the last four lines are its
    // heading, its value, its height and the closing blank line. The size check above keeps the
    // iterator inside the vector.
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    std::vector<std::string> expected = GetParam().lines;
    expected.push_back("");
    EXPECT_EQ(tail, expected);

    const LoadRecord back = WrittenAndReadBack(project).Process.Stages(1).Loads(1);
    EXPECT_EQ(back.Height, GetParam().height);
    EXPECT_EQ(back.ByElevation, GetParam().readBackByElevation);
}

// Zero by elevation needs its plus sign too, or it would read back as a thickness. Kind 7 gets the
// heading of kind 2 but writes "gt" where kind 2 writes "layer".
INSTANTIATE_TEST_SUITE_P(
    Loads, LoadLinesTest,
    ::testing::Values(
        LoadCase{0, kTrue, 12.5F, {"    [BANK]", "        gt=18.000", "        h=+12.500"}, kTrue},
        LoadCase{0, kTrue, -1.5F, {"    [BANK]", "        gt=18.000", "        h=-1.500"}, kTrue},
        LoadCase{1, kFalse, 1.5F, {"    [BKES]", "        gt=18.000", "        h=1.500"}, kFalse},
        // a negative thickness keeps its sign and so reads back as an elevation
        LoadCase{1, kFalse, -2.0F, {"    [BKES]", "        gt=18.000", "        h=-2.000"}, kTrue},
        LoadCase{2, kTrue, 0.0F, {"    [HEAD]", "        layer=2", "        h=+0.000"}, kTrue},
        LoadCase{7, kFalse, 3.0F, {"    [HEAD]", "        gt=18.000", "        h=3.000"}, kFalse}));

// Texts are written unchanged between quotes; where a "#" would then start a comment, or the
// list syntax would trim or unquote a result name, the writer keeps the text another way.
class TextSurvivesTest : public ::testing::TestWithParam<std::string> {};

// The same text goes into five places: the description, the stress file, the stage label, the
// model label and a result name. Whole projects are compared, so a text that spills into the next
// key or swallows it is found as well.
TEST_P(TextSurvivesTest, DescriptionLabelsAndItemNamesReadBackUnchanged) {
    const std::string& text = GetParam();
    ProjectData project = ResetOne();
    project.Property.Description = text;
    project.Property.StressFile = text;
    project.Process.Stages(1).Label = text;
    ModelRecord model;
    model.Label = text;
    model.ModelType = 1;
    project.Layers.ModelCount = 1;
    project.Layers.Models.Append(model);
    // The [RESULT] is left out when there are no elements, and the item names with it, so one
    // element is needed. One element has two boundaries, hence tables of two entries.
    project.Results.Divisions.Count = 1;
    project.Results.Divisions.Depth = Table<float>(2);
    project.Results.Divisions.ModelNo = Table<std::int32_t>(2);
    project.Results.Items.Count = 2;
    project.Results.Items.Name.Append(text);
    // A second name puts the tested text in front of another row, so that a name running on into
    // the next row shows.
    project.Results.Items.Name.Append("後");
    project.Results.Items.Code.Append(1);
    project.Results.Items.Code.Append(0);
    EXPECT_EQ(WrittenAndReadBack(project), project);
}

// The characters of "表ソ能" each end in the backslash byte in code page 932, and "back\" ends in a
// real one; neither may be taken for a line continuation. "  blanks  " would lose its ends to
// trimming, and "" in quotes could be unquoted to nothing.
INSTANTIATE_TEST_SUITE_P(Texts, TextSurvivesTest,
                         ::testing::Values("盛土 \"A\" 案", "a # b", "x\"#\"y", "#\"a\"\"#",
                                           "\"#\"", "\"", "\"\"", "  blanks  ", "back\\", "表ソ能",
                                           "#", "a\"b\"#c#\"d"));

TEST(ProjectWriter, DescriptionWithAQuoteIsWrittenUnchanged) {
    ProjectData project = ResetOne();
    project.Property.Description = "高さ 5\" の盛土";
    const std::vector<std::string> lines = WrittenLines(project);
    EXPECT_EQ(lines[5], "    desc=\"高さ 5\" の盛土\"");
}

// ---------------------------------------------------------------------------------------------
// [RESULT]

ResultSection TwoElementsTwoItems() {
    ResultSection r;
    r.Divisions.Count = 2;
    // Two elements have three boundaries, so the depth and model tables hold one entry more than
    // the count.
    for (float z : {0.0F, -1.0F, -2.0F}) r.Divisions.Depth.Append(z);
    for (int m : {1, 1, 2}) r.Divisions.ModelNo.Append(m);
    r.Items.Count = 2;
    r.Items.Name.Append("沈下量");
    r.Items.Name.Append("a");
    r.Items.Code.Append(0);
    r.Items.Code.Append(1);
    r.StepCount = 1;
    ResultStep step;
    step.Values = Table<Table<float>>(2);
    for (float v : {1.0F, 2.0F}) step.Values(1).Append(v);
    for (float v : {3.0F, 4.0F}) step.Values(2).Append(v);
    r.Steps.Append(step);
    return r;
}

std::vector<std::string> ResultLines(const ResultSection& results) {
    ProjectData project = ResetOne();
    project.Results = results;
    std::vector<std::string> lines = WrittenLines(project);
    const auto start = std::find(lines.begin(), lines.end(), "[RESULT]");
    // When there is no heading, start equals the end and the result is an empty vector, which the
    // test for the left-out section relies on.
    return {start, lines.end()};
}

// The items and the step stay filled in, so the element count alone must suppress the section.
TEST(ResultWriter, SectionIsLeftOutWithoutElements) {
    ResultSection results = TwoElementsTwoItems();
    results.Divisions.Count = 0;
    EXPECT_TRUE(ResultLines(results).empty());
    EXPECT_EQ(WrittenLines(ResetOne()).back(), "");  // the file ends after the last stage
}

// The last row has a blank in place of its final comma, which keeps the backslash in its column.
// In the item list, 9 blanks, a name field of 6 bytes and 9 more bytes put 24 bytes before each
// backslash, so "a" is padded with five blanks.
TEST(ResultWriter, ListsKeepTheirBackslashesInOneColumn) {
    // Item names are padded in code-page bytes: "沈下量" is six bytes wide, "a" one.
    const std::vector<std::string> expected = {
        "[RESULT]",
        "    divlay={                  \\",
        "               0.000,     1,  \\",
        "              -1.000,     1,  \\",
        "              -2.000,     2   \\",
        "           }",
        "    item={              \\",
        "         沈下量,     0, \\",
        "         a     ,     1  \\",
        "         }",
        "",
        "    [STEP]",
        "    time=0.000",
        "    disp=0.000",
        "    bk=0.000",
        "    bkh=0.000",
        "    values={   \\",
        "     1.000,     2.000,  \\",
        "     3.000,     4.000   \\",
        "           }",
        "",
    };
    EXPECT_EQ(ResultLines(TwoElementsTwoItems()), expected);
}

// With two items, writing 9 for row 2 and then 5 and 6 for row 3 would read back as rows {9, 5}
// and {6}. The short row and the full one below it are therefore both written as bare
// continuations.
TEST(ResultWriter, RowsBelowAnIncompleteRowAreLeftOut) {
    // The reader fills rows in order: writing row 3 after a short row 2 would read back as the
    // rest of row 2. Rows that a step lacks are empty lines.
    ResultSection results = TwoElementsTwoItems();
    results.Divisions.Count = 3;
    results.Divisions.Depth.Append(-3);
    results.Divisions.ModelNo.Append(2);
    ResultStep& step = results.Steps(1);
    step.Values.Resize(3);
    step.Values(2) = Table<float>();
    step.Values(2).Append(9);
    step.Values(3).Append(5);
    step.Values(3).Append(6);
    const std::vector<std::string> lines = ResultLines(results);
    const auto values = std::find(lines.begin(), lines.end(), "    values={   \\");
    ASSERT_NE(values, lines.end());
    const std::vector<std::string> rows(values + 1, values + 5);
    const std::vector<std::string> expected = {"     1.000,     2.000,  \\", "  \\", "  \\",
                                               "           }"};
    EXPECT_EQ(rows, expected);

    ProjectData project = ResetOne();
    project.Results = results;
    const ResultStep back = WrittenAndReadBack(project).Results.Steps(1);
    // The step comes back with a row for each of the three elements, the last two empty: the
    // values that were left out are lost, but the row count is not.
    ASSERT_EQ(back.Values.Count(), 3);
    EXPECT_EQ(back.Values(1), results.Steps(1).Values(1));
    EXPECT_TRUE(back.Values(2).Empty());
    EXPECT_TRUE(back.Values(3).Empty());
}

// Keeps the lines a writer gives it, the blocks of lines split by the sink's own default.
class LineSink final : public platform::TextSink {
public:
    // Copies the text, so a kept line stays valid when the caller reuses its buffer.
    void WriteLine(std::string_view line) override { lines.emplace_back(line); }
    bool Commit() override { return true; }
    std::vector<std::string> lines;
};

// Steps of every kind: rows of different lengths, a short row with rows after it, a step with
// fewer rows than elements, numbers of every form the writer has.
ResultSection ManySteps(int steps, int rows) {
    ResultSection r;
    r.Divisions.Count = rows;
    for (int i = 1; i <= rows + 1; ++i) {
        r.Divisions.Depth.Append(-0.5F * static_cast<float>(i - 1));
        r.Divisions.ModelNo.Append(i % 3);
    }
    r.Items.Count = 3;
    for (const char* name : {"沈下量", "ひずみ", "△Cu"}) {
        r.Items.Name.Append(name);
        r.Items.Code.Append(1);
    }
    r.StepCount = steps;
    for (int s = 1; s <= steps; ++s) {
        ResultStep step;
        step.Time = 0.25F * static_cast<float>(s);
        // Passes 0.01 in size between step 31 (0.00961) and step 32 (0.01024), so that small
        // numbers in exponent form and plain ones both occur.
        step.Displacement = -1e-5F * static_cast<float>(s * s);
        step.Bank = 12345.678F / static_cast<float>(s);
        step.BankHeight = 3.0F;
        // With 40 rows, steps 5, 10, 15 and so on store only 20 of them.
        const int stored = s % 5 == 0 ? rows / 2 : rows;
        step.Values = Table<Table<float>>(stored);
        for (int i = 1; i <= stored; ++i) {
            const int columns = s % 7 == 0 && i == 3 ? 2 : 3;  // one short row
            for (int c = 1; c <= columns; ++c) {
                // The exponent runs from -5 to 5; for i, c and s all 1 it is 3 - 5 = -2, a
                // magnitude of 0.01.
                const float magnitude = static_cast<float>(std::pow(10.0, (i + c + s) % 11 - 5));
                // The exponents repeat every 11 steps. The factor that grows with s keeps such
                // steps apart, so steps written in the wrong order would show.
                step.Values(i).Append((i % 2 == 0 ? -1.0F : 1.0F) * magnitude *
                                      (1.0F + 0.001F * static_cast<float>(s)));
            }
        }
        r.Steps.Append(std::move(step));
    }
    return r;
}

class ResultThreadsTest : public ::testing::TestWithParam<unsigned> {};

// The thread count 0 gives the reference output, and the parameter's count must give the same
// lines in the same order. The expected size is 50 lines before the steps and 60 times 48 for
// them, 2930 in all; it holds although some steps store fewer rows, since a missing row still
// takes a line.
TEST_P(ResultThreadsTest, StepsFormedByThreadsReadAsFormedByOne) {
    test::FakePlatform os;  // measures the item names
    const ResultSection results = ManySteps(60, 40);
    std::string line;
    LineSink one;
    WriteResultSection(one, results, line, 0);
    // the head, 41 boundaries, 3 items and, per step, its 8 lines besides the 40 rows
    ASSERT_EQ(one.lines.size(), 1u + 43 + 6 + 60u * (8 + 40));
    LineSink several;
    WriteResultSection(several, results, line, GetParam());
    EXPECT_EQ(several.lines, one.lines);
}

// Seven threads cannot share 60 steps evenly, while three can.
INSTANTIATE_TEST_SUITE_P(Threads, ResultThreadsTest, ::testing::Values(1U, 3U, 7U));

// ---------------------------------------------------------------------------------------------
// Safe replacement

struct FaultCase {
    const char* name;
    test::WriteFault fault;
    friend void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }
};

class SafeWriteTest : public ::testing::TestWithParam<FaultCase> {};

// Both write functions meet the same fault, and after each the old text must still be there, with
// nothing committed.
TEST_P(SafeWriteTest, FailedReplacementLeavesTheOldFile) {
    test::FakePlatform os;
    const std::string old = "KVP12#\n[property]\ngw=9.8\n";
    os.text.Put("/p/site.kvp", old);
    ProjectData project;
    ResetProject(project);
    project.Property.Description = "new";
    os.text.Fail(GetParam().fault, "/p/site.kvp", 3);
    EXPECT_FALSE(TryWriteProject("/p/site.kvp", project, engine::ModelFileLines));
    EXPECT_EQ(os.text.Text("/p/site.kvp"), old);
    WriteProject("/p/site.kvp", project,
                 engine::ModelFileLines);  // reports nothing, changes nothing
    EXPECT_EQ(os.text.Text("/p/site.kvp"), old);
    EXPECT_TRUE(os.text.committed.empty());

    // The same project and path now succeed, which shows that the fault caused the refusal and
    // that the failed attempts left nothing behind that blocks a later write.
    os.text.ClearFaults();
    EXPECT_TRUE(TryWriteProject("/p/site.kvp", project, engine::ModelFileLines));
    EXPECT_EQ(os.text.Lines("/p/site.kvp")[5], "    desc=\"new\"");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SafeWriteTest,
    ::testing::Values(FaultCase{"CannotCreate", test::WriteFault::CannotCreate},
                      FaultCase{"RenameRefused", test::WriteFault::RenameRefused},
                      FaultCase{"DiskFull", test::WriteFault::DiskFull}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace bermwise::project
