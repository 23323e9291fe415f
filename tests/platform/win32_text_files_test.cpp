// The host's text files on Windows (under Wine): code page 932 with bytes that are no
// characters, read and written back byte for byte; replacements that leave the old file when
// they fail; read-only files refused before anything is made beside them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/win32_platform.h"
#include "tests/platform/line_blocks.h"
#include "tests/support/temp_dir.h"

namespace bermwise::platform::win32 {
namespace {

using test::Listing;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::wstring Wide(const std::string& path) { return std::filesystem::path(path).wstring(); }

TEST(Win32TextFiles, CodePage932SurvivesAReadAndAWriteByteForByte) {
    // ソ (0x83 0x5C: its second byte is "\"), half-width ｱ, a duplicate sequence of the code page
    // (0xED 0x40, NEC-selected IBM extension, given back by the encoder as 0xFA 0x5C), bytes that
    // are no characters (0x80, 0xA0, 0xFD-0xFF, a lead byte before a line end), and CR LF.
    const std::string bytes =
        "\x83\x5C\x82\xA0 \xB1\r\n"
        "\xED\x40|\x80\xA0\xFD\xFE\xFF\r\n"
        "lead\x81\r\n";
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, bytes);
    Win32TextFiles text;
    const auto lines = text.ReadLines(file);
    ASSERT_TRUE(lines.has_value());
    ASSERT_EQ(lines->size(), 3u);
    EXPECT_EQ((*lines)[0], "ソあ ｱ");
    EXPECT_TRUE(text.ReplaceLines(file, *lines));
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(text.AnsiByteLength((*lines)[1]), 8);  // each raw byte counts one
}

TEST(Win32TextFiles, WritesBlocksOfLinesAsTheLinesOneByOne) {
    TempDir dir;
    Win32TextFiles text;
    test::ExpectBlocksWrittenAsLines(text, dir.File("lines.csv"), dir.File("blocks.csv"));
}

TEST(Win32TextFiles, ReadsWhatIsSplitOverEveryKindOfLineEnd) {
    TempDir dir;
    const std::string file = dir.File("lines.txt");
    WriteBytes(file, "a\r\nb\rc\nd\r\n");
    Win32TextFiles text;
    EXPECT_EQ(text.ReadLines(file), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(text.ReadPrefix(file, 4), std::string("a\r\nb"));
    EXPECT_EQ(text.ReadLines(dir.File("missing.txt")), std::nullopt);
    EXPECT_EQ(text.ReadLines(dir.path()), std::nullopt);  // a folder is no file
}

TEST(Win32TextFiles, PathsWithJapaneseNamesAndEitherSeparator) {
    TempDir dir;
    Win32TextFiles text;
    const std::string file = dir.path() + "/現場ソ.kvp";
    EXPECT_TRUE(text.ReplaceLines(file, std::vector<std::string>{"表"}));
    EXPECT_EQ(text.ReadLines(dir.path() + "\\現場ソ.kvp"), (std::vector<std::string>{"表"}));
    EXPECT_EQ(Listing(dir),
              (std::vector<std::string>{std::filesystem::path(L"現場ソ.kvp").string()}));
}

// A file of 20 MB is read in parts at once through one overlapped handle: every byte must land
// where it belongs, however the parts fall; a prefix is still only that prefix, and a read past
// the end is the end, not a failure.
TEST(Win32TextFiles, ReadsALargeFileInPartsByteForByte) {
    TempDir dir;
    const std::string file = dir.File("large.kvp");
    Win32TextFiles text;
    test::ExpectLargeFileReadInParts(text, file);
    WriteBytes(file, "");
    EXPECT_EQ(text.ReadPrefix(file, 100), "");
}

// A file that grew or shrank after it was opened is read in parts as it is then, whole.
TEST(Win32TextFiles, ReadsInPartsTheFileAsItIsWhenRead) {
    TempDir dir;
    Win32TextFiles text;
    test::ExpectPartsReadAsTheFileIsWhenRead(text, dir.File("site.kvp"));
}

TEST(Win32TextFiles, AReplacementThatCannotTakeThePlaceLeavesTheOldFile) {
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, "old\r\n");
    // The host holds the file open without letting others replace it: the move must fail.
    const HANDLE held = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Win32TextFiles text;
    const bool replaced = text.ReplaceLines(file, std::vector<std::string>{"new"});
    CloseHandle(held);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.kvp"}));
}

// Left to the system's flush, a replacement still takes the place whole, or not at all.
TEST(Win32TextFiles, AReplacementLeftToTheSystemsFlushTakesThePlaceOrLeavesTheOldFile) {
    TempDir dir;
    const std::string file = dir.File("site.csv");
    WriteBytes(file, "old\r\n");
    Win32TextFiles text;
    {
        const HANDLE held = CreateFileW(Wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::unique_ptr<TextSink> sink = text.CreateReplacement(file);
        ASSERT_NE(sink, nullptr);
        sink->SkipSync();
        sink->WriteLine("new");
        const bool replaced = sink->Commit();
        CloseHandle(held);
        EXPECT_FALSE(replaced);
        EXPECT_EQ(ReadBytes(file), "old\r\n");
    }
    std::unique_ptr<TextSink> sink = text.CreateReplacement(file);
    ASSERT_NE(sink, nullptr);
    sink->SkipSync();
    sink->WriteLine("new \u30bd");
    ASSERT_TRUE(sink->Commit());
    EXPECT_EQ(ReadBytes(file), "new \x83\x5C\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.csv"}));
}

