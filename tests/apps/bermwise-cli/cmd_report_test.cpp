// tests/apps/bermwise-cli/cmd_report_test.cpp - `bermwise-cli report` through the command table
// on the in-memory platform: the fill height the seek command finds, the project left as it
// was, the file it writes and its refusals.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "tests/apps/bermwise-cli/clay_project.h"
#include "tests/apps/bermwise-cli/cli_run.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"
#include "text/number_text.h"

namespace bermwise::cli {
namespace {

// The clay with a description that must not become markup.
std::string Project() {
    std::string project = kClayProject;
    project.insert(project.find("[PROPERTY]\n") + 11, "    desc=\"<試験> & 盛土\"\n");
    return project;
}

CliRun RunCli(std::vector<const char*> args) {
    const Command commands[] = {ReportCommand(), SeekCommand()};
    return RunCommands(commands, std::move(args));
}

// Every name in the page given once: the charts share the page's names, and a clip path named
// twice clips one chart's drawing with another chart's frame.
void ExpectEachNameOnce(const std::string& html) {
    std::set<std::string> names;
    std::size_t clips = 0;
    for (std::size_t at = html.find(" id=\""); at != std::string::npos;
         at = html.find(" id=\"", at + 1)) {
        const std::size_t start = at + 5;
        const std::string name = html.substr(start, html.find('"', start) - start);
        EXPECT_TRUE(names.insert(name).second) << "named twice: " << name;
        clips += html.compare(at - 9, 9, "<clipPath") == 0 ? 1 : 0;
    }
    EXPECT_GT(clips, 2u) << "the charts' clip paths";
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
    ExpectEachNameOnce(html);
}

TEST(ReportCommand, TakesTheTargetAndTheSeekOfTheBatchEntryThatNamesTheProject) {
    std::string height;
    {
        test::FakePlatform os;
        os.text.Put("/p/clay.kvp", Project());
        const CliRun seek = RunCli({"seek", "/p/clay.kvp", "--target", "11.2", "--allow", "0.01",
                                    "--max", "3", "--method", "secant"});
        height = RowValue(seek.out, "入力層厚");
        ASSERT_FALSE(height.empty()) << seek.out;
    }
    test::FakePlatform os;
    os.text.Put("/p/clay.kvp", Project());
    os.text.Put("/p/batch.txt",
                "iteration = 3\nallow = 0.01\nmethod = secant\nlevel = 9\nkvfile = /p/a.kvp\n"
                "level = 11.2\nkvfile = /p/clay.kvp\n");
    const CliRun run = RunCli({"report", "/p/clay.kvp", "--batch", "/p/batch.txt"});
    ASSERT_EQ(run.code, kSuccess) << run.err;
    const std::string html = os.text.Utf8("/p/clay-report.html");
    for (const std::string& shown :
         {"<td>" + height + " m (ステージ 1)</td>", std::string("<td>11.200 m</td>"),
          std::string("<td>0.010 m</td>")}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
    }
}

// The clay with half a metre of its fill taken off after the rest, then a month of use.
std::string Surcharged() {
    return std::string(kClayProject) +
           "    [STAGE]\n        label=\"除荷\"\n        days=10.000\n        divd=10\n"
           "        result=1\n    [BKES]\n        gt=19.000\n        h=0.500\n"
           "    [STAGE]\n        label=\"供用\"\n        days=30.000\n        divd=10\n"
           "        result=1\n";
}

TEST(ReportCommand, ShowsThePlannedAndTheEarliestRemovalDayOfASurcharge) {
    test::FakePlatform os;
    os.text.Put("/p/clay.kvp", Surcharged());
    ::testing::internal::CaptureStdout();
    const Command design[] = {DesignCommand()};
    const char* args[] = {"bermwise-cli", "design", "/p/clay.kvp", "--allow-residual", "0.0005"};
    ASSERT_EQ(RunCommandLine(design, 5, args), kSuccess);
    const std::string table = ::testing::internal::GetCapturedStdout();
    const std::size_t at = table.find("removal_day\t");
    ASSERT_NE(at, std::string::npos) << table;
    const std::string day = table.substr(at + 12, table.find('\t', at + 12) - at - 12);

    const CliRun run = RunCli({"report", "/p/clay.kvp", "--allow-residual", "0.0005"});
    ASSERT_EQ(run.code, kSuccess) << run.err;
    const std::string html = os.text.Utf8("/p/clay-report.html");
    for (const std::string& shown :
         {std::string("<tr><th>除荷日 (計画)</th>\n<td>320.0 日</td>"),
          "<tr><th>除荷可能日 (最早)</th>\n<td>" + day + ".0 日</td>",
          std::string("<tr><th>許容残留沈下量</th>\n<td>0.0005 m</td>")}) {
        EXPECT_NE(html.find(shown), std::string::npos) << shown;
    }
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
        {"a target beside the batch's own",
         {"report", "/p/clay.kvp", "--batch", "/p/batch.txt", "--target", "3"},
         "bermwise-cli: 引数が不正です。\n--target と --batch は同時に指定できません\n"},
        {"a batch that does not name the project",
         {"report", "/p/clay.kvp", "--batch", "/p/other.txt"},
         "計算用ファイルにこのプロジェクトがありません。: /p/clay.kvp"},
        {"a file it cannot write",
         {"report", "/p/clay.kvp", "--out", "/locked/r.html"},
         "ﾌｧｲﾙに書き込めません。: /locked/r.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakePlatform os;
        os.text.Put("/p/clay.kvp", Project());
        os.text.Put("/p/other.txt", "level = 3\nkvfile = /p/else.kvp\n");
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

// Under uncertain ground the report shows the height seek --uncertain finds with the same
// samples, the probability, and the samples' two charts after the project's.
TEST(ReportCommand, UnderUncertainGroundShowsTheHeightOfTheProbabilisticSeek) {
    test::TempDir dir;
    test::RealPlatform os;
    const std::string project = dir.File("site.kvp");
    const std::string ground = dir.File("ground.txt");
    test::WriteBytes(project, test::ReadBytes(std::string(BERMWISE_EXAMPLES) + "/embankment.kvp"));
    test::WriteBytes(ground, "compressibility = lognormal 0.25\nyield = lognormal 0.2\n");
    const std::string before = test::ReadBytes(project);
    const std::vector<const char*> sampling = {
        "--target",     "3",         "--allow", "0.05",          "--uncertain",
        ground.c_str(), "--samples", "40",      "--probability", "0.9"};
    std::vector<const char*> seek = {"seek", project.c_str()};
    seek.insert(seek.end(), sampling.begin(), sampling.end());
    const CliRun sought = RunCli(seek);
    ASSERT_EQ(sought.code, kSuccess) << sought.err;
    const std::string height = RowValue(sought.out, "入力標高");
    ASSERT_FALSE(height.empty()) << sought.out;

    const std::string html = dir.File("report.html");
    std::vector<const char*> report = {"report", project.c_str(), "--out", html.c_str()};
    report.insert(report.end(), sampling.begin(), sampling.end());
    const CliRun run = RunCli(report);
    ASSERT_EQ(run.code, kSuccess) << run.err;
    const std::string text = test::ReadBytes(html);
    EXPECT_NE(
        text.find("<td>" + text::FormatReal(std::stod(height), 3, true) + " m (ステージ 2)</td>"),
        std::string::npos)
        << height;
    EXPECT_NE(text.find("<tr><th>到達確率</th>\n<td>0.900</td>"), std::string::npos);
    EXPECT_NE(text.find("<tr><th>標本数</th>\n<td>40</td>"), std::string::npos);
    for (const char* title : {"最終地表面標高の分布", "到達確率と盛土高"}) {
        EXPECT_NE(text.find(title), std::string::npos) << title;
    }
    ExpectEachNameOnce(text);
    EXPECT_EQ(test::ReadBytes(project), before);
    // Without a target there is nothing to seek.
    const CliRun untargeted =
        RunCli({"report", project.c_str(), "--uncertain", ground.c_str(), "--out", html.c_str()});
    EXPECT_EQ(untargeted.code, kFailure);
    EXPECT_NE(untargeted.err.find("--uncertain には --target が要ります。"), std::string::npos)
        << untargeted.err;
}

}  // namespace
}  // namespace bermwise::cli
