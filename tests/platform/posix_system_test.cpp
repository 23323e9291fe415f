// Files by name, the running process, the local clock and the standard-error message boxes of
// the POSIX backend.
#include <errno.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"
#include "text/paths.h"
#include "text/utf8.h"

namespace bermwise::platform::posix {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

TEST(PosixFileSystem, FindsOnlyPlainFilesTheHostCouldName) {
    TempDir dir;
    WriteBytes(dir.File("site.kvp"), "x");
    // Names the host's system cannot hold exist here, but must not count.
    WriteBytes(dir.File("a\"b.kvp"), "x");
    WriteBytes(dir.File("a*b.kvp"), "x");
    WriteBytes(dir.File("a?b.kvp"), "x");
    std::filesystem::create_directory(dir.File("folder.kvp"));
    // Both links are followed: link.kvp counts because its target is a plain file, while
    // dangling.kvp exists as a link but leads to gone.kvp, which is not there.
    std::filesystem::create_symlink(dir.File("site.kvp"), dir.File("link.kvp"));
    std::filesystem::create_symlink(dir.File("gone.kvp"), dir.File("dangling.kvp"));

    // The row s*.kvp names no file made above, but read as a pattern it would match site.kvp, so
    // its false shows that the name is taken literally.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {{dir.File("site.kvp"), true},
                 {dir.File("link.kvp"), true},
                 {"", false},
                 {dir.File("folder.kvp"), false},
                 {dir.File("missing.kvp"), false},
                 {dir.File("a\"b.kvp"), false},
                 {dir.File("a*b.kvp"), false},
                 {dir.File("a?b.kvp"), false},
                 {dir.File("s*.kvp"), false},
                 {dir.File("dangling.kvp"), false},
                 {dir.File("site.kvp/x"), false},
                 {dir.path(), false}};
    PosixFileSystem files;
    for (const auto& c : cases) EXPECT_EQ(files.FileExists(c.path), c.exists) << c.path;
}

TEST(PosixFileSystem, DeletesPlainFilesOnly) {
    TempDir dir;
    WriteBytes(dir.File("site.csv"), "x");
    std::filesystem::create_directory(dir.File("folder"));
    PosixFileSystem files;
    EXPECT_TRUE(files.RemoveFile(dir.File("site.csv")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("site.csv")));
    // The same call again finds nothing to delete, and that counts as a failure, not as a wish
    // already met.
    EXPECT_FALSE(files.RemoveFile(dir.File("site.csv")));
    // The folder is empty, so a plain std::filesystem::remove would delete it; the refusal has to
    // come from its type.
    EXPECT_FALSE(files.RemoveFile(dir.File("folder")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    EXPECT_FALSE(files.RemoveFile(""));
}

// Only a plain file can be flushed; flushing changes none of its bytes.
TEST(PosixFileSystem, SyncsPlainFilesOnly) {
    TempDir dir;
    WriteBytes(dir.File("site.csv"), "KVCSV10#\r\n");
    std::filesystem::create_directory(dir.File("folder"));
    PosixFileSystem files;
    EXPECT_TRUE(files.SyncFile(dir.File("site.csv")));
    EXPECT_EQ(ReadBytes(dir.File("site.csv")), "KVCSV10#\r\n");
    EXPECT_FALSE(files.SyncFile(dir.File("missing.csv")));
    EXPECT_FALSE(files.SyncFile(dir.File("folder")));
    EXPECT_FALSE(files.SyncFile(""));
}

TEST(PosixFileSystem, MakesEveryMissingFolderOfAPath) {
    TempDir dir;
    WriteBytes(dir.File("site.kvp"), "x");
    std::filesystem::create_directory(dir.File("there"));
    // The rows share one temporary folder, and made is the expected return value: true means the
    // folder stands afterwards, whether or not this call created it.
    const struct {
        std::string path;
        bool made;
    } cases[] = {
        {dir.File("charts"), true},            // one folder
        {dir.File("a/b/c"), true},             // three, from the top down
        {dir.File("d/e/"), true},              // a separator at the end
        {dir.File("there"), true},             // there already
        {dir.File("site.kvp"), false},         // a file of that name
        {dir.File("site.kvp/charts"), false},  // a file on the way
        {"", false},
    };
    PosixFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.MakeFolder(c.path), c.made);
        if (c.made) {
            EXPECT_TRUE(std::filesystem::is_directory(c.path));
        }
    }
    // Two rows ran into site.kvp, as the last name and as a folder on the way; neither may have
    // replaced or emptied it.
    EXPECT_EQ(ReadBytes(dir.File("site.kvp")), "x");
}