TEST(Win32TextFiles, ASinkThatIsNotCommittedLeavesNothing) {
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, "old\r\n");
    Win32TextFiles text;
    {
        std::unique_ptr<TextSink> sink = text.CreateReplacement(file);
        ASSERT_NE(sink, nullptr);
        sink->WriteLine("half");
        EXPECT_EQ(Listing(dir).size(), 2u);  // the temporary, beside the target
    }
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.kvp"}));
}

TEST(Win32TextFiles, AReadOnlyFileIsRefusedBeforeAnyTemporary) {
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, "old\r\n");
    ASSERT_NE(SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_READONLY), 0);
    Win32TextFiles text;
    EXPECT_EQ(text.CreateReplacement(file), nullptr);
    EXPECT_FALSE(text.ReplaceLines(file, std::vector<std::string>{"new"}));
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.kvp"}));
    SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32TextFiles, ANewFileAndAReplacedOneKeepTheirPlace) {
    TempDir dir;
    const std::string file = dir.File("bermwise.log");
    Win32TextFiles text;
    EXPECT_TRUE(text.ReplaceLines(file, std::vector<std::string>{"first"}));
    EXPECT_TRUE(text.ReplaceLines(file, std::vector<std::string>{"second", "正常終了しました。"}));
    EXPECT_EQ(ReadBytes(file),
              "second\r\n\x90\xB3\x8F\xED\x8F\x49\x97\xB9\x82\xB5\x82\xDC"
              "\x82\xB5\x82\xBD\x81\x42\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"bermwise.log"}));
    EXPECT_FALSE(text.ReplaceLines(dir.File("no folder/x.log"), std::vector<std::string>{"x"}));
}

/// Sets the file's last write time far back, as a file a killed run left long ago has it.
void Backdate(const std::string& path) {
    FILETIME old{};
    old.dwHighDateTime = 0x01D00000;  // early 2015, long before this test started
    const HANDLE handle = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_NE(SetFileTime(handle, nullptr, nullptr, &old), 0);
    CloseHandle(handle);
}

TEST(Win32TextFiles, TheNextWriteRemovesOnlyTheTargetsLeftoversOfEarlierRuns) {
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, "old\r\n");
    // A killed run's leftover, one of a run still writing (modified after our start), one of
    // another file, and a name that only begins like a temporary.
    for (const char* name : {".bermwise-tmp.site.kvp.k1lled", ".bermwise-tmp.site.kvp.runnin",
                             ".bermwise-tmp.other.kvp.k1lled", ".bermwise-tmp.site.kvp.k1lled.x"}) {
        WriteBytes(dir.File(name), "partial");
    }
    Backdate(dir.File(".bermwise-tmp.site.kvp.k1lled"));
    Backdate(dir.File(".bermwise-tmp.other.kvp.k1lled"));
    Backdate(dir.File(".bermwise-tmp.site.kvp.k1lled.x"));
    Win32TextFiles text;
    ASSERT_TRUE(text.ReplaceLines(file, std::vector<std::string>{"new"}));
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{
                                ".bermwise-tmp.other.kvp.k1lled", ".bermwise-tmp.site.kvp.k1lled.x",
                                ".bermwise-tmp.site.kvp.runnin", "site.kvp"}));
    EXPECT_EQ(ReadBytes(file), "new\r\n");
}

