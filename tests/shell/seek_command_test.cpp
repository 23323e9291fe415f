// tests/shell/seek_command_test.cpp - `bermwise-cli seek` on the real engine: the result list
// on standard output and the exit code of each outcome.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "project/project.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"
#include "text/number_text.h"

namespace bermwise::cli {
namespace {

// Runs the seek command in this process on real files and the real engine, with only the dialogs
// faked. Each test starts from a small project in a temporary folder, passes its arguments to
// Seek, and compares the exit code, the printed rows, the dialog texts and often the project file
// itself. The codes told apart are 0 for converged, 1 for a failure, 3 for the calculation limit
// and 4 for a target that cannot be reached. A run that ends with 0 or 3 may write a new height
// back, so a test that runs twice has to restore the file in between.
struct SeekRun {
    int exitCode = 0;
    std::vector<std::string> rows;  // standard output, one line each
    std::vector<std::string> messages;
};

// Takes only what follows the subcommand and puts the program name and "seek" in front. The
// dialogs are declared before the scoped services that point to them, so they outlive the
// installation.
SeekRun Seek(std::vector<std::string> arguments) {
    test::FakeDialogs dialogs;
    platform::Services services;
    services.dialogs = &dialogs;
    const platform::ScopedServices installed(services);  // over the real files

    arguments.insert(arguments.begin(), {"bermwise-cli", "seek"});
    std::vector<const char*> argv;
    // These pointers refer into the strings of arguments, so the vector must not be changed from
    // here until the command has returned.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    const Command commands[] = {SeekCommand()};
    ::testing::internal::CaptureStdout();
    SeekRun run;
    run.exitCode = RunCommandLine(commands, static_cast<int>(argv.size()), argv.data());
    std::istringstream out(::testing::internal::GetCapturedStdout());
    for (std::string line; std::getline(out, line);) run.rows.push_back(line);
    for (const auto& message : dialogs.messages) {
        EXPECT_EQ(message.title, "BermWise");
        run.messages.push_back(message.text);
    }
    return run;
}

class SeekCommandTest : public ::testing::Test {
protected:
    test::TempDir dir;
    test::RealPlatform os;
    // Members are initialised in order of declaration, so dir has to stand above path, whose
    // initialiser calls it.
    std::string path = dir.File("site.kvp");
    void SetUp() override { test::WriteBytes(path, test::ProjectText("[bank]\ngt=18\nh=2.0")); }
};

TEST_F(SeekCommandTest, ConvergedRunPrintsTheSixRows) {
    const SeekRun run = Seek({path, "--target", "12.5", "--allow", "0.001", "--max", "20"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.messages.empty());
    ASSERT_EQ(run.rows.size(), 6U);
    const char* const captions[] = {"入力層厚", "ステージ", "誤差",
                                    "目標標高", "沈下量",   "計算回数"};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(run.rows[i].substr(0, run.rows[i].find('\t')), captions[i]);
    }
    EXPECT_EQ(run.rows[1], "ステージ\t1");
    // The surface meets the target within 0.001: "12.499.." or "12.50..".
    EXPECT_EQ(run.rows[3].rfind("目標標高\t12.", 0), 0U) << run.rows[3];
    project::ProjectData written;
    ASSERT_TRUE(project::ReadProject(path, written, false));
    // The printed height must be the one written back, so it is compared with the file read anew
    // and not with a fixed number.
    EXPECT_EQ(run.rows[0],
              "入力層厚\t" + text::FormatReal(written.Process.Stages(1).Loads(1).Height, 3, true));
}

// Arguments the parser refuses end with its own code, none of the command's.
constexpr int kRefused = -1;

TEST_F(SeekCommandTest, ExitCodes) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int exitCode;
        std::size_t rows;
        std::vector<std::string> messages;
    };
    // The cases share one project file, and the first leaves a corrected height in it, so no
    // expectation here may depend on the starting height. Reaching the limit still prints all six
    // rows; a failure or a refusal prints none.
    const Case cases[] = {
        {"one calculation is not enough", {path, "--target", "12.5", "--max", "1"}, 3, 6, {}},
        {"no calculation at all", {path, "--max", "0"}, 3, 6, {}},
        {"missing project", {dir.File("none.kvp")}, 1, 0, {"ﾌｧｲﾙが見つかりません。"}},
        {"not a number", {path, "--target", "abc"}, kRefused, 0, {}},
        {"too many calculations", {path, "--max", "40000"}, kRefused, 0, {}},
        {"no project", {"--target", "12"}, kRefused, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SeekRun run = Seek(c.arguments);
        // The parser's own code is not pinned down, only that it cannot be mistaken for converged,
        // failed or limit reached.
        if (c.exitCode == kRefused) {
            EXPECT_TRUE(run.exitCode != 0 && run.exitCode != 1 && run.exitCode != 3)
                << run.exitCode;
        } else {
            EXPECT_EQ(run.exitCode, c.exitCode);
        }
        EXPECT_EQ(run.rows.size(), c.rows);
        EXPECT_EQ(run.messages, c.messages);
    }
}

TEST_F(SeekCommandTest, EngineFailureLeavesTheProjectAsItWas) {
    // A layer lighter than water fails the input checks of every calculation.
    std::string text = test::ProjectText("[bank]\ngt=18\nh=2.0");
    // Only the layer has gt=16, so the load's gt=18 stays. If ProjectText lost that text, find
    // would return npos and replace would throw std::out_of_range.
    text.replace(text.find("gt=16"), 5, "gt=5");
    test::WriteBytes(path, text);
    const std::string before = test::ReadBytes(path);
    const SeekRun run = Seek({path, "--target", "12.5"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.rows.empty());
    // The message as the host words it, and below it the layer and the value.
    EXPECT_EQ(run.messages,
              std::vector<std::string>{"γtの値が不正です。\n層 1 (clay): gt = 5 (水の単位体積重量 "
                                       "gw = 9.8 以上の値が必要です)"});
    EXPECT_EQ(test::ReadBytes(path), before);
}

// The lines after the six result rows: calculation, signed height, surface, difference.
std::vector<std::vector<std::string>> HistoryLines(const SeekRun& run) {
    std::vector<std::vector<std::string>> lines;
    // A run of six rows or fewer gives an empty list, so callers check the size before indexing.
    for (std::size_t i = 6; i < run.rows.size(); ++i) {
        std::vector<std::string> fields;
        std::istringstream line(run.rows[i]);
        for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
        lines.push_back(fields);
    }
    return lines;
}

TEST_F(SeekCommandTest, MethodsAndTheirHistory) {
    const std::string before = test::ReadBytes(path);
    std::vector<std::size_t> counts;
    for (const char* method : {"fixed", "secant"}) {
        SCOPED_TRACE(method);
        // The previous run wrote its converged height back; without this reset the next one would
        // start at the solution and its count would mean nothing.
        test::WriteBytes(path, before);
        const SeekRun run = Seek({path, "--target", "12.5", "--allow", "0.0001", "--max", "20",
                                  "--method", method, "--history"});
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_GE(run.rows.size(), 6U);
        const auto history = HistoryLines(run);
        EXPECT_EQ(run.rows[5], "計算回数\t" + std::to_string(history.size()));
        for (std::size_t k = 0; k < history.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(history[k].size(), 4U);
            EXPECT_EQ(history[k][0], std::to_string(k + 1));
            // The difference is surface - target, to the six decimals shown.
            const double surface = text::NumericValue(history[k][2]);
            // Surface and difference are each rounded to six decimals, so each may be off by
            // 0.5e-6; together that is 1e-6, and 1.5e-6 leaves a margin.
            EXPECT_NEAR(text::NumericValue(history[k][3]), surface - 12.5, 1.5e-6);
        }
        ASSERT_GE(history.size(), 2U);
        EXPECT_EQ(history[0][1], "2.000000");  // the height as read
        EXPECT_LE(std::fabs(text::NumericValue(history.back()[3])), 0.0001 + 1e-6);
        counts.push_back(history.size());
        // Without --history the same rows and nothing after them.
        test::WriteBytes(path, before);
        EXPECT_EQ(
            Seek({path, "--target", "12.5", "--allow", "0.0001", "--max", "20", "--method", method})
                .rows,
            std::vector<std::string>(run.rows.begin(), run.rows.begin() + 6));
    }
    // Index 0 is fixed and 1 is secant, in loop order. A failed ASSERT leaves the test, so both
    // counts exist here. From the second correction on, secant uses the measured slope and needs
    // fewer calculations.
    EXPECT_LT(counts[1], counts[0]);
}

TEST_F(SeekCommandTest, NoReachableHeight) {
    // Every metre of fill settles a metre: the surface stays at 10.0 m.
    std::string stuck = test::ProjectText("[bank]\ngt=18\nh=2.0");
    stuck.replace(stuck.find("mv=0.001"), 8, "mv=0.0061728975");
    test::WriteBytes(path, stuck);
    // With the surface stuck at about 10, the first correction adds the missing 2 m and goes from
    // 2 to 4. The second calculation reaches the same surface, so there is no slope to follow and
    // secant stops: six result rows plus two of history.
    const SeekRun secant =
        Seek({path, "--target", "12", "--method", "secant", "--max", "10", "--history"});
    EXPECT_EQ(secant.exitCode, 4);
    EXPECT_EQ(secant.messages, std::vector<std::string>{"目標標高に到達できません。"});
    EXPECT_EQ(secant.rows.size(), 6U + 2U);
    // The full correction does not notice and runs to the limit.
    test::WriteBytes(path, stuck);
    // The full correction just adds about 2 m each time, 2, 4, 6 and so on, until its ten
    // calculations are used up, hence code 3 and no message.
    const SeekRun fixed = Seek({path, "--target", "12", "--max", "10"});
    EXPECT_EQ(fixed.exitCode, 3);
    EXPECT_TRUE(fixed.messages.empty());
    EXPECT_EQ(fixed.rows[5], "計算回数\t10");
}

TEST_F(SeekCommandTest, AnUnknownMethodIsRefused) {
    const std::string before = test::ReadBytes(path);
    // Method names are case-sensitive, and an empty one is refused too, not taken as the default.
    for (const char* method : {"bisection", "Secant", ""}) {
        SCOPED_TRACE(method);
        const SeekRun run = Seek({path, "--method", method});
        EXPECT_TRUE(run.exitCode != 0 && run.exitCode != 1 && run.exitCode != 3 &&
                    run.exitCode != 4)
            << run.exitCode;
        EXPECT_TRUE(run.rows.empty());
        EXPECT_EQ(test::ReadBytes(path), before);
    }
}

}  // namespace
}  // namespace bermwise::cli