TEST(PosixFileSystem, ResolvesPathsAsTheSystemOpensThem) {
    TempDir dir;
    WriteBytes(dir.File("site.kvp"), "x");
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_symlink(dir.File("site.kvp"), dir.File("link.kvp"));
    // This link points at the folder that holds it, so here/sub is sub itself and the expected
    // path has no trace of "here".
    std::filesystem::create_directory_symlink(dir.path(), dir.File("here"));
    // The temporary folder may itself lie behind a link, so the expected paths start from its
    // canonical form. The row with the missing folder keeps dir.File instead, because that path
    // comes back untouched.
    const std::string real = std::filesystem::canonical(dir.path()).string();

    const struct {
        std::string path;
        std::string resolved;
    } cases[] = {
        {dir.File("site.kvp"), real + "/site.kvp"},
        {dir.File("sub/../site.kvp"), real + "/site.kvp"},
        {dir.File("link.kvp"), real + "/site.kvp"},                 // a link names its target
        {dir.File("site.csv"), real + "/site.csv"},                 // still to be made
        {dir.File("here/sub/./site.csv"), real + "/sub/site.csv"},  // through a linked folder
        {dir.File("Site.kvp"), real + "/Site.kvp"},                 // names are case-sensitive
        {dir.File("none/site.csv"), dir.File("none/site.csv")},     // no folder: as given
        {"", ""},
    };
    PosixFileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.ResolvedPath(c.path), c.resolved);
    }
}

// The count decides how much of argv is read: 3 takes the option and the path, 4 takes the empty
// argument too, which shows as a trailing blank. The blank inside the path gets no quotes.
TEST(PosixProcess, JoinsTheArgumentsAfterTheProgramByOneBlank) {
    char program[] = "/opt/kolvane/addin/bermwise";
    char option[] = "-a";
    char path[] = "C:\\My Projects\\site.kvp";
    char empty[] = "";
    char* argv[] = {program, option, path, empty, nullptr};
    EXPECT_EQ(PosixProcess(3, argv).CommandLine(), "-a C:\\My Projects\\site.kvp");
    EXPECT_EQ(PosixProcess(4, argv).CommandLine(), "-a C:\\My Projects\\site.kvp ");
    EXPECT_EQ(PosixProcess(1, argv).CommandLine(), "");
    EXPECT_EQ(PosixProcess(0, nullptr).CommandLine(), "");
}

TEST(PosixProcess, FindsTheFolderOfThisProgram) {
    // With no arguments passed in, the folder cannot come from argv[0].
    const std::string folder = PosixProcess(0, nullptr).ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    // The test program itself lies there, under the name it was started with.
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/" + program_invocation_short_name))
        << folder;
}

