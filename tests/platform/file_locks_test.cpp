// tests/platform/file_locks_test.cpp - update locks between runs in one and in several
// processes, and the stamps that tell a changed file.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/posix/posix_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::platform::posix {
namespace {

using namespace std::chrono_literals;
using test::TempDir;
using test::WriteBytes;

class FileLocksTest : public ::testing::Test {
protected:
    TempDir dir;
    std::string project = dir.File("site.kvp");
    PosixFileLocks locks;
    void SetUp() override { WriteBytes(project, "KVP12#\r\n"); }
};

TEST_F(FileLocksTest, OneRunAtATimeInOneProcess) {
    auto first = locks.LockForUpdate(project, 0ms);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::filesystem::exists(project + ".lock"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(locks.LockForUpdate(project, 100ms), nullptr);  // it waited, then gave up
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    EXPECT_NE(locks.LockForUpdate(dir.File("other.kvp"), 0ms), nullptr);  // other files are free
    first.reset();
    EXPECT_NE(locks.LockForUpdate(project, 0ms), nullptr);
    EXPECT_TRUE(std::filesystem::exists(project + ".lock"));  // kept for the next run
}

TEST_F(FileLocksTest, ALockDiesWithItsProcessHoweverItEnds) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PosixFileLocks mine;
        auto held = mine.LockForUpdate(project, 0ms);
        const char byte = held ? '1' : '0';
        (void)::write(ready[1], &byte, 1);
        ::pause();  // killed while it holds the lock
        ::_exit(0);
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, '1');
    EXPECT_EQ(locks.LockForUpdate(project, 50ms), nullptr);  // the other process has it
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_NE(locks.LockForUpdate(project, 0ms), nullptr);  // and a killed run left it free
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST_F(FileLocksTest, AFolderThatTakesNoLockFileStillLetsTheRunTry) {
    EXPECT_NE(locks.LockForUpdate(dir.File("no/such/folder/site.kvp"), 0ms), nullptr);
}

TEST_F(FileLocksTest, StampsChangeWithTheContentAndWithAReplacement) {
    const std::optional<FileStamp> before = locks.Stamp(project);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(locks.Stamp(project), before);  // unchanged: the same stamp
    EXPECT_EQ(before->size, 8u);

    // The same size and, on a coarse clock, the same modification time: the file itself
    // differs after a replacement by rename.
    WriteBytes(dir.File("new.kvp"), "KVP12#\r\n");
    std::filesystem::rename(dir.File("new.kvp"), project);
    EXPECT_NE(locks.Stamp(project), before);

    const std::optional<FileStamp> renamed = locks.Stamp(project);
    WriteBytes(project, "KVP12#\r\nmore\r\n");
    EXPECT_NE(locks.Stamp(project), renamed);
    EXPECT_EQ(locks.Stamp(dir.File("missing.kvp")), std::nullopt);
}

}  // namespace
}  // namespace bermwise::platform::posix
