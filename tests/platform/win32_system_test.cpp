// Files by name, the running process and the clock on Windows (under Wine).
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/win32_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::platform::win32 {
namespace {

using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Runs the Win32 backend against real files in a temporary folder, the running test process and
// the system clock. The file tests set up their state with direct Win32 or std::filesystem calls,
// so the backend is judged against something it did not make itself. Wide converts a path for
// those direct calls. WidePath, the backend's own conversion, takes its place where a path may
// outgrow the usual limit. Several tests run a table of cases, with SCOPED_TRACE naming the one
// that failed.
std::wstring Wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

TEST(Win32FileSystem, OnlyAListedPlainFileExists) {
    TempDir dir;
    WriteBytes(dir.File("site.kvp"), "x");
    WriteBytes(dir.File("hidden.kvp"), "x");
    WriteBytes(dir.File("system.kvp"), "x");
    WriteBytes(dir.File("readonly.kvp"), "x");
    // SetFileAttributesW replaces the whole attribute set, so each of the three files differs from
    // site.kvp by one attribute.
    ASSERT_NE(SetFileAttributesW(Wide(dir.File("hidden.kvp")).c_str(), FILE_ATTRIBUTE_HIDDEN), 0);
    ASSERT_NE(SetFileAttributesW(Wide(dir.File("system.kvp")).c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
    ASSERT_NE(SetFileAttributesW(Wide(dir.File("readonly.kvp")).c_str(), FILE_ATTRIBUTE_READONLY),
              0);
    std::filesystem::create_directory(dir.File("folder.kvp"));
    // The path wrapped in quotes, as a command line would carry it: FileExists must not strip
    // them, so the name is not found.
    std::string quoted(1, '"');
    quoted.append(dir.File("site.kvp")).push_back('"');
    // Files that "site.kv?" and "*.kvp" would match in a directory search are really there, so
    // false for those two shows that the text is taken as a name.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {dir.File("site.kvp"), true},
        {dir.path() + "/site.kvp", true},  // our own paths may use "/"
        {dir.File("readonly.kvp"), true},  // read-only is still listed
        {dir.File("hidden.kvp"), false},
        {dir.File("system.kvp"), false},
        {dir.File("folder.kvp"), false},
        {dir.File("missing.kvp"), false},
        {dir.File("site.kv?"), false},  // wildcards are not patterns
        {dir.File("*.kvp"), false},
        {quoted, false},
        {"", false},
        {"Q:\\no drive\\site.kvp", false},
    };
    Win32FileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(files.FileExists(c.path), c.exists);
    }
    // Windows refuses to delete a read-only file, so the attribute comes off before dir goes out
    // of scope.
    SetFileAttributesW(Wide(dir.File("readonly.kvp")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32FileSystem, RemovesPlainFilesOnly) {
    TempDir dir;
    WriteBytes(dir.File("bermwise.exe"), "MZ");
    std::filesystem::create_directory(dir.File("folder"));
    Win32FileSystem files;
    EXPECT_TRUE(files.RemoveFile(dir.File("bermwise.exe")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("bermwise.exe")));
    // The file is already gone by now: removing a missing file reports failure, not success.
    EXPECT_FALSE(files.RemoveFile(dir.File("bermwise.exe")));
    EXPECT_FALSE(files.RemoveFile(dir.File("folder")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("folder")));
    EXPECT_FALSE(files.RemoveFile(""));
}

// Only a plain file can be flushed; flushing changes none of its bytes.
TEST(Win32FileSystem, SyncsPlainFilesOnly) {
    TempDir dir;
    WriteBytes(dir.File("site.csv"), "KVCSV10#\r\n");
    std::filesystem::create_directory(dir.File("folder"));
    Win32FileSystem files;
    EXPECT_TRUE(files.SyncFile(dir.File("site.csv")));
    EXPECT_EQ(ReadBytes(dir.File("site.csv")), "KVCSV10#\r\n");
    EXPECT_FALSE(files.SyncFile(dir.File("missing.csv")));
    EXPECT_FALSE(files.SyncFile(dir.File("folder")));
    EXPECT_FALSE(files.SyncFile(""));
}

TEST(Win32FileSystem, MakesEveryMissingFolderOfAPath) {
    TempDir dir;
    WriteBytes(dir.File("site.kvp"), "x");
    std::filesystem::create_directory(dir.File("there"));
    // The two names and their separators make 242 characters and the temporary folder's path adds
    // the rest. Each name alone stays below the 255 characters a single name may have, so the
    // total length is what is tested.
    const std::string deep = dir.path() + "\\" + std::string(120, 'f') + "/" +
                             std::string(120, 'g');  // over 260 characters: the long form
    const struct {
        std::string path;
        bool made;
    } cases[] = {
        {dir.File("charts"), true},
        {dir.path() + "\\a\\b/c", true},  // both separators
        {dir.path() + "\\d\\e\\", true},
        {dir.File("there"), true},
        {deep, true},
        {dir.File("site.kvp"), false},
        {dir.path() + "\\site.kvp\\charts", false},
        {"", false},
    };
    Win32FileSystem files;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // A folder that already exists counts as made, while a plain file at the end or in the
        // middle of the path makes the call fail.
        EXPECT_EQ(files.MakeFolder(c.path), c.made);
        if (c.made) {
            const DWORD attributes = GetFileAttributesW(WidePath(c.path).c_str());
            // INVALID_FILE_ATTRIBUTES has all bits set, so the directory test below would pass for
            // a missing folder without this check.
            EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
            EXPECT_NE(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
        }
    }
    EXPECT_EQ(ReadBytes(dir.File("site.kvp")), "x");
}

TEST(WidePath, LongPathsTakeTheFormWithoutTheLimit) {
    EXPECT_EQ(WidePath("C:/w/site.kvp"), L"C:\\w\\site.kvp");  // short: as written
    const std::string deep = "C:\\" + std::string(kLongPathFrom, 'a') + "\\..\\site.kvp";
    EXPECT_EQ(WidePath(deep), L"\\\\?\\C:\\site.kvp");  // absolute, "..", the long form
    const std::string share = "\\\\server\\share/" + std::string(kLongPathFrom, 'b');
    EXPECT_EQ(WidePath(share), L"\\\\?\\UNC\\server\\share\\" + std::wstring(kLongPathFrom, L'b'));
    const std::string given = "\\\\?\\C:\\x/y";  // the long form is taken as it stands
    EXPECT_EQ(WidePath(given), L"\\\\?\\C:\\x/y");

    // A file deeper than 260 characters is written, found and read back.
    TempDir dir;
    std::string folder = dir.path();
    for (int i = 0; i < 5; ++i) {
        // Five levels of 61 characters and "\site.kvp" give 315 before the temporary folder's path
        // is counted. CreateDirectoryW makes just the last folder of a path, hence one call for
        // each level.
        folder += "\\" + std::string(60, static_cast<char>('c' + i));
        ASSERT_NE(CreateDirectoryW(WidePath(folder).c_str(), nullptr), 0);
    }
    const std::string file = folder + "\\site.kvp";
    ASSERT_GT(file.size(), 300u);
    Win32ProgramFiles programs;
    EXPECT_TRUE(programs.WriteProgram(file, std::vector<unsigned char>{'M', 'Z'}));
    EXPECT_TRUE(Win32FileSystem().FileExists(file));
    EXPECT_TRUE(Win32FileSystem().RemoveFile(file));
}

TEST(Win32FileSystem, AFileHeldWithoutWriteSharingIsInUse) {
    TempDir dir;
    const std::string program = dir.File("bermwise.exe");
    WriteBytes(program, "MZ");
    Win32FileSystem files;
    Win32ProgramFiles programs;
    EXPECT_FALSE(files.InUse(program));
    EXPECT_FALSE(files.InUse(dir.File("missing.exe")));
    {
        // As a running program holds its own file.
        const HANDLE held = CreateFileW(Wide(program).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(files.InUse(program));
        EXPECT_FALSE(programs.WriteProgram(program, std::vector<unsigned char>{'M', 'Z', '2'}));
        CloseHandle(held);
    }
    // The answer follows the open handle and not the file, so it turns false again after
    // CloseHandle.
    EXPECT_FALSE(files.InUse(program));
}

TEST(Win32Process, TheArgumentsFollowTheProgramTokenAsTheHostWroteThem) {
    // The program token ends at its closing quote, or at the first blank or tab when unquoted. The
    // blank in "Program Files" therefore does not end it, and an unclosed quote takes the whole
    // line, leaving no arguments.
    const struct {
        const wchar_t* line;
        const wchar_t* arguments;
    } cases[] = {
        {L"C:\\Kolvane\\Addin\\bermwise.exe -a C:\\w\\site.kvp", L"-a C:\\w\\site.kvp"},
        // The host quotes a path with blanks; the quotes stay for the start-up to judge.
        {L"\"C:\\Program Files\\Kolvane\\Addin\\bermwise.exe\" -a \"C:\\w w\\site.kvp\"",
         L"-a \"C:\\w w\\site.kvp\""},
        {L"bermwise.exe   -c  batch.txt  ", L"-c  batch.txt  "},  // only the first blanks go
        {L"bermwise.exe\t-c x", L"-c x"},
        {L"bermwise.exe", L""},
        {L"\"bermwise.exe\"", L""},
        {L"\"unclosed quote -a x", L""},
        {L"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::filesystem::path(c.line).string());
        EXPECT_EQ(ArgumentsOf(c.line), c.arguments);
    }
}

TEST(Win32Process, TheProgramFolderHoldsTheRunningProgram) {
    Win32Process process;
    const std::string folder = process.ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '\\');
    EXPECT_EQ(process.FolderSeparator(), '\\');
    Win32FileSystem files;
    // Ties the folder to this very process, so the test program has to be built under the name
    // platform_test.exe.
    EXPECT_TRUE(files.FileExists(folder + "\\platform_test.exe"));
}

TEST(Win32Clock, TheGeneralDateHasTheFixedForm) {
    Win32Clock clock;
    const std::string now = clock.NowGeneralDate();
    // regex_match must cover the whole text, so "2024/1/2 3:04:05" would fail for its missing
    // zeros. The form is checked, not the time itself.
    EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2})"))) << now;
}

}  // namespace
}  // namespace bermwise::platform::win32
