// tests/apps/bermwise-cli/cmd_input_place_test.cpp - the commands that calculate a project on
// the way to something else (a fit, charts, a report, the seek under uncertain ground) tell a
// calculation refused for its input with the layer and value at fault on a line below their own
// message, as calc and seek do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "tests/apps/bermwise-cli/clay_project.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::cli {
namespace {

constexpr char kPlace[] = "層 1 (Ac1): cv = 0 (0 より大きい値が必要です)";

class InputPlaceOfCommands : public ::testing::Test {
protected:
    test::TempDir dir;
    test::RealPlatform os;
    std::string project = dir.File("site.kvp");

    // The messages the command showed, and its exit code.
    std::vector<std::string> Run(std::vector<std::string> arguments, int& exitCode) {
        test::FakeDialogs dialogs;
        platform::Services services;
        services.dialogs = &dialogs;
        const platform::ScopedServices installed(services);  // over the real files
        arguments.insert(arguments.begin(), "bermwise-cli");
        std::vector<const char*> argv;
        for (const std::string& a : arguments) argv.push_back(a.c_str());
        const Command commands[] = {CalcCommand(),   FitCommand(),     PlotCommand(),
                                    ReportCommand(), ObserveCommand(), SeekCommand()};
        ::testing::internal::CaptureStdout();
        exitCode = RunCommandLine(commands, static_cast<int>(argv.size()), argv.data());
        (void)::testing::internal::GetCapturedStdout();
        std::vector<std::string> messages;
        for (const auto& m : dialogs.messages) messages.push_back(m.text);
        return messages;
    }
};

TEST_F(InputPlaceOfCommands, ACalculationRefusedForItsInputNamesTheLayerAndValue) {
    // Saved with results (what plot falls back on), then its permeability set to 0. The label
    // in ASCII: a real project file is read in the code page, not as this source's UTF-8.
    std::string clay = kClayProject;
    clay.replace(clay.find("粘土"), std::string("粘土").size(), "Ac1");
    test::WriteBytes(project, clay);
    int exitCode = -1;
    ASSERT_TRUE(Run({"calc", project, "--write"}, exitCode).empty());
    ASSERT_EQ(exitCode, kSuccess);
    std::string text = test::ReadBytes(project);
    const std::size_t cv = text.find("cv=0.050");
    ASSERT_NE(cv, std::string::npos);
    text.replace(cv, 8, "cv=0.000");
    test::WriteBytes(project, text);
    test::WriteBytes(dir.File("plates.csv"),
                     "経過日数,沈下量\n10,0.01\n30,0.03\n60,0.05\n100,0.07\n200,0.09\n");
    test::WriteBytes(dir.File("ground.txt"), "compressibility = lognormal 0.25\n");

    const struct {
        std::vector<std::string> arguments;
        std::string message;  // the command's own first line, unchanged
    } cases[] = {
        {{"fit", project, dir.File("plates.csv")},
         "計算でエラーが発生しました。: Cvの値が不正です。"},
        {{"plot", project, "--out", dir.File("charts")},
         "計算できないため、保存された結果から描きます。: Cvの値が不正です。"},
        {{"report", project, "--out", dir.File("report.html")}, "Cvの値が不正です。"},
        {{"report", project, "--target", "11", "--out", dir.File("report.html")},
         "Cvの値が不正です。"},
        {{"seek", project, "--target", "11", "--uncertain", dir.File("ground.txt"), "--samples",
          "4"},
         "標本1: Cvの値が不正です。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.arguments.back());
        const std::vector<std::string> messages = Run(c.arguments, exitCode);
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.front(), c.message + "\n" + kPlace);
    }
    EXPECT_EQ(test::ReadBytes(project), text);  // none of them wrote the project back
}

}  // namespace
}  // namespace bermwise::cli
