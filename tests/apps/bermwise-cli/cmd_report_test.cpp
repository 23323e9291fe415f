// tests/apps/bermwise-cli/cmd_report_test.cpp - `bermwise-cli report` through the command table
// on the in-memory platform: the fill height the seek command finds, the project left as it
// was, the file it writes and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "tests/apps/bermwise-cli/clay_project.h"
#include "tests/support/fakes.h"

namespace bermwise::cli {
namespace {

// The clay with a description that must not become markup.
std::string Project() {
    std::string project = kClayProject;
    project.insert(project.find("[PROPERTY]\n") + 11, "    desc=\"<試験> & 盛土\"\n");
    return project;
}

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

CliRun RunCli(std::vector<const char*> args) {
    args.insert(args.begin(), "bermwise-cli");
    const Command commands[] = {ReportCommand(), SeekCommand()};
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = RunCommandLine(commands, static_cast<int>(args.size()), args.data());
    std::string err = ::testing::internal::GetCapturedStderr();
    return {code, ::testing::internal::GetCapturedStdout(), std::move(err)};
}

// The value of a row of the seek command's result list.
std::string RowValue(const std::string& out, const std::string& caption) {
    const std::size_t at = out.find(caption + "\t");
    if (at == std::string::npos) return {};
    const std::size_t start = at + caption.size() + 1;
    return out.substr(start, out.find('\n', start) - start);
}

TEST(ReportCommand, ShowsTheHeightTheSeekFindsAndLeavesTheProjectAsItWas) {
    std::string height;
    {
        test::FakePlatform os;
        os.text.Put("/p/clay.kvp", Project());
        const CliRun seek = RunCli({"seek", "/p/clay.kvp", "--target", "11.2", "--allow", "0.01"});
        ASSERT_EQ(seek.code, kSuccess) << seek.err;
        height = RowValue(seek.out, "入力層厚");
        ASSERT_FALSE(height.empty()) << seek.out;
    }
    test::FakePlatform os;
    os.text.Put("/p/clay.kvp", Project());
    const std::vector<std::string> before = os.text.Lines("/p/clay.kvp");
    const CliRun run = RunCli({"report", "/p/clay.kvp", "--target", "11.2", "--allow", "0.01"});
    ASSERT_EQ(run.code, kSuccess) << run.err;
    EXPECT_EQ(run.out, "/p/clay-report.html\n");
    // The report is the one file written; the project and its result file stay as they were.
    EXPECT_EQ(os.text.committed, std::vector<std::string>{"/p/clay-report.html"});
    EXPECT_EQ(os.text.Lines("/p/clay.kvp"), before);
    const std::string html = os.text.Utf8("/p/clay-report.html");
    EXPECT_NE(html.find("<td>" + height + " m (ステージ 1)</td>"), std::string::npos) << height;
    EXPECT_NE(html.find("<td>収束</td>"), std::string::npos);
    EXPECT_NE(html.find("&lt;試験&gt; &amp; 盛土"), std::string::npos);
    EXPECT_NE(html.find("残留沈下量 10年 (指定)"), std::string::npos);
    // Every time chart drawn from the calculation in memory (the fixture holds no results).
    EXPECT_EQ(html.find("結果がありません。"), std::string::npos);
    EXPECT_NE(html.find("<svg "), std::string::npos);
}

TEST(ReportCommand, WithoutATargetReportsTheProjectAsItIs) {
    test::FakePlatform os;
    os.text.Put("/p/clay.kvp", Project());
    const CliRun run = RunCli({"report", "/p/clay.kvp", "--lang", "en", "--out", "/q/r.html"});
    ASSERT_EQ(run.code, kSuccess) << run.err;
    const std::string html = os.text.Utf8("/q/r.html");
    EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
    EXPECT_NE(html.find("No target elevation was given"), std::string::npos);
    EXPECT_NE(html.find("thickness 2.000 m"), std::string::npos);  // the fill as the file has it
}

TEST(ReportCommand, RefusesWhatItCannotDo) {
    const struct {
        const char* name;
        std::vector<const char*> args;
        const char* message;  // the message box's text, or what standard error begins with
    } cases[] = {
        {"no project", {"report", "/p/none.kvp"}, "ﾌｧｲﾙが見つかりません。"},
        {"a language it has not",
         {"report", "/p/clay.kvp", "--lang", "fr"},
         "bermwise-cli: 引数が不正です。\n"},
        {"a file it cannot write",
         {"report", "/p/clay.kvp", "--out", "/locked/r.html"},
         "ﾌｧｲﾙに書き込めません。: /locked/r.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePlatform os;
        os.text.Put("/p/clay.kvp", Project());
        os.text.Fail(test::WriteFault::CannotCreate, "/locked/r.html");
        const CliRun run = RunCli(c.args);
        EXPECT_NE(run.code, kSuccess);
        if (os.dialogs.messages.empty()) {
            EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
            EXPECT_NE(run.err.find("使い方: bermwise-cli report"), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(os.dialogs.messages.back().text, c.message);
        }
        EXPECT_TRUE(os.text.committed.empty());
    }
}

}  // namespace
}  // namespace bermwise::cli