/// Sets the time zone for one test and puts the old one back.
class TimeZone {
public:
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // not survive the change. TZ belongs to the whole process, and tzset makes the C library read
    // it again.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) old_ = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~TimeZone() {
        if (old_) {
            ::setenv("TZ", old_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    // Empty when TZ was not set at all, which differs from TZ set to an empty text; the destructor
    // then removes the variable instead of setting it.
    std::optional<std::string> old_;
};

/// The moment a general date text names when read in UTC; -1 when it is not of that form.
std::time_t ParseUtc(const std::string& text) {
    std::tm parts{};
    // Takes a character left over after the seconds: sscanf then reports 7 conversions instead of
    // 6 and the text is refused.
    char rest = 0;
    // A date such as 2024/1/2 03:04:05 would satisfy sscanf, but it has 17 characters, not 19, so
    // missing padding is caught here.
    if (text.size() != 19 ||
        std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d%c", &parts.tm_year, &parts.tm_mon,
                    &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &rest) != 6) {
        return -1;
    }
    // std::tm counts years from 1900 and months from 0, so 2024/03 becomes 124 and 2.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm ignores TZ, where mktime would apply the zone the test has just set and hide a wrong
    // offset.
    return ::timegm(&parts);
}

TEST(PosixClock, ShowsTheLocalTimeAsTheGeneralDate) {
    PosixClock clock;
    // A TZ text counts hours west of UTC, so its sign is the reverse of the offset: JST-9 is 9
    // hours ahead, 32400 seconds.
    const struct {
        const char* zone;
        long offsetSeconds;  // local time minus UTC
    } zones[] = {{"UTC0", 0}, {"JST-9", 9 * 3600}, {"EST5", -5 * 3600}};
    for (const auto& zone : zones) {
        TimeZone scope(zone.zone);
        // The clock is read between two readings of the system time, so the test needs no fixed
        // moment. At 00:00:00 UTC, JST shows 09:00:00; less 32400 seconds, that must lie from
        // before to after, both included.
        const std::time_t before = std::time(nullptr);
        const std::string text = clock.NowGeneralDate();
        const std::time_t after = std::time(nullptr);
        const std::time_t shown = ParseUtc(text);
        ASSERT_NE(shown, -1) << text;
        EXPECT_GE(shown - zone.offsetSeconds, before) << zone.zone << " " << text;
        EXPECT_LE(shown - zone.offsetSeconds, after) << zone.zone << " " << text;
    }
}

// What show() writes to standard error, which is sent to a file meanwhile.
std::string StandardErrorOf(const std::function<void()>& show) {
    TempDir dir;
    const std::string capture = dir.File("stderr.txt");
    std::fflush(stderr);
    // freopen closes the stream's present file, so this duplicate is the way back to the real
    // standard error.
    const int saved = ::dup(STDERR_FILENO);
    if (saved < 0) throw std::runtime_error("standard error cannot be kept");
    if (std::freopen(capture.c_str(), "w", stderr) == nullptr)
        throw std::runtime_error("standard error cannot be sent to a file");
    show();
    // Anything still buffered must go out while the descriptor leads to the capture file; after
    // dup2 it would land on the real standard error and be missing from the result.
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    return ReadBytes(capture);
}

TEST(StderrDialogs, WritesTitleAndTextToStandardError) {
    StderrDialogs dialogs;
    const std::string written = StandardErrorOf([&] {
        dialogs.ShowMessage("BermWise", "正常終了しました。", MessageIcon::Information);
        dialogs.ShowMessage("BermWise", "line\nbreak", MessageIcon::Error);
    });
    // The icon leaves no mark in the output, and a line break inside the text is passed on as it
    // is.
    EXPECT_EQ(written, "BermWise: 正常終了しました。\nBermWise: line\nbreak\n");
}

// Calculations on several threads may each report at once: every message reaches standard
// error whole, on lines of its own.
TEST(StderrDialogs, MessagesFromManyThreadsStayWhole) {
    constexpr int kThreads = 8;
    constexpr int kMessages = 200;
    StderrDialogs dialogs;
    const std::string written = StandardErrorOf([&] {
        // The vector is local to this lambda, and each jthread joins when destroyed, so all
        // messages are written before StandardErrorOf flushes and restores the stream.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&dialogs, t] {
                // Each thread repeats one letter of its own, a to h, so a piece of another
                // thread's message inside a line shows. The whole output is 1600 lines of 2011
                // bytes, about 3.2 MB.
                const std::string text(2000, static_cast<char>('a' + t));
                for (int m = 0; m < kMessages; ++m)
                    dialogs.ShowMessage("BermWise", text, MessageIcon::Error);
            });
        }
    });
    // Counts equal lines. Whole messages give exactly 8 different ones; a torn or mixed line would
    // add a key of its own.
    std::map<std::string, int> lines;
    for (std::size_t start = 0; start < written.size();) {
        const std::size_t end = written.find('\n', start);
        ASSERT_NE(end, std::string::npos) << "the output ends inside a message";
        ++lines[written.substr(start, end - start)];
        start = end + 1;
    }
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(lines["BermWise: " + std::string(2000, static_cast<char>('a' + t))], kMessages);
}

TEST(PosixPlatform, HandsOutEveryServiceItOwns) {
    PosixPlatform backend(0, nullptr);
    const Services set = backend.services();
    EXPECT_NE(set.text, nullptr);
    EXPECT_NE(set.files, nullptr);
    EXPECT_NE(set.process, nullptr);
    EXPECT_NE(set.clock, nullptr);
    EXPECT_NE(set.dialogs, nullptr);
    // This backend leaves these two null, and ScopedServices keeps the service installed before
    // for a null member.
    EXPECT_EQ(set.registry, nullptr);
    EXPECT_EQ(set.windows, nullptr);
}

TEST(RealPlatform, ServesTheTextLayerFromRealFiles) {
    TempDir dir;
    WriteBytes(dir.File("site.kvp"), "x");
    // The text functions below get no platform object, so they depend on this one being alive
    // while they run.
    test::RealPlatform os;
    EXPECT_TRUE(text::FileExists(dir.File("site.kvp")));
    EXPECT_FALSE(text::FileExists(dir.File("other.kvp")));
    // In code page 932, 表 takes 2 bytes, the half-width ｿ 1 and the letter 1; counted as UTF-8 it
    // would be 7.
    EXPECT_EQ(text::AnsiByteLength("表ｿa"), 4);
}

}  // namespace
}  // namespace bermwise::platform::posix
