// tests/engine/ext/stress_file_test.cpp - reading the stress file into its records,
// rectangles and plan point, and the faults of a file that is missing or cannot be used.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "tests/engine/ext/ext_fixtures.h"
#include "tests/support/fakes.h"

namespace bermwise::engine {
namespace {

using testing::FreshEngineState;
using testing::MakeLayer;
using testing::MakeProject;

constexpr char kPath[] = "/site/loads.str";

/// Three layers with tops 10, 7, 2 above a bottom at -5, using the stress file kPath.
project::ProjectData StressProject() {
    project::ProjectData project =
        MakeProject({MakeLayer(10.0f, 1), MakeLayer(7.0f, 1), MakeLayer(2.0f, 1)}, -5.0f);
    project.Property.UseStressFile = kTrue;
    project.Property.StressFile = kPath;
    return project;
}

std::vector<double> LoadsOf(const LoadTimeRecord& record) {
    return {record.LayerLoads.begin(), record.LayerLoads.end()};
}

TEST(ReadStressFile, TheExampleFile) {
    test::FakePlatform os;
    os.text.Put(kPath,
                "FLOATPOINT 0.0 0.0\n"
                "FT 0 -10 10 -20 20\n"
                "TIME 0\n"
                "L1 5.0\n"
                "L2 5.0\n"
                "TIME 30\n"
                "L1 12.0\n"
                "L2 10.0\n");
    EngineState& st = FreshEngineState();
    st.PointX = 99.0;  // left by an earlier calculation
    ReadStressFile(st, StressProject());
    EXPECT_EQ(st.EngineError, 0);
    ASSERT_EQ(st.LoadTimeCount, 2);
    EXPECT_EQ(st.LoadTimes(1).StartTime, 0.0);
    EXPECT_EQ(LoadsOf(st.LoadTimes(1)), (std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(st.LoadTimes(2).StartTime, 30.0);
    EXPECT_EQ(LoadsOf(st.LoadTimes(2)), (std::vector<double>{12.0, 10.0}));
    ASSERT_EQ(st.RectLoadCount, 1);
    const RectLoadRecord& rect = st.RectLoads(1);
    EXPECT_EQ(rect.StartTime, 0.0);
    EXPECT_EQ(rect.X1, -10.0);
    EXPECT_EQ(rect.X2, 10.0);
    EXPECT_EQ(rect.Y1, -20.0);
    EXPECT_EQ(rect.Y2, 20.0);
    EXPECT_EQ(st.PointX, 0.0);
    EXPECT_EQ(st.PointY, 0.0);
    EXPECT_EQ(st.RectLoadsOn, kTrue);
    // Layer mid-depths below the top of layer 1, for the rectangle factors.
    ASSERT_EQ(st.LayerDepthCount, 3);
    EXPECT_EQ(st.LayerMidDepth(1), -1.5);
    EXPECT_EQ(st.LayerMidDepth(2), -5.5);
    EXPECT_EQ(st.LayerMidDepth(3), -11.5);
}

TEST(ReadStressFile, LinesThatAreIgnoredOrReadAsValues) {
    test::FakePlatform os;
    os.text.Put(kPath,
                "# loads of the site, layer by layer\n"
                "TIME 5\n"
                "L1, 1.5   # commas and comments as anywhere\n"
                "TIME 7 8\n"           // three tokens: not a record
                "time 2.5\n"           // lower case: a value line of the record of time 5
                "FLOATPOINT 1 2 3\n"   // four tokens: ignored
                "FT 1 2 3 4\n"         // five tokens: ignored
                "FT 1 2 3 4 5 6\n"     // seven tokens: ignored
                "a b c d e f g h i\n"  // nine tokens: ignored
                "FLOATPOINT 3 4\n"
                "FLOATPOINT 5.5 -6\n"  // a later point replaces the earlier one
                "\n"
                "TIME 12\n"
                "\"layer one\" 4x\n");  // quoted label; the number's leading part
    EngineState& st = FreshEngineState();
    ReadStressFile(st, StressProject());
    EXPECT_EQ(st.EngineError, 0);
    ASSERT_EQ(st.LoadTimeCount, 2);
    EXPECT_EQ(st.LoadTimes(1).StartTime, 5.0);
    EXPECT_EQ(LoadsOf(st.LoadTimes(1)), (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(st.LoadTimes(2).StartTime, 12.0);
    EXPECT_EQ(LoadsOf(st.LoadTimes(2)), (std::vector<double>{4.0}));
    EXPECT_EQ(st.PointX, 5.5);
    EXPECT_EQ(st.PointY, -6.0);
    // Only time records: no rectangles, no factors.
    EXPECT_EQ(st.RectLoadCount, 0);
    EXPECT_EQ(st.RectLoadsOn, kFalse);
    EXPECT_EQ(st.LayerDepthCount, 0);
}

TEST(ReadStressFile, NothingOfAnEarlierFileSurvives) {
    test::FakePlatform os;
    os.text.Put(kPath, "FLOATPOINT 3 4\nFT 0 -1 1 -1 1\nTIME 0\nL1 2\n");
    EngineState& st = FreshEngineState();
    ReadStressFile(st, StressProject());
    ASSERT_EQ(st.RectLoadsOn, kTrue);
    os.text.Put(kPath, "TIME 1\nL1 3\n");
    ReadStressFile(st, StressProject());
    EXPECT_EQ(st.LoadTimeCount, 1);
    EXPECT_EQ(st.LoadTimes.Count(), 1);
    EXPECT_EQ(st.RectLoadCount, 0);
    EXPECT_EQ(st.RectLoads.Count(), 0);
    EXPECT_EQ(st.RectLoadsOn, kFalse);
    EXPECT_EQ(st.PointX, 0.0);
    EXPECT_EQ(st.PointY, 0.0);
}

TEST(ReadStressFile, MissingUnreadableAndRecordlessFiles) {
    struct Case {
        const char* text;  // nullptr: no file
        bool unreadable;
        std::int16_t code;
        const char* why;
    } cases[] = {
        {nullptr, false, 7002, "the file does not exist"},
        {"TIME 0\nL1 5\n", true, 7003, "the file exists but cannot be read"},
        {"L1 5\nTIME 0\nL1 5\n", false, 7003, "a value before the first TIME has no record"},
        {"FLOATPOINT 1 1\nL1 5\n", false, 7003, "a point line does not start a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::FakePlatform os;
        if (c.text != nullptr) os.text.Put(kPath, c.text);
        if (c.unreadable) os.text.MakeUnreadable(kPath);
        EngineState& st = FreshEngineState();
        ReadStressFile(st, StressProject());
        EXPECT_EQ(st.EngineError, c.code);
        EXPECT_EQ(st.LoadTimeCount, 0);
        EXPECT_EQ(st.LoadTimes.Count(), 0) << "no half-read record is left for the loads";
        EXPECT_EQ(st.RectLoadsOn, kFalse);
    }
}

TEST(ReadStressFile, MoreRecordsThanTheCountsHold) {
    // The record counts are 16-bit: one record more than they hold must not wrap them round.
    test::FakePlatform os;
    std::vector<std::string> lines;
    for (int k = 0; k <= 32767; ++k) lines.push_back("TIME " + std::to_string(k));
    os.text.PutLines(kPath, lines);
    EngineState& st = FreshEngineState();
    ReadStressFile(st, StressProject());
    EXPECT_EQ(st.EngineError, 7003);
    EXPECT_EQ(st.LoadTimeCount, 0);
    lines.pop_back();
    os.text.PutLines(kPath, lines);
    EngineState& again = FreshEngineState();
    ReadStressFile(st, StressProject());
    EXPECT_EQ(again.EngineError, 0);
    EXPECT_EQ(again.LoadTimeCount, 32767);
}

TEST(ReadStressFile, NothingWhenTheProjectUsesNoStressFile) {
    test::FakePlatform os;  // no file at all
    EngineState& st = FreshEngineState();
    st.LoadTimeCount = 3;
    project::ProjectData project = StressProject();
    project.Property.UseStressFile = kFalse;
    ReadStressFile(st, project);
    EXPECT_EQ(st.EngineError, 0);
    EXPECT_EQ(st.LoadTimeCount, 3) << "the tables are simply not used";
}

}  // namespace
}  // namespace bermwise::engine
