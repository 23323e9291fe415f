// tests/platform/file_locks_test.cpp - update locks between runs in one and in several
// processes, and the stamps that tell a changed file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/posix/posix_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::platform::posix {
namespace {

using namespace std::chrono_literals;
using test::Listing;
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
    const std::optional<std::string> lockFile = PosixFileLocks::LockFileOf(project);
    ASSERT_TRUE(lockFile.has_value());
    EXPECT_TRUE(std::filesystem::is_regular_file(*lockFile));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(locks.LockForUpdate(project, 100ms), nullptr);  // it waited, then gave up
    EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
    WriteBytes(dir.File("other.kvp"), "KVP12#\r\n");
    EXPECT_NE(locks.LockForUpdate(dir.File("other.kvp"), 0ms), nullptr);  // other files are free
    first.reset();
    EXPECT_NE(locks.LockForUpdate(project, 0ms), nullptr);
    // Let go of, the lock leaves nothing beside the files.
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"other.kvp", "site.kvp"}));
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

// A lock file that cannot be one (a folder in its place, a symbolic link that loops or leads
// elsewhere): the run waits its time and gets no lock, as when another run holds it, and
// nothing is made or changed anywhere.
TEST_F(FileLocksTest, ALockFileThatCannotBeOneRefusesAfterTheWait) {
    const std::string lockFile = *PosixFileLocks::LockFileOf(project);
    const std::string elsewhere = dir.File("elsewhere");
    const struct {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"folder", [&] { std::filesystem::create_directory(lockFile); }},
        {"loop", [&] { std::filesystem::create_symlink(lockFile, lockFile); }},
        {"link elsewhere", [&] { std::filesystem::create_symlink(elsewhere, lockFile); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const auto before = Listing(dir);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(locks.LockForUpdate(project, 100ms), nullptr);
        EXPECT_GE(std::chrono::steady_clock::now() - start, 100ms);
        EXPECT_EQ(Listing(dir), before);
        EXPECT_FALSE(std::filesystem::exists(elsewhere));
        std::filesystem::remove(lockFile);
    }
}

// The lock is taken on a descriptor open for reading only: a lock file left by another user
// (0644, as a umask of 022 makes it) or of mode 0444 locks and excludes as our own does. The
// other user is played by a child process that has become "nobody" (when we may become it).
TEST_F(FileLocksTest, ALockFileOfAnyOwnerOrModeExcludes) {
    // Mode 0444, ours: held here, refused to a second run.
    const std::string lockFile = *PosixFileLocks::LockFileOf(project);
    WriteBytes(lockFile, "");
    ASSERT_EQ(::chmod(lockFile.c_str(), 0444), 0);
    {
        auto held = locks.LockForUpdate(project, 0ms);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(locks.LockForUpdate(project, 50ms), nullptr);
    }
    if (::geteuid() != 0) GTEST_SKIP() << "another user needs root to play";
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod(project.c_str(), 0666), 0);
    // Runs one attempt as nobody while this process holds (or not) the lock: '1' when it got
    // the lock, '0' when not; with hold, it then keeps it until killed.
    const auto asNobody = [&](bool hold, int pipeEnd) {
        const pid_t child = ::fork();
        if (child != 0) return child;
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        PosixFileLocks theirs;
        auto lock = theirs.LockForUpdate(project, 50ms);
        const char byte = lock ? '1' : '0';
        (void)::write(pipeEnd, &byte, 1);
        if (hold) ::pause();
        ::_exit(0);
    };
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    {
        // Our lock file (0644 after the umask) keeps the other user out while we hold it.
        auto mine = locks.LockForUpdate(project, 0ms);
        ASSERT_NE(mine, nullptr);
        ASSERT_EQ(::chmod(PosixFileLocks::LockFileOf(project)->c_str(), 0644), 0);
        const pid_t child = asNobody(false, answer[1]);
        char byte = 0;
        ASSERT_EQ(::read(answer[0], &byte, 1), 1);
        EXPECT_EQ(byte, '0');  // waited and gave up: it did not run unlocked
        ::waitpid(child, nullptr, 0);
    }
    // Theirs, left by a run of theirs: held by them, it keeps us out.
    const pid_t child = asNobody(true, answer[1]);
    char byte = 0;
    ASSERT_EQ(::read(answer[0], &byte, 1), 1);
    EXPECT_EQ(byte, '1');
    EXPECT_EQ(locks.LockForUpdate(project, 50ms), nullptr);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_NE(locks.LockForUpdate(project, 0ms), nullptr);  // their dead run's file serves us
    ::close(answer[0]);
    ::close(answer[1]);
}

// The lock belongs to the file, not to the name it was reached by: a hard link in its folder,
// a symbolic link from another folder.
TEST_F(FileLocksTest, TwoNamesOfOneFileAreOneLock) {
    ASSERT_EQ(::link(project.c_str(), dir.File("alias.kvp").c_str()), 0);
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_symlink(project, dir.File("sub/link.kvp"));
    auto held = locks.LockForUpdate(project, 0ms);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(locks.LockForUpdate(dir.File("alias.kvp"), 50ms), nullptr);
    EXPECT_EQ(locks.LockForUpdate(dir.File("sub/link.kvp"), 50ms), nullptr);
    held.reset();
    auto byAlias = locks.LockForUpdate(dir.File("alias.kvp"), 0ms);
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(locks.LockForUpdate(project, 50ms), nullptr);
}

// A run that replaced its file (a new identity) and let go: the one that waited gets the
// replaced file's lock, and keeps every later run out.
TEST_F(FileLocksTest, AWaitingRunFollowsTheFileItsHolderReplaced) {
    auto first = locks.LockForUpdate(project, 0ms);
    ASSERT_NE(first, nullptr);
    std::unique_ptr<FileLock> second;
    std::thread waiting([&] { second = locks.LockForUpdate(project, 2000ms); });
    std::this_thread::sleep_for(100ms);
    WriteBytes(dir.File("new.kvp"), "KVP12#\r\nnew\r\n");
    std::filesystem::rename(dir.File("new.kvp"), project);
    first.reset();
    waiting.join();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(locks.LockForUpdate(project, 50ms), nullptr);
    second.reset();
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"site.kvp"});
}

// A file still to be made is locked by its name and leaves no lock file behind; a "\" is a
// character of a name here, not a folder.
TEST_F(FileLocksTest, NoLockFileStaysForAFileThatDoesNotExist) {
    const std::string missing = dir.File("nothere.kvp");
    {
        auto held = locks.LockForUpdate(missing, 0ms);
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(locks.LockForUpdate(missing, 50ms), nullptr);
    }
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"site.kvp"});

    const std::string backslash = dir.File("sub\\p.kvp");
    WriteBytes(backslash, "KVP12#\r\n");
    {
        auto held = locks.LockForUpdate(backslash, 0ms);
        ASSERT_NE(held, nullptr);
        EXPECT_NE(locks.LockForUpdate(project, 0ms), nullptr);  // another file
        EXPECT_EQ(Listing(dir).size(), 3u);  // the two files and the held lock's file
    }
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.kvp", "sub\\p.kvp"}));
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
