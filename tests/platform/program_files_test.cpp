// tests/platform/program_files_test.cpp - placing a program file whole and runnable.
#include "platform/posix/program_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace bermwise::platform::posix {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// The span borrows the string's buffer and keeps nothing alive. A temporary string built from a
// literal lasts to the end of the full expression, which covers the WriteProgram call it is passed
// to.
std::span<const unsigned char> Bytes(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

mode_t Mode(const std::string& path) {
    // The file type bits share st_mode with the permissions; the 07777 below drops them, so a
    // regular file's 0100755 compares as 0755.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(PosixProgramFiles, ReplacesTheFileWithExactlyTheBytesAndMakesItRunnable) {
    TempDir scratch;
    const std::string target = scratch.File("bermwise.exe");
    // 5000 old bytes against 18 new ones: writing over the old content without cutting it would
    // leave a tail of 4982 bytes, which the byte comparison would show.
    WriteBytes(target, std::string(5000, 'o'));  // an older, longer program
    ::chmod(target.c_str(), 0600);
    // The explicit length carries the string past the NUL after "ELF"; without it the string would
    // end after four bytes. The literal is split because the hex escape would otherwise take the E
    // as a further digit.
    const std::string program(
        "\x7F"
        "ELF\0\x01\x02 new program",
        18);

    const mode_t umask = ::umask(077);  // a strict umask must not take the run bits away
    PosixProgramFiles files;
    // The result is kept and the umask put back before anything is asserted, since a failing
    // ASSERT_TRUE returns at once and the umask belongs to the whole process.
    const bool written = files.WriteProgram(target, Bytes(program));
    ::umask(umask);

    ASSERT_TRUE(written);
    EXPECT_EQ(ReadBytes(target), program);
    EXPECT_EQ(Mode(target), 0755u);
    EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"bermwise.exe"}));  // no temporary
    EXPECT_EQ(files.FolderSeparator(), '/');
}

TEST(PosixProgramFiles, AFailedPlacementLeavesTheOldFileAndNoTemporary) {
    TempDir scratch;
    const std::string old = "old program";
    WriteBytes(scratch.File("bermwise.exe"), old);
    std::filesystem::create_directory(scratch.File("folder.exe"));
    // Three different reasons to fail. The second case aims at the existing program itself, so an
    // empty input must be refused, not turned into an empty file.
    const struct {
        const char* what;
        std::string path;
        std::string bytes;
    } cases[] = {
        {"missing folder", scratch.File("Addin/bermwise.exe"), "new"},
        {"no bytes at all", scratch.File("bermwise.exe"), ""},
        {"a folder in the way", scratch.File("folder.exe"), "new"},
    };
    PosixProgramFiles files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(files.WriteProgram(c.path, Bytes(c.bytes)));
        EXPECT_EQ(ReadBytes(scratch.File("bermwise.exe")), old);
        // The two names are bermwise.exe and folder.exe; a third would be a temporary or a folder
        // made on the way.
        EXPECT_EQ(Names(scratch.path()).size(), 2u);
    }
    EXPECT_FALSE(std::filesystem::exists(scratch.File("Addin")));  // folders are not made
}

TEST(PosixProgramFiles, AReadOnlyProgramIsRefusedAndAKilledPlacementsLeftoverRemoved) {
    TempDir scratch;
    const std::string target = scratch.File("bermwise.exe");
    WriteBytes(target, "old program");
    WriteBytes(scratch.File(".bermwise-tmp.bermwise.exe.k1lled"), "half a program");
    // WriteBytes gives the leftover the current time. Setting it back to 2001 puts it well before
    // this process started.
    const struct timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, scratch.File(".bermwise-tmp.bermwise.exe.k1lled").c_str(),
                          longAgo, 0),
              0);
    PosixProgramFiles files;
    ASSERT_EQ(::chmod(target.c_str(), 0555), 0);  // the owner's bit: refused for root too
    EXPECT_FALSE(files.WriteProgram(target, Bytes("new program")));
    EXPECT_EQ(ReadBytes(target), "old program");
    EXPECT_EQ(Names(scratch.path()).size(), 2u);  // nothing made, nothing removed

    ASSERT_EQ(::chmod(target.c_str(), 0755), 0);
    // The same leftover that survived the refusal goes with the first placement that succeeds, so
    // the listing falls from two names to one.
    EXPECT_TRUE(files.WriteProgram(target, Bytes("new program")));
    EXPECT_EQ(ReadBytes(target), "new program");
    EXPECT_EQ(Names(scratch.path()), (std::vector<std::string>{"bermwise.exe"}));
}

TEST(PosixProgramFiles, AProgramThatIsRunningIsReplacedWhileItRuns) {
    TempDir scratch;
    const std::string target = scratch.File("running");
    std::filesystem::copy_file("/bin/sleep", target);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // If execl fails, _exit ends the child without running the destructors and test code it
    // inherited from the parent.
    if (child == 0) {
        ::execl(target.c_str(), "running", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Writing into a running program's file is refused by the system; replacing it is not.
    const std::string cmdline = "/proc/" + std::to_string(child) + "/cmdline";
    // Until execl takes effect the child shows the test's own command line, so a leading "running"
    // proves the new image is loaded. The wait ends after 5000 rounds of 1 ms, about five seconds.
    for (int wait = 0; wait < 5000 && ReadBytes(cmdline).rfind("running", 0) != 0; ++wait) {
        ::usleep(1000);
    }
    ASSERT_EQ(ReadBytes(cmdline).rfind("running", 0), 0u) << "the program did not start";
    PosixProgramFiles files;
    EXPECT_TRUE(files.WriteProgram(target, Bytes("replacement")));
    EXPECT_EQ(ReadBytes(target), "replacement");
    // With WNOHANG, waitpid returns 0 while the child has not ended and its pid once it has.
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), 0);  // the old copy still runs
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
}

}  // namespace
}  // namespace bermwise::platform::posix