// A temporary that a live run still writes, however long ago it last wrote, is no leftover: the
// writer holds it open shared with no one, and the clean-up leaves it. Once let go it is one.
TEST(Win32TextFiles, TheTemporaryOfALiveRunStaysHoweverOldItsLastWrite) {
    TempDir dir;
    const std::string file = dir.File("site.csv");
    WriteBytes(file, "old\r\n");
    const std::string live = dir.File(".bermwise-tmp.site.csv.w0rk1n");
    WriteBytes(live, "partial");
    Backdate(live);
    HANDLE writer = CreateFileW(Wide(live).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    Win32TextFiles text;
    ASSERT_TRUE(text.ReplaceLines(file, std::vector<std::string>{"second"}));
    EXPECT_EQ(Listing(dir),
              (std::vector<std::string>{".bermwise-tmp.site.csv.w0rk1n", "site.csv"}));
    CloseHandle(writer);
    ASSERT_TRUE(text.ReplaceLines(file, std::vector<std::string>{"third"}));
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.csv"}));
    EXPECT_EQ(ReadBytes(file), "third\r\n");
}

// Two writers of one file at once: both succeed, the last one's file standing.
TEST(Win32TextFiles, TwoOverlappingWritersOfOneFileBothSucceed) {
    TempDir dir;
    const std::string file = dir.File("site.csv");
    Win32TextFiles text;
    auto first = text.CreateReplacement(file);
    ASSERT_NE(first, nullptr);
    first->WriteLine("first");
    auto second = text.CreateReplacement(file);
    ASSERT_NE(second, nullptr);
    second->WriteLine("second");
    EXPECT_TRUE(first->Commit());
    EXPECT_TRUE(second->Commit());
    EXPECT_EQ(ReadBytes(file), "second\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"site.csv"}));
}

// A file with a second name (a hard link) is refused as a read-only one is: a rename would leave
// the other name on the old content.
TEST(Win32TextFiles, AFileOfSeveralNamesIsRefusedAndStaysOneFile) {
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, "old\r\n");
    ASSERT_NE(CreateHardLinkW(Wide(dir.File("alias.kvp")).c_str(), Wide(file).c_str(), nullptr), 0);
    Win32TextFiles text;
    EXPECT_EQ(text.CreateReplacement(file), nullptr);
    EXPECT_FALSE(text.ReplaceLines(dir.File("alias.kvp"), std::vector<std::string>{"new"}));
    EXPECT_EQ(ReadBytes(file), "old\r\n");
    EXPECT_EQ(Listing(dir), (std::vector<std::string>{"alias.kvp", "site.kvp"}));
    WriteBytes(dir.File("alias.kvp"), "both\r\n");  // still one file under two names
    EXPECT_EQ(ReadBytes(file), "both\r\n");
}

}  // namespace
}  // namespace bermwise::platform::win32
