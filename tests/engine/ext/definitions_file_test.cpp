// tests/engine/ext/definitions_file_test.cpp - reading the definitions file: keywords,
// material and load blocks, and the files that must not be calculated with.
#include <gtest/gtest.h>

#include <string>

#include "engine/control/calculation.h"
#include "tests/support/fakes.h"

namespace bermwise::engine {
namespace {

// Both the stored text and the call to ReadDefinitions use this one path, so the two cannot drift
// apart.
constexpr char kPath[] = "/site/zizyucons.def";

TEST(ReadDefinitions, AFullFile) {
    test::FakePlatform os;
    // ReadDefinitions is given only the path, never this object, so the fake must exist before the
    // call and outlive it.
    os.text.Put(kPath,
                "# staged deposition of the dredged fill\n"
                "CALCZIZYU 1\n"
                "INILEVEL 5.25\n"
                "LOADMETHOD 1\n"
                "MATERIAL\n"
                "  clay 2.5 0.8 3.1 2.65 1.0\n"   // six tokens: logarithmic form
                "  sand,1.2,4.0,0.2,2.7,1.0,1\n"  // seven tokens, the last 1: power form
                "  short 1 2 3 4\n"               // too few tokens: skipped
                "END\n"
                "LOADDATA\n"
                "  first 10 6.0 1\n"        // four tokens
                "  second 20 7.0 2 16.5\n"  // five: its own unit weight
                "  third 30 0.5 2.6 0 1\n"  // six: by thickness; material rounded
                "  fourth 40 8.0\n"         // too few: skipped
                "END\n"
                "END\n");  // outside a block: ignored
    SelfWeightDefs defs;
    // A failed read ends the test here, since the checks below would then say nothing about
    // parsing.
    ASSERT_TRUE(ReadDefinitions(kPath, defs));
    EXPECT_EQ(defs.CalcSelfWeight, kTrue);
    EXPECT_EQ(defs.IniLevel, 5.25);
    EXPECT_EQ(defs.LoadMethod, 1);

    // Three lines stand in the block but the short one takes no slot, so the count is 2. Asserting
    // both the count and the table size keeps the indexing below within the table.
    ASSERT_EQ(defs.MaterialCount, 2);
    ASSERT_EQ(defs.Materials.Count(), 2);
    const DepositMaterial& clay = defs.Materials(1);
    EXPECT_EQ(clay.InitVoidRatio, 2.5);
    EXPECT_EQ(clay.CurveCoefA, 0.8);
    EXPECT_EQ(clay.CurveCoefB, 3.1);
    EXPECT_EQ(clay.WeightCoefA, 2.65);
    EXPECT_EQ(clay.WeightCoefB, 1.0);
    // A six-token line has no form token and leaves the form at 0; the seventh token of the sand
    // line sets it to 1.
    EXPECT_EQ(clay.CurveForm, 0);
    EXPECT_EQ(defs.Materials(2).InitVoidRatio, 1.2);
    EXPECT_EQ(defs.Materials(2).CurveForm, 1);

    ASSERT_EQ(defs.DepositCount, 3);
    ASSERT_EQ(defs.Deposits.Count(), 3);
    // Expected loads in file order. The third line's material 2.6 rounds to 3 although only two
    // materials were read, so reading does not check the number against the material list. A load
    // without a fifth token has unit weight 0.
    const struct {
        double due, level;
        int material;
        double unitWeight;
        Flag byThickness;
    } loads[] = {{10, 6.0, 1, 0.0, kFalse}, {20, 7.0, 2, 16.5, kFalse}, {30, 0.5, 3, 0.0, kTrue}};
    // The engine's tables count from 1 and the plain array from 0, hence k - 1.
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const DepositLoad& load = defs.Deposits(k);
        EXPECT_EQ(load.DueTime, loads[k - 1].due);
        EXPECT_EQ(load.Level, loads[k - 1].level);
        EXPECT_EQ(load.Material, loads[k - 1].material);
        EXPECT_EQ(load.UnitWeight, loads[k - 1].unitWeight);
        EXPECT_EQ(load.ByThickness, loads[k - 1].byThickness);
        EXPECT_EQ(load.Done, kFalse);
    }
}

TEST(ReadDefinitions, KeywordsAndTheirValues) {
    // Rows without a value for a field expect its default: level -1e10, method 0. Rounding comes
    // before the test for zero, so 0.4 becomes 0 and stays off, while 1.5 becomes method 2.
    struct Case {
        const char* text;
        Flag on;
        double iniLevel;
        int loadMethod;
        const char* why;
    } cases[] = {
        {"CALCZIZYU 1\n", kTrue, -1e10, 0, "only the switch: the level lies far below"},
        {"calczizyu 1\nInilevel 3\n", kFalse, -1e10, 0, "keywords are case-sensitive"},
        {"CALCZIZYU 0.4\n", kFalse, -1e10, 0, "the switch is rounded first"},
        {"CALCZIZYU -2\n", kTrue, -1e10, 0, "any non-zero whole number is on"},
        {"CALCZIZYU\nINILEVEL\n", kFalse, -1e10, 0, "a keyword without its value changes nothing"},
        {"LOADMETHOD 1.5\nINILEVEL 2.5m\n", kFalse, 2.5, 2, "halves to even; leading number"},
        {"", kFalse, -1e10, 0, "an empty file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new fake for each row keeps the text of one case out of the next.
        test::FakePlatform os;
        os.text.Put(kPath, c.text);
        SelfWeightDefs defs;
        defs.MaterialCount = 4;  // a record read before is replaced whole
        defs.Materials.Resize(4);
        ASSERT_TRUE(ReadDefinitions(kPath, defs));
        EXPECT_EQ(defs.CalcSelfWeight, c.on);
        EXPECT_EQ(defs.IniLevel, c.iniLevel);
        EXPECT_EQ(defs.LoadMethod, c.loadMethod);
        // None of the texts has a material block, so the 4 set above can only become 0 if reading
        // resets the record.
        EXPECT_EQ(defs.MaterialCount, 0);
        EXPECT_EQ(defs.Materials.Count(), 0);
        EXPECT_EQ(defs.DepositCount, 0);
    }
}

/// A line of n tokens "t t t ...".
std::string TokenLine(int n) {
    // The keyword is itself the first token, so the loop starts at 2: n = 101 gives the keyword
    // and 100 ones.
    std::string line = "CALCZIZYU";
    for (int k = 2; k <= n; ++k) line += " 1";
    return line + "\n";
}

TEST(ReadDefinitions, FilesThatMustNotBeCalculatedWith) {
    // Limits are paired with texts that still pass, such as 101 tokens against 100. In the third
    // row a single END is enough because LOADDATA opened no second block. 1e30 and 9e12 both
    // exceed 2147483647, the largest signed 32-bit number.
    struct Case {
        std::string text;
        bool unreadable;
        bool read;
        const char* why;
    } cases[] = {
        {"MATERIAL\n  clay 2.5 0.8 3.1 2.65 1.0\n", false, false, "material block not closed"},
        {"LOADDATA\n  first 10 6.0 1\n", false, false, "load block not closed"},
        {"MATERIAL\nLOADDATA\nEND\n", false, true, "a keyword inside a block is just a short line"},
        {TokenLine(101), false, false, "a line of 101 tokens"},
        {TokenLine(100), false, true, "100 tokens are allowed"},
        {"CALCZIZYU 1\n", true, false, "a file that cannot be read"},
        {"CALCZIZYU 1e30\n", false, false, "a whole number beyond 32 bits"},
        {"LOADDATA\n  first 10 6.0 9e12\nEND\n", false, false, "a material number beyond 32 bits"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::FakePlatform os;
        os.text.Put(kPath, c.text);
        // The text itself is valid, so a false result for this row comes from the failed read and
        // not from parsing.
        if (c.unreadable) os.text.MakeUnreadable(kPath);
        SelfWeightDefs defs;
        EXPECT_EQ(ReadDefinitions(kPath, defs), c.read);
    }
}

}  // namespace
}  // namespace bermwise::engine
