// tests/apps/bermwise-cli/cmd_seek_uncertain_test.cpp - `bermwise-cli seek --uncertain` through
// the command table: its rows, its exit codes, and the options that must not reach the
// deterministic seek.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::cli {
namespace {

// Drives the seek command in-process against a temporary copy of the example project and checks
// what a user would see. Each test starts from a fresh fixture that writes the project and a
// two-parameter ground file and keeps the project's bytes. The tests hand their options to one
// helper, which runs the command table with a fake dialog service and returns the exit code, the
// printed rows and the dialog messages. Comparing the project with the saved bytes afterwards
// shows whether a run rewrote it.
struct CliRun {
    int exitCode = 0;
    std::vector<std::string> rows;
    std::vector<std::string> messages;
};

class UncertainSeekCommand : public ::testing::Test {
protected:
    // Must stay declared ahead of the paths below, whose initializers call dir.File and so need it
    // already constructed.
    test::TempDir dir;
    test::RealPlatform os;
    std::string project = dir.File("site.kvp");
    std::string ground = dir.File("ground.txt");
    std::string before;

    void SetUp() override {
        test::WriteBytes(project,
                         test::ReadBytes(std::string(BERMWISE_EXAMPLES) + "/embankment.kvp"));
        test::WriteBytes(ground, "compressibility = lognormal 0.25\nyield = lognormal 0.2\n");
        before = test::ReadBytes(project);
    }

