// tests/apps/file_faults_test.cpp - what a user finds after the machine attacked a run: a
// SIGKILL at any moment of a large project write, and a disk that fills up during a seek.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/engine_io.h"
#include "engine/models/file_lines.h"
#include "platform/posix/posix_platform.h"
#include "project/project.h"
#include "tests/support/child_process.h"
#include "tests/support/large_project.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise {
namespace {

using test::LargeProject;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using ProgramRun = test::ChildOutcome;

// Runs bermwise-cli with these arguments in folder; fileLimit > 0 caps every file it writes.
ProgramRun RunCli(const std::string& folder, const std::vector<std::string>& arguments,
                  std::uint64_t fileLimit = 0) {
    test::ChildOptions options;
    options.folder = folder;
    options.fileLimit = fileLimit;
    return test::RunChild(BERMWISE_CLI, arguments, options);
}

std::vector<std::string> Leftovers(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".bermwise-tmp.", 0) == 0) names.push_back(name);
    }
    return names;
}

TEST(FileFaults, AKillAtAnyMomentOfAProjectWriteLeavesTheOldOrTheNewFileWhole) {
    TempDir dir;
    test::RealPlatform real;
    const std::string target = dir.File("site.kvp");
    const project::ProjectData before = LargeProject("old", 300, 60, 0.0F);
    const project::ProjectData after = LargeProject("new", 300, 70, 1.0F);
    ASSERT_TRUE(project::TryWriteProject(target, before, engine::ModelFileLines));
    const std::string oldBytes = ReadBytes(target);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(project::TryWriteProject(dir.File("new.kvp"), after, engine::ModelFileLines));
    const auto oneWrite = std::chrono::steady_clock::now() - started;
    const std::string newBytes = ReadBytes(dir.File("new.kvp"));
    std::filesystem::remove(dir.File("new.kvp"));
    ASSERT_GT(oldBytes.size(), 1'000'000u);

    // Kill points spread over the whole write, its sync and rename included.
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(oneWrite).count();
    std::mt19937 random(7);
    std::uniform_int_distribution<long> moment(0, span + span / 4);
    int olds = 0;
    int news = 0;
    for (int trial = 0; trial < 30; ++trial) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(project::TryWriteProject(target, after, engine::ModelFileLines) ? 0 : 1);
        ::usleep(static_cast<useconds_t>(moment(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const std::string bytes = ReadBytes(target);
        ASSERT_TRUE(bytes == oldBytes || bytes == newBytes)
            << "trial " << trial << ": " << bytes.size() << " bytes, neither file";
        if (bytes == newBytes) {
            ++news;
            ASSERT_TRUE(project::TryWriteProject(target, before, engine::ModelFileLines));
        } else {
            ++olds;
        }
    }
    RecordProperty("old_after_kill", olds);
    RecordProperty("new_after_kill", news);

    // The killed runs' temporaries are recognised and removed by the next run that writes
    // the same project (a process started after them).
    const std::size_t left = Leftovers(dir).size();
    RecordProperty("temporaries_left_by_kills", static_cast<int>(left));
    const ProgramRun fmt = RunCli(dir.path(), {"fmt", "site.kvp"});
    EXPECT_EQ(fmt.exitCode, 0) << fmt.errors;
    EXPECT_TRUE(Leftovers(dir).empty());
}

TEST(FileFaults, ADiskThatFillsDuringASeekLeavesEveryFileAsItWas) {
    TempDir dir;
    std::filesystem::copy_file(BERMWISE_EXAMPLE, dir.File("site.kvp"));
    WriteBytes(dir.File("site.csv"), "the old result file\r\n");
    const std::string project = ReadBytes(dir.File("site.kvp"));
    const struct {
        const char* what;
        std::uint64_t limit;  // bytes a file may reach
        const std::string message;
    } cases[] = {
        // The result file (14 KB) is cut short: said so, with the engine's code kept.
        {"result file", 8 * 1024, engine::kResultFileCutMessage},
        // The result file fits, the project written back (16 KB) does not.
        {"project", 15 * 1024, "ﾌｧｲﾙに書き込めません。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun seek =
            RunCli(dir.path(), {"seek", "site.kvp", "--target", "21", "--max", "3"}, c.limit);
        EXPECT_EQ(seek.exitCode, 1);
        EXPECT_NE(seek.errors.find(c.message), std::string::npos) << seek.errors;
        EXPECT_EQ(ReadBytes(dir.File("site.kvp")), project);
        if (c.limit < 14 * 1024) {
            EXPECT_EQ(ReadBytes(dir.File("site.csv")), "the old result file\r\n");
        }
        EXPECT_TRUE(Leftovers(dir).empty());
    }
    // A result file that cannot be opened at all keeps the message that says that.
    const ProgramRun calc =
        RunCli(dir.path(), {"calc", "site.kvp", "--csv", "no/such/folder/x.csv"});
    EXPECT_EQ(calc.exitCode, 1);
    EXPECT_EQ(engine::ErrorMessage(7004), "csvファイルを開くことができません。");
}

TEST(FileFaults, ASeekOnAProjectAnotherRunHoldsWaitsAMomentThenLeavesEverythingAsItWas) {
    // Another run (here this test, through the same lock) works on the project: the seek gives
    // up after a moment instead of writing over that run's result.
    TempDir dir;
    std::filesystem::copy_file(BERMWISE_EXAMPLE, dir.File("site.kvp"));
    const std::string project = ReadBytes(dir.File("site.kvp"));
    platform::posix::PosixFileLocks locks;
    const std::vector<std::string> seek = {"seek", "site.kvp", "--target", "21", "--max", "3"};
    {
        const auto held = locks.LockForUpdate(dir.File("site.kvp"), std::chrono::milliseconds(0));
        ASSERT_NE(held, nullptr);
        const auto started = std::chrono::steady_clock::now();
        const ProgramRun busy = RunCli(dir.path(), seek);
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
        EXPECT_EQ(busy.exitCode, 1);
        EXPECT_NE(busy.errors.find("ﾌｧｲﾙが他で使用中です。"), std::string::npos) << busy.errors;
        EXPECT_EQ(ReadBytes(dir.File("site.kvp")), project);
        EXPECT_FALSE(std::filesystem::exists(dir.File("site.csv")));
    }
    const ProgramRun free = RunCli(dir.path(), seek);  // the other run has ended
    EXPECT_EQ(free.exitCode, 0) << free.errors;
    EXPECT_NE(ReadBytes(dir.File("site.kvp")), project);
}

// A machine short of memory (an address-space limit) during the read and the write of a 40 MB
// project, on every thread the readers and writers use: each run ends with an answer, exit 0
// or exit 1 with "メモリが不足しています。", never a crash, and every file stays as it was. The
// limits go from too little for anything to enough for the work on fewer threads.
TEST(FileFaults, RunningOutOfMemoryIsAnAnswerAndLeavesEveryFileAsItWas) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's shadow memory takes more address space than any limit here";
#else
    TempDir dir;
    test::RealPlatform real;
    const std::string target = dir.File("site.kvp");
    ASSERT_TRUE(project::TryWriteProject(target, LargeProject("big", 999, 450, 0.0F),
                                         engine::ModelFileLines));
    const std::string bytes = ReadBytes(target);
    ASSERT_GT(bytes.size(), 40'000'000u);
    int answered = 0;
    int done = 0;
    for (const char* command : {"check", "fmt"}) {
        // What the command answers with all the memory it wants (check: the project's code).
        const ProgramRun free = RunCli(dir.path(), {command, "site.kvp"});
        ASSERT_EQ(ReadBytes(target), bytes);
        for (const std::uint64_t megabytes : {60, 120, 180, 240, 300, 400, 600}) {
            SCOPED_TRACE(std::string(command) + " in " + std::to_string(megabytes) + " MB");
            test::ChildOptions options;
            options.folder = dir.path();
            options.addressSpaceLimit = megabytes << 20;
            const ProgramRun run = test::RunChild(BERMWISE_CLI, {command, "site.kvp"}, options);
            if (run.errors.find("メモリが不足しています。") != std::string::npos) {
                ++answered;
                EXPECT_EQ(run.exitCode, 1);
            } else {
                ++done;
                EXPECT_EQ(run.exitCode, free.exitCode) << run.errors;
                EXPECT_EQ(run.errors, free.errors);
            }
            // fmt writes the project back as it reads it: the same bytes, or none at all.
            EXPECT_EQ(ReadBytes(target), bytes);
            EXPECT_TRUE(Leftovers(dir).empty());
        }
    }
    EXPECT_GT(answered, 0);  // the smallest limits are too small for the work
    EXPECT_GT(done, 0);      // the largest are not
    RecordProperty("answered_out_of_memory", answered);
#endif
}

// A run on a project that does not exist leaves nothing beside it, a lock file least of all; on
// POSIX a "\\" is a character of a name, so "sub\\p.kvp" is one file of the working folder.
TEST(FileFaults, ARunOnAMissingProjectLeavesNoLockFile) {
    TempDir dir;
    for (const char* name : {"nothere.kvp", "sub\\p.kvp"}) {
        SCOPED_TRACE(name);
        const ProgramRun calc = RunCli(dir.path(), {"calc", name, "--write"});
        EXPECT_EQ(calc.exitCode, 1);
        EXPECT_NE(calc.errors.find("ﾌｧｲﾙが見つかりません。"), std::string::npos) << calc.errors;
        const ProgramRun fmt = RunCli(dir.path(), {"fmt", name});
        EXPECT_EQ(fmt.exitCode, 1);
        EXPECT_TRUE(test::Listing(dir).empty());
    }
    std::filesystem::copy_file(BERMWISE_EXAMPLE, dir.File("sub\\p.kvp"));
    const ProgramRun fmt = RunCli(dir.path(), {"fmt", "sub\\p.kvp"});
    EXPECT_EQ(fmt.exitCode, 0) << fmt.errors;
    EXPECT_EQ(test::Listing(dir), std::vector<std::string>{"sub\\p.kvp"});
}

// Two runs writing one result file, the second started while the first had its temporary open
// and was still working (two batches whose entries share a result file): the second's clean-up
// leaves the first's temporary alone, both succeed, and the last one's file stands.
TEST(FileFaults, TwoRunsWritingOneResultFileBothSucceed) {
    TempDir dir;
    test::RealPlatform real;
    std::filesystem::copy_file(BERMWISE_EXAMPLE, dir.File("site.kvp"));
    std::unique_ptr<platform::TextSink> first =
        platform::Text().CreateReplacement(dir.File("site.csv"));
    ASSERT_NE(first, nullptr);
    first->WriteLine("the first run's result");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // it calculates meanwhile
    const ProgramRun second = RunCli(dir.path(), {"calc", "site.kvp", "--csv", "site.csv"});
    EXPECT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_NE(ReadBytes(dir.File("site.csv")).substr(0, 8), "the firs");
    EXPECT_TRUE(first->Commit());
    EXPECT_EQ(ReadBytes(dir.File("site.csv")), "the first run's result\r\n");
    EXPECT_TRUE(Leftovers(dir).empty());
}

}  // namespace
}  // namespace bermwise
