// tests/e2e/window_e2e_test.cpp - the real program's window on a private X server: the host
// starts "bermwise -a <project>", the engineer types a target into the first box and presses
// Enter, and the project file on disk holds the corrected fill height and the results of the
// last calculation, exactly as the same goal seeking run in this process finds them; グラフ then
// opens the chart window of that run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "tests/platform/x11_test_display.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise {
namespace {

using namespace std::chrono_literals;

constexpr auto kRunTimeout = 120s;  // a whole goal seeking, also in a sanitizer build

// The output of a shell command and its exit status; the command runs with DISPLAY set.
struct CommandResult {
    int status = -1;
    std::string output;
};

CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) result.output += buffer;
    result.status = ::pclose(pipe);
    return result;
}

bool HaveProgram(const std::string& name) {
    return RunCommand("command -v " + name + " >/dev/null 2>&1").status == 0;
}

// The add-in program as the host starts it, on the given display; killed if it is still
// running when the test ends.
class AddinProcess {
public:
    AddinProcess(const std::string& display, const std::string& project,
                 const std::string& errorLog) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("QT_QPA_PLATFORM");  // the X server, not a platform of the test's
            // In a sanitizer build, what libdbus keeps until the end is no leak of ours.
            ::setenv("LSAN_OPTIONS", "suppressions=" BERMWISE_LSAN_SUPPRESSIONS, 1);
            std::freopen(errorLog.c_str(), "w", stderr);
            ::execl(BERMWISE_PROGRAM, "bermwise", "-a", project.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~AddinProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    AddinProcess(const AddinProcess&) = delete;
    AddinProcess& operator=(const AddinProcess&) = delete;

    /// The exit status once the program has ended within the timeout.
    std::optional<int> WaitForExit(std::chrono::seconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// The file's bytes once they differ from `before` (the project is replaced whole, by a rename).
std::optional<std::string> WaitForChange(const std::string& path, const std::string& before) {
    const auto end = std::chrono::steady_clock::now() + kRunTimeout;
    while (std::chrono::steady_clock::now() < end) {
        const std::string now = test::ReadBytes(path);
        if (now != before) return now;
        std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
}

project::ProjectData Read(const std::string& path) {
    project::ProjectData project;
    EXPECT_TRUE(project::ReadProject(path, project, false)) << path;
    return project;
}

TEST(WindowEndToEnd, EnterInTheTargetBoxRunsTheProjectAndWritesItBack) {
    test::TestDisplay display;
    BERMWISE_START_TEST_DISPLAY(display);
    if (!HaveProgram("xdotool"))
        GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";

    test::TempDir dir;
    const std::string original = test::ReadBytes(BERMWISE_EXAMPLE);
    ::mkdir(dir.File("window").c_str(), 0755);
    ::mkdir(dir.File("reference").c_str(), 0755);
    const std::string project = dir.File("window/embankment.kvp");
    const std::string reference = dir.File("reference/embankment.kvp");
    test::WriteBytes(project, original);
    test::WriteBytes(reference, original);

    // The same run in this process: target 3, the window's defaults 0.100 and 10.
    test::RealPlatform os;
    {
        shell::EngineCalculation calculation;
        shell::SeekSettings seek;
        seek.allowedError = 0.1F;
        seek.maxIterations = 10;
        project::ProjectData seeking;
        ASSERT_NE(shell::RunEntry({reference, 3.0F}, seek, calculation, seeking).status,
                  shell::EntryStatus::Failed);
    }
    const project::ProjectData expected = Read(reference);

    const std::string errorLog = dir.File("bermwise.err");
    AddinProcess addin(display.Name(), project, errorLog);
    const std::string x = "DISPLAY=" + display.Name() + " timeout 30 xdotool ";
    const CommandResult search = RunCommand(x + "search --sync --onlyvisible --class bermwise");
    ASSERT_EQ(search.status, 0) << "no window; the program said: " << test::ReadBytes(errorLog);
    const std::string window = search.output.substr(0, search.output.find('\n'));
    ASSERT_EQ(RunCommand(x + "windowfocus --sync " + window).status, 0);
    // The target box has the focus with its text selected: typing replaces "20.000".
    ASSERT_EQ(RunCommand(x + "type --delay 20 3").status, 0);
    ASSERT_EQ(RunCommand(x + "key Return").status, 0);

    const std::optional<std::string> written = WaitForChange(project, original);
    ASSERT_TRUE(written.has_value()) << "the project was not written back";

    // グラフ, enabled once the run has its results, opens the chart window beside this one.
    // The button lies left of the start button: 2460, 2640 twips, 1215 x 375, at 15 twips to
    // the pixel; its middle is clicked, again until the window that has taken the run's end
    // accepts it.
    std::optional<std::string> charts;
    for (int attempt = 0; attempt < 50 && !charts; ++attempt) {
        ASSERT_EQ(RunCommand(x + "mousemove --sync --window " + window + " 204 188 click 1").status,
                  0);
        const CommandResult found =
            RunCommand("DISPLAY=" + display.Name() +
                       " timeout 1 xdotool search --sync --onlyvisible --name '^グラフ$'");
        if (found.status == 0) charts = found.output.substr(0, found.output.find('\n'));
    }
    ASSERT_TRUE(charts.has_value())
        << "グラフ opened no chart window: " << test::ReadBytes(errorLog);
    // Two charts of at least 600 x 360 pixels each, one below the other.
    const CommandResult geometry = RunCommand(x + "getwindowgeometry " + *charts);
    int width = 0;
    int height = 0;
    const std::size_t at = geometry.output.find("Geometry: ");
    ASSERT_NE(at, std::string::npos) << geometry.output;
    ASSERT_EQ(std::sscanf(geometry.output.c_str() + at, "Geometry: %dx%d", &width, &height), 2);
    EXPECT_GE(width, 600) << geometry.output;
    EXPECT_GE(height, 2 * 360) << geometry.output;

    ASSERT_EQ(RunCommand(x + "windowfocus --sync " + window).status, 0);
    ASSERT_EQ(RunCommand(x + "key Escape").status, 0);
    EXPECT_EQ(addin.WaitForExit(30s), std::optional<int>(0)) << test::ReadBytes(errorLog);

    const project::ProjectData before = Read(BERMWISE_EXAMPLE);
    const project::ProjectData after = Read(project);
    const shell::FillLoadRef fill = shell::FindFillLoad(after);
    ASSERT_TRUE(fill.Found());
    const auto& load = after.Process.Stages(fill.stage).Loads(fill.load);
    EXPECT_NE(load.Height, before.Process.Stages(fill.stage).Loads(fill.load).Height);
    EXPECT_EQ(load.Height, expected.Process.Stages(fill.stage).Loads(fill.load).Height);
    EXPECT_EQ(load.Kind, expected.Process.Stages(fill.stage).Loads(fill.load).Kind);
    // A fresh result section: none before, that of the last calculation now.
    EXPECT_EQ(before.Results.StepCount, 0);
    EXPECT_GT(after.Results.StepCount, 0);
    EXPECT_EQ(after.Results, expected.Results);
    EXPECT_NE(written->find("[RESULT]"), std::string::npos);
    EXPECT_FALSE(test::ReadBytes(dir.File("window/embankment.csv")).empty());
}

}  // namespace
}  // namespace bermwise
