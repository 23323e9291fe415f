// The process-wide set of platform services and its scoped installation.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include "tests/platform/line_blocks.h"
#include "tests/support/fakes.h"

namespace bermwise::platform {
namespace {

// A sink that has only WriteLine: blocks reach it through the default, split into lines.
class LineSink final : public TextSink {
public:
    void WriteLine(std::string_view line) override { lines.emplace_back(line); }
    bool Commit() override { return true; }
    std::vector<std::string> lines;
};

TEST(TextSink, SplitsABlockIntoItsLinesByDefault) {
    const std::vector<std::string> lines = test::LinesForBlocks();
    LineSink sink;
    test::WriteInBlocks(sink, lines);
    EXPECT_EQ(sink.lines, lines);
    LineSink ends;
    ends.WriteLines("a\r\n\r\nb\r\n");
    EXPECT_EQ(ends.lines, (std::vector<std::string>{"a", "", "b"}));
}

TEST(ScopedServices, InstallsForItsScopeAndPutsTheOldSetBack) {
    const Services outside = Current();
    test::FakeClock first;
    test::FakeClock second;
    test::FakeDialogs dialogs;
    {
        Services a;
        a.clock = &first;
        ScopedServices scopeA(a);
        EXPECT_EQ(&WallClock(), &first);
        {
            Services b;
            b.dialogs = &dialogs;
            ScopedServices scopeB(b);
            EXPECT_EQ(&Ui(), &dialogs);
            EXPECT_EQ(&WallClock(), &first);  // a member left null keeps the one before
            Services c;
            c.clock = &second;
            ScopedServices scopeC(c);
            EXPECT_EQ(&WallClock(), &second);
            EXPECT_EQ(&Ui(), &dialogs);
        }
        EXPECT_EQ(&WallClock(), &first);
        EXPECT_EQ(Current().dialogs, outside.dialogs);
    }
    EXPECT_EQ(Current().clock, outside.clock);
}

}  // namespace
}  // namespace bermwise::platform
