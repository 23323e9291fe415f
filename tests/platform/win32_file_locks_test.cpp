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
    Win32FileLocks locks;
    {
        const std::unique_ptr<FileLock> first = locks.LockForUpdate(project, milliseconds(0));
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(locks.LockForUpdate(project, milliseconds(60)), nullptr);  // waited, still held
        EXPECT_NE(locks.LockForUpdate(dir.File("other.kvp"), milliseconds(0)), nullptr);
    }
    EXPECT_NE(locks.LockForUpdate(project, milliseconds(0)), nullptr);
    // The lock file stays (removing it would let a waiting run and a new one both in); the
    // project itself was never needed.
    EXPECT_EQ(test::Listing(dir), (std::vector<std::string>{"other.kvp.lock", "site.kvp.lock"}));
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