    CliRun Seek(std::vector<std::string> arguments) {
        test::FakeDialogs dialogs;
        platform::Services services;
        // Locals are destroyed in reverse order, so the scoped installation ends before the
        // services and the fake dialogs it points to.
        services.dialogs = &dialogs;
        const platform::ScopedServices installed(services);  // over the real files
        arguments.insert(arguments.begin(), {"bermwise-cli", "seek", project});
        // These pointers borrow from the strings in arguments, so the program name, command and
        // project have to be inserted first; a later insertion could leave them dangling.
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        const Command commands[] = {SeekCommand()};
        ::testing::internal::CaptureStdout();
        CliRun run;
        run.exitCode = RunCommandLine(commands, static_cast<int>(argv.size()), argv.data());
        std::istringstream out(::testing::internal::GetCapturedStdout());
        // Splitting on newlines adds no empty row for the final line end, so the row counts in the
        // tests are exact.
        for (std::string line; std::getline(out, line);) run.rows.push_back(line);
        // Copied out because the fake dialogs end with this call.
        for (const auto& m : dialogs.messages) run.messages.push_back(m.text);
        return run;
    }
};

TEST_F(UncertainSeekCommand, PrintsTheHeightAndWhatTheSamplesSayThere) {
    const CliRun run = Seek({"--target", "3", "--allow", "0.01", "--uncertain", ground, "--samples",
                             "40", "--probability", "0.9", "--history"});
    ASSERT_EQ(run.exitCode, 0) << (run.messages.empty() ? "" : run.messages[0]);
    const std::vector<std::string> captions = {
        "入力標高",   "ステージ", "確率",       "目標標高",
        "到達標高",   "平均標高", "標準偏差",   "寄与 compressibility",
        "寄与 yield", "標本数",   "試算高さ数", "計算回数",
        "秒"};
    // Strictly more than the 13 captions, so at least one history line is required, and the
    // indexing below stays in range.
    ASSERT_GT(run.rows.size(), captions.size());
    for (std::size_t k = 0; k < captions.size(); ++k) {
        // A row without a tab is compared whole, since substr then takes everything.
        EXPECT_EQ(run.rows[k].substr(0, run.rows[k].find('\t')), captions[k]) << k;
    }
    EXPECT_EQ(run.rows[2], "確率\t0.9");
    // Indexes 9 to 11 depend on the two contribution rows, one for each parameter SetUp writes to
    // the ground file.
    EXPECT_EQ(run.rows[9], "標本数\t40");
    // One history line per height tried, after the rows.
    const std::string tried = run.rows[10].substr(run.rows[10].find('\t') + 1);
    EXPECT_EQ(run.rows.size(), captions.size() + std::stoul(tried));
    // Every height runs all 40 samples: 4 heights tried would mean 160 calculations and 13 + 4 =
    // 17 rows.
    EXPECT_EQ(run.rows[11], "計算回数\t" + std::to_string(40 * std::stoul(tried)));
    EXPECT_EQ(test::ReadBytes(project), before);  // no --write
}

TEST_F(UncertainSeekCommand, ChartsGoBesideTheProject) {
    const CliRun run = Seek(
        {"--target", "3", "--allow", "0.01", "--uncertain", ground, "--samples", "40", "--charts"});
    ASSERT_EQ(run.exitCode, 0) << (run.messages.empty() ? "" : run.messages[0]);
    const std::string distribution = dir.File("site-surface-distribution.svg");
    const std::string probability = dir.File("site-height-probability.svg");
    // Stops the test before size() - 2 could wrap around on an unsigned value.
    ASSERT_GE(run.rows.size(), 2U);
    EXPECT_EQ(run.rows[run.rows.size() - 2], distribution);
    EXPECT_EQ(run.rows.back(), probability);
    EXPECT_NE(test::ReadBytes(distribution).find("最終地表面標高の分布"), std::string::npos);
    EXPECT_NE(test::ReadBytes(probability).find("到達確率と盛土高"), std::string::npos);
    EXPECT_EQ(test::ReadBytes(project), before);
}

TEST_F(UncertainSeekCommand, RefusedOptionsLeaveTheProjectAlone) {
    // Among the refused inputs are a height that is not a number, a slice 4:6 reaching past 5
    // samples, and files that were never created.
    const struct {
        std::vector<std::string> arguments;
        int exitCode;
    } cases[] = {
        // Without --uncertain these would otherwise run the deterministic seek, which rewrites.
        {{"--target", "3", "--slice", "1:10", "--out", dir.File("s.txt")}, 1},
        {{"--target", "3", "--merge", dir.File("s.txt")}, 1},
        {{"--target", "3", "--uncertain", ground, "--slice", "1:10"}, 1},  // no --out
        {{"--target", "3", "--uncertain", ground, "--slice", "1:10", "--out", dir.File("s.txt"),
          "--heights", "3,x"},
         1},
        {{"--target", "3", "--uncertain", ground, "--samples", "5", "--slice", "4:6", "--out",
          dir.File("s.txt")},
         1},
        {{"--target", "3", "--uncertain", dir.File("none.txt")}, 1},
        {{"--target", "3", "--uncertain", ground, "--merge", dir.File("none.txt")}, 1},
    };
    for (const auto& c : cases) {
        const CliRun run = Seek(c.arguments);
        // Index 2 is the option after the target, a label every case is long enough to have.
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments[2];
        EXPECT_EQ(run.messages.size(), 1U) << c.arguments[2];
        EXPECT_EQ(test::ReadBytes(project), before);
    }
    // One check after the loop is enough, because all cases share this folder and s.txt would
    // remain if any had written it.
    EXPECT_FALSE(platform::Files().FileExists(dir.File("s.txt")));
    // No height tried: nothing printed, not converged, the project as it was even with --write.
    const CliRun none = Seek({"--target", "3", "--uncertain", ground, "--max", "0", "--write"});
    // Distinct from the 1 of the refused cases above: the options were accepted, but no answer was
    // reached.
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_TRUE(none.rows.empty());
    EXPECT_TRUE(none.messages.empty());
    EXPECT_EQ(test::ReadBytes(project), before);
    // CLI11 refuses a probability outside (0, 1) and a slice that is no range before anything.
    EXPECT_NE(Seek({"--uncertain", ground, "--probability", "1"}).exitCode, 0);
    EXPECT_NE(Seek({"--uncertain", ground, "--slice", "10:1", "--out", "x"}).exitCode, 0);
    EXPECT_EQ(test::ReadBytes(project), before);
}

}  // namespace
}  // namespace bermwise::cli
