// Update locks, file stamps and resolved paths on Windows (under Wine), and the registry record
// written as one change.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::platform::win32 {
namespace {

using std::chrono::milliseconds;
using test::TempDir;
using test::WriteBytes;

TEST(Win32FileLocks, ALockKeepsASecondRunOutUntilItIsReleased) {
    TempDir dir;
    const std::string project = dir.File("site.kvp");
    WriteBytes(project, "KVP12#\r\n");
    WriteBytes(dir.File("other.kvp"), "KVP12#\r\n");
    Win32FileLocks locks;
    {
        const std::unique_ptr<FileLock> first = locks.LockForUpdate(project, milliseconds(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(test::Listing(dir).size(), 3u);  // the lock's file beside the two
        EXPECT_EQ(locks.LockForUpdate(project, milliseconds(60)), nullptr);  // waited, still held
        EXPECT_NE(locks.LockForUpdate(dir.File("other.kvp"), milliseconds(0)), nullptr);
    }
    EXPECT_NE(locks.LockForUpdate(project, milliseconds(0)), nullptr);
    // Let go of, a lock leaves nothing beside the files; the project was only examined.
    EXPECT_EQ(test::Listing(dir), (std::vector<std::string>{"other.kvp", "site.kvp"}));
    EXPECT_EQ(test::ReadBytes(project), "KVP12#\r\n");
}

// The lock is the file's: a second name of it (a hard link) is the same lock; a file still to
// be made is locked by its name and leaves no lock file; a folder where the lock file would be
// makes the run wait and get no lock.
TEST(Win32FileLocks, TheLockIsTheFilesNotItsNames) {
    TempDir dir;
    const std::string project = dir.File("site.kvp");
    WriteBytes(project, "KVP12#\r\n");
    ASSERT_NE(CreateHardLinkW(std::filesystem::path(dir.File("alias.kvp")).wstring().c_str(),
                              std::filesystem::path(project).wstring().c_str(), nullptr),
              0);
    Win32FileLocks locks;
    {
        std::unique_ptr<FileLock> held = locks.LockForUpdate(project, milliseconds(0));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(locks.LockForUpdate(dir.File("alias.kvp"), milliseconds(60)), nullptr);
        // The lock's file is the one name beside the two of the project.
        std::vector<std::string> names = test::Listing(dir);
        ASSERT_EQ(names.size(), 3u);
        const std::string lockFile = dir.File(names[0]);
        EXPECT_EQ(names[0].rfind(".bermwise-lock.", 0), 0u);
        // Let go of, and a folder put in its place: the next run waits and gets no lock.
        held.reset();
        ASSERT_NE(CreateDirectoryW(std::filesystem::path(lockFile).wstring().c_str(), nullptr), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(locks.LockForUpdate(project, milliseconds(60)), nullptr);
        EXPECT_GE(std::chrono::steady_clock::now() - start, milliseconds(60));
        RemoveDirectoryW(std::filesystem::path(lockFile).wstring().c_str());
    }
    {
        const std::unique_ptr<FileLock> held =
            locks.LockForUpdate(dir.File("nothere.kvp"), milliseconds(0));
        ASSERT_NE(held, nullptr);
        EXPECT_EQ(locks.LockForUpdate(dir.File("nothere.kvp"), milliseconds(60)), nullptr);
    }
    EXPECT_EQ(test::Listing(dir), (std::vector<std::string>{"alias.kvp", "site.kvp"}));
}

TEST(Win32FileLocks, TheStampChangesWithTheFile) {
    TempDir dir;
    const std::string project = dir.File("site.kvp");
    Win32FileLocks locks;
    EXPECT_EQ(locks.Stamp(project), std::nullopt);
    WriteBytes(project, "one");
    const std::optional<FileStamp> before = locks.Stamp(project);
    ASSERT_TRUE(before.has_value());
    EXPECT_EQ(before->size, 3u);
    EXPECT_EQ(locks.Stamp(dir.path() + "/site.kvp"), before);  // the same file by either path
    Sleep(20);  // past the file system's timestamp step
    WriteBytes(project, "two!");
    const std::optional<FileStamp> after = locks.Stamp(project);
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(after, before);
    EXPECT_EQ(after->size, 4u);
}

TEST(Win32FileSystem, TwoPathsOfOneFileResolveAlike) {
    TempDir dir;
    WriteBytes(dir.File("Site.kvp"), "x");
    CreateDirectoryW(std::filesystem::path(dir.File("sub")).wstring().c_str(), nullptr);
    Win32FileSystem files;
    const std::string resolved = files.ResolvedPath(dir.File("Site.kvp"));
    EXPECT_EQ(files.ResolvedPath(dir.File("sub") + "\\..\\.\\Site.kvp"), resolved);
    EXPECT_EQ(files.ResolvedPath(dir.path() + "/sub/../Site.kvp"), resolved);
    EXPECT_EQ(files.ResolvedPath(dir.File("SITE.KVP")), resolved);  // the folder's spelling
    // A file still to be made: its folder resolved, its name as given.
    const std::string folder = resolved.substr(0, resolved.rfind('\\') + 1);
    EXPECT_EQ(files.ResolvedPath(dir.File("sub") + "\\..\\new.kvp"), folder + "new.kvp");
    EXPECT_EQ(files.ResolvedPath(""), "");
}

TEST(Win32Registry, ARecordIsWrittenWholeOrNotCreated) {
    const std::string key = "Software\\bermwise-test\\record";
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\bermwise-test\\record");
    Win32Registry registry;
    const RegistryValue record[] = {{"Caption", std::string("目標標高確保")},
                                    {"Icon", std::uint32_t{0}}};
    ASSERT_TRUE(registry.WriteValues(key, record));
    EXPECT_EQ(registry.ReadString(key, "Caption", 260), "目標標高確保");
    EXPECT_TRUE(registry.DeleteKey(key));
    // A key path the registry cannot hold: nothing is created.
    EXPECT_FALSE(registry.WriteValues(key + "\\\\bad", record));
    EXPECT_FALSE(registry.KeyExists(key));
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\bermwise-test");
}

}  // namespace
}  // namespace bermwise::platform::win32
