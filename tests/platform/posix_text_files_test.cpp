// The host's text files on POSIX: line ends, code page 932 through a whole read and write, and
// replacements that leave the old file alone whenever they fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/posix/posix_platform.h"
#include "tests/platform/line_blocks.h"
#include "tests/support/temp_dir.h"
#include "text/key_value.h"
#include "text/utf8.h"

namespace bermwise::platform::posix {
namespace {

using test::Listing;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

mode_t PermissionBits(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777;
}

// The lines of every part of the file, one after the other; nullopt when a part failed.
std::optional<std::vector<std::string>> LinesOfParts(TextFiles& text, const std::string& file,
                                                     std::size_t partBytes) {
    const std::unique_ptr<TextParts> parts = text.ReadTextParts(file, partBytes);
    if (!parts) return std::nullopt;
    std::vector<std::string> lines;
    while (!parts->AtEnd()) {
        const std::optional<TextLines> part = parts->Next();
        if (!part) return std::nullopt;
        for (const std::string_view line : part->Lines()) lines.emplace_back(line);
    }
    return lines;
}

struct LineEndCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.name; }

class ReadLinesTest : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(ReadLinesTest, SplitsAtEveryKindOfLineEnd) {
    TempDir dir;
    const std::string file = dir.File("lines.txt");
    WriteBytes(file, GetParam().bytes);
    PosixTextFiles text;
    EXPECT_EQ(text.ReadLines(file), GetParam().lines);
    const std::optional<TextLines> views = text.ReadTextLines(file);
    ASSERT_TRUE(views.has_value());
    EXPECT_EQ(views->Strings(), GetParam().lines);
    // Read in parts of any size, down to a byte, the lines are the same: no part ends inside a
    // line or between the CR and the LF of a line end.
    for (std::size_t partBytes = 1; partBytes <= GetParam().bytes.size() + 1; ++partBytes) {
        EXPECT_EQ(LinesOfParts(text, file, partBytes), GetParam().lines) << partBytes;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLinesTest,
    ::testing::Values(
        LineEndCase{"empty", "", {}}, LineEndCase{"noFinalLineEnd", "a", {"a"}},
        LineEndCase{"crlf", "a\r\nb\r\n", {"a", "b"}},
        LineEndCase{"crlfNoFinal", "a\r\nb", {"a", "b"}},
        LineEndCase{"loneCr", "a\rb\r", {"a", "b"}}, LineEndCase{"loneLf", "a\nb\n", {"a", "b"}},
        LineEndCase{"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        LineEndCase{"blankLines", "a\r\n\r\nb\r\n", {"a", "", "b"}},
        LineEndCase{"onlyLineEnd", "\r\n", {""}}, LineEndCase{"twoLf", "\n\n", {"", ""}},
        LineEndCase{"lfThenCr", "a\n\rb", {"a", "", "b"}},  // LF CR is two line ends
        LineEndCase{"crCrLf", "a\r\r\nb", {"a", "", "b"}},
        LineEndCase{"nulKept", std::string("a\0b\r\n", 5), {std::string("a\0b", 3)}},
        // A lead byte just before a line end stays a raw byte; the line end is not eaten.
        LineEndCase{"leadBeforeCrLf", "\x83\r\nx", {"\uF783", "x"}},
        LineEndCase{"japanese", "\x95\x5C\x94\x5C\x83\x5C\r\n", {"表能ソ"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PosixTextFiles, ReadsNothingFromWhatIsNoFile) {
    TempDir dir;
    PosixTextFiles text;
    EXPECT_EQ(text.ReadLines(dir.File("missing.kvp")), std::nullopt);
    EXPECT_EQ(text.ReadLines(dir.path()), std::nullopt);
    EXPECT_EQ(text.ReadPrefix(dir.File("missing.kvp"), 10), std::nullopt);
    EXPECT_EQ(text.ReadTextParts(dir.File("missing.kvp"), kTextPartBytes), nullptr);
    EXPECT_EQ(text.ReadTextParts(dir.path(), kTextPartBytes), nullptr);
}

TEST(PosixTextFiles, ContinuesLinesOnlyAtARealBackslash) {
    // Every second byte of ソ, 表 and 能 is the byte of "\": only decoding first keeps
    // "name = ソ" a line of its own and joins "desc" at its one real backslash.
    PosixTextFiles text;
    auto lines = text.ReadLines(BERMWISE_TEST_DATA "/text/sjis_continuation.kvp");
    ASSERT_TRUE(lines.has_value());
    text::LineReader reader(std::move(*lines));
    text::KeyValueLine line;
    std::vector<std::pair<std::string, std::string>> read;
    while (text::ReadKeyValue(reader, line, "#")) read.emplace_back(line.Key, line.Value);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"[property]", ""}, {"desc", "ソ表能ソ"}, {"name", "ソ"}, {"gw", "9.8"}};
    EXPECT_EQ(read, expected);
}

TEST(PosixTextFiles, WritesCodePage932WithCrLf) {
    TempDir dir;
    const std::string file = dir.File("out.kvp");
    PosixTextFiles text;
    const std::vector<std::string> lines = {"desc = 表能ソ", "", "gw=9.8", "ｿ\U0001F600"};
    ASSERT_TRUE(text.ReplaceLines(file, lines));
    EXPECT_EQ(ReadBytes(file), "desc = \x95\x5C\x94\x5C\x83\x5C\r\n\r\ngw=9.8\r\n\xBF?\r\n");
    ASSERT_TRUE(text.ReplaceLines(file, std::vector<std::string>{}));
    EXPECT_EQ(ReadBytes(file), "");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"out.kvp"});
}

TEST(PosixTextFiles, WritesBlocksOfLinesAsTheLinesOneByOne) {
    TempDir dir;
    PosixTextFiles text;
    test::ExpectBlocksWrittenAsLines(text, dir.File("lines.csv"), dir.File("blocks.csv"));
}

TEST(PosixTextFiles, ReplacesAUtf8FileWithItsExactBytes) {
    TempDir dir;
    const std::string file = dir.File("chart.svg");
    PosixTextFiles text;
    const std::string svg =
        "<svg>\n<text>盛土 ソ</text>\r\n</svg>";  // no code page, line ends kept
    ASSERT_TRUE(text.ReplaceUtf8(file, svg));
    EXPECT_EQ(ReadBytes(file), svg);
    ASSERT_TRUE(text.ReplaceUtf8(file, "<svg/>"));
    EXPECT_EQ(ReadBytes(file), "<svg/>");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"chart.svg"});
    // A folder that does not exist: nothing written, nothing left behind.
    EXPECT_FALSE(text.ReplaceUtf8(dir.File("missing/chart.svg"), svg));
    EXPECT_FALSE(text.ReplaceUtf8("", svg));
    EXPECT_EQ(ReadBytes(file), "<svg/>");
}

TEST(PosixTextFiles, GivesEveryByteOfALineBack) {
    // Random bytes (no CR, no LF) in lines of random length: read, written, read again. Line
    // ends come back as CR LF; everything between them byte for byte.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 120);
    std::string original;
    for (int line = 0; line < 2000; ++line) {
        for (int n = length(random); n > 0; --n) {
            char c = static_cast<char>(byte(random));
            if (c == '\r' || c == '\n') c = '\x83';  // a lead byte in their place
            original.push_back(c);
        }
        original.append("\r\n");
    }
    // Every lead byte with every trail byte, and each single byte, once more.
    for (int lead = 0x80; lead < 256; ++lead) {
        for (int trail = 0x20; trail < 256; ++trail) {
            original.push_back(static_cast<char>(lead));
            original.push_back(static_cast<char>(trail));
        }
        original.append("\r\n");
    }
    TempDir dir;
    WriteBytes(dir.File("in.kvp"), original);
    PosixTextFiles text;
    const auto lines = text.ReadLines(dir.File("in.kvp"));
    ASSERT_TRUE(lines.has_value());
    ASSERT_TRUE(text.ReplaceLines(dir.File("out.kvp"), *lines));
    EXPECT_TRUE(ReadBytes(dir.File("out.kvp")) == original);
}

TEST(PosixTextFiles, DecodesAndCountsLikeTheFiles) {
    PosixTextFiles text;
    EXPECT_EQ(text.DecodeAnsi("\x83\x5C\x5C\xFF"), "ソ\\\uF7FF");
    EXPECT_EQ(text.DecodeAnsi("a\r\nb"), "a\r\nb");  // no line splitting here
    EXPECT_EQ(text.AnsiByteLength("盛土 ﾃﾞｰﾀ\uF7FF\U000F8790\U0001F600"),
              2 + 2 + 1 + 4 + 1 + 2 + 1);
}

TEST(PosixTextFiles, ReadsAPrefixOfRawBytes) {
    TempDir dir;
    const std::string file = dir.File("site.kvp");
    WriteBytes(file, "KVP12\r\n\x95\x5C");
    PosixTextFiles text;
    EXPECT_EQ(text.ReadPrefix(file, 5), "KVP12");
    EXPECT_EQ(text.ReadPrefix(file, 0), "");
    EXPECT_EQ(text.ReadPrefix(file, 100), "KVP12\r\n\x95\x5C");
}

TEST(PosixTextFiles, ReadsAndWritesLargeFilesWhole) {
    TempDir dir;
    std::vector<std::string> lines;
    for (int i = 0; i < 200000; ++i) {
        lines.push_back(std::to_string(i) + ",1.235E+1,-2.500E-1,4.000E+0,表" + std::to_string(i));
    }
    PosixTextFiles text;
    ASSERT_TRUE(text.ReplaceLines(dir.File("big.csv"), lines));
    EXPECT_EQ(text.ReadLines(dir.File("big.csv")), lines);
}

// A file of 20 MB is read in parts at once: every byte must land where it belongs, however the
// parts fall, and a prefix of it is still only that prefix.
TEST(PosixTextFiles, ReadsALargeFileInPartsByteForByte) {
    TempDir dir;
    const std::string file = dir.File("large.kvp");
    PosixTextFiles text;
    const std::size_t part = test::ExpectLargeFileReadInParts(text, file);
    // In parts of 17 MB, each read in parts at once itself.
    EXPECT_EQ(LinesOfParts(text, file, part), text.ReadLines(file));
}

// A file that grew or shrank after it was opened is read in parts as it is then, whole.
TEST(PosixTextFiles, ReadsInPartsTheFileAsItIsWhenRead) {
    TempDir dir;
    PosixTextFiles text;
    test::ExpectPartsReadAsTheFileIsWhenRead(text, dir.File("site.kvp"));
}

class Replacement : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(target_, kOld); }

    static constexpr const char* kOld = "old \x95\x5C\r\nstays\r\n";
    TempDir dir_;
    std::string target_ = dir_.File("site.kvp");
    PosixTextFiles text_;
};

TEST_F(Replacement, ReplacesTheFileOnlyOnCommit) {
    auto sink = text_.CreateReplacement(target_);
    ASSERT_NE(sink, nullptr);
    sink->WriteLine("new");
    EXPECT_EQ(ReadBytes(target_), kOld);  // nothing visible before the commit
    ASSERT_TRUE(sink->Commit());
    EXPECT_EQ(ReadBytes(target_), "new\r\n");
    EXPECT_FALSE(sink->Commit());  // once only
    sink->WriteLine("late");       // and nothing after it
    sink.reset();
    EXPECT_EQ(ReadBytes(target_), "new\r\n");
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"site.kvp"});
}

TEST_F(Replacement, LeavesTheOldFileWhenDestroyedUncommitted) {
    {
        auto sink = text_.CreateReplacement(target_);
        ASSERT_NE(sink, nullptr);
        sink->WriteLine("half a project");
    }
    EXPECT_EQ(ReadBytes(target_), kOld);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"site.kvp"});
}

TEST_F(Replacement, CannotStartInAMissingFolder) {
    EXPECT_EQ(text_.CreateReplacement(dir_.File("no/such/folder/site.kvp")), nullptr);
    EXPECT_EQ(text_.CreateReplacement(""), nullptr);
    const std::vector<std::string> lines = {"x"};
    EXPECT_FALSE(text_.ReplaceLines(dir_.File("missing/site.kvp"), lines));
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"site.kvp"});
}

TEST_F(Replacement, FailsWhenTheRenameIsRefused) {
    // A folder where the file should go: the rename over it fails, the folder and what is in
    // it stay, and the temporary is gone.
    const std::string folder = dir_.File("result.csv");
    std::filesystem::create_directory(folder);
    WriteBytes(folder + "/inside", "kept");
    const std::vector<std::string> lines = {"KVCSV10#"};
    EXPECT_FALSE(text_.ReplaceLines(folder, lines));
    EXPECT_EQ(ReadBytes(folder + "/inside"), "kept");
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"result.csv", "site.kvp"}));
}

// A file size limit makes the writes fail as a full disk would (EFBIG instead of ENOSPC); the
// signal it raises is ignored for the test, as a full disk raises none. durable false: a
// replacement that leaves the flush to the system, whose writes fail all the same.
void FillBeyondALimit(PosixTextFiles& text, const std::string& target, bool durable) {
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 4096;
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);

    auto sink = text.CreateReplacement(target);
    bool committed = true;
    if (sink) {
        if (!durable) sink->SkipSync();
        for (int i = 0; i < 200000; ++i) sink->WriteLine("a line that does not fit any more");
        committed = sink->Commit();
    }
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, previousHandler);

    ASSERT_NE(sink, nullptr);
    EXPECT_FALSE(committed);
}

TEST_F(Replacement, FailsWhenTheDiskIsFull) {
    for (const bool durable : {true, false}) {
        FillBeyondALimit(text_, target_, durable);
        EXPECT_EQ(ReadBytes(target_), kOld) << durable;
        EXPECT_EQ(Listing(dir_), std::vector<std::string>{"site.kvp"}) << durable;
    }
}

TEST_F(Replacement, AReplacementLeftToTheSystemsFlushTakesThePlaceAsWhole) {
    auto sink = text_.CreateReplacement(target_);
    ASSERT_NE(sink, nullptr);
    sink->SkipSync();
    for (int i = 0; i < 50000; ++i) sink->WriteLine("line \u30bd");  // over a flush of 1 MB
    EXPECT_EQ(ReadBytes(target_), kOld);
    ASSERT_TRUE(sink->Commit());
    std::string expected;
    for (int i = 0; i < 50000; ++i) expected += "line \x83\x5C\r\n";
    EXPECT_EQ(ReadBytes(target_), expected);
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"site.kvp"});
}

TEST_F(Replacement, KeepsThePermissionsOfTheOldFile) {
    ASSERT_EQ(::chmod(target_.c_str(), 0640), 0);
    const std::vector<std::string> lines = {"x"};
    ASSERT_TRUE(text_.ReplaceLines(target_, lines));
    EXPECT_EQ(PermissionBits(target_), 0640u);
}

TEST_F(Replacement, GivesANewFileTheUsualPermissions) {
    const mode_t previous = ::umask(027);
    const std::vector<std::string> lines = {"x"};
    const bool written = text_.ReplaceLines(dir_.File("new.kvp"), lines);
    ::umask(previous);
    ASSERT_TRUE(written);
    EXPECT_EQ(PermissionBits(dir_.File("new.kvp")), 0640u);  // 0644 less the umask
}

TEST_F(Replacement, ReplacesTheFileALinkPointsTo) {
    const std::string link = dir_.File("link.kvp");
    std::filesystem::create_symlink(target_, link);
    const std::vector<std::string> lines = {"through the link"};
    ASSERT_TRUE(text_.ReplaceLines(link, lines));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target_), "through the link\r\n");
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"link.kvp", "site.kvp"}));
}

TEST_F(Replacement, RefusesAReadOnlyFileBeforeMakingATemporary) {
    // The owner's write bit decides, so the refusal holds for root too, whom the system would
    // let write anything. A link to a read-only file is refused as the file is.
    const std::string link = dir_.File("link.kvp");
    std::filesystem::create_symlink(target_, link);
    const std::vector<std::string> lines = {"must not land"};
    for (const mode_t mode : {0444u, 0400u, 0040u, 0555u}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(target_.c_str(), mode), 0);
        EXPECT_EQ(text_.CreateReplacement(target_), nullptr);
        EXPECT_FALSE(text_.ReplaceLines(target_, lines));
        EXPECT_FALSE(text_.ReplaceLines(link, lines));
        EXPECT_EQ(PermissionBits(target_), mode);
        ASSERT_EQ(::chmod(target_.c_str(), 0600), 0);
        EXPECT_EQ(ReadBytes(target_), kOld);
        EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"link.kvp", "site.kvp"}));
    }
    ASSERT_EQ(::chmod(target_.c_str(), 0200), 0);  // write-only is writable
    EXPECT_TRUE(text_.ReplaceLines(target_, lines));
}

TEST_F(Replacement, NamesItsTemporaryAfterTheTarget) {
    auto sink = text_.CreateReplacement(target_);
    ASSERT_NE(sink, nullptr);
    const std::vector<std::string> names = Listing(dir_);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0].substr(0, 23), ".bermwise-tmp.site.kvp.");
    EXPECT_EQ(names[0].size(), 29u);
    EXPECT_EQ(names[1], "site.kvp");
}

TEST_F(Replacement, RemovesWhatAKilledRunLeftOfTheSameFileOnly) {
    // Leftovers from before this process started are a dead run's; one modified since may be
    // a live run's and stays, as do other files' temporaries and look-alike names.
    const auto put = [&](const std::string& name, bool old) {
        WriteBytes(dir_.File(name), "partial");
        if (!old) return;
        const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
        ASSERT_EQ(::utimensat(AT_FDCWD, dir_.File(name).c_str(), times, 0), 0);
    };
    put(".bermwise-tmp.site.kvp.a1B2c3", true);
    put(".bermwise-tmp.site.kvp.Zz9yX8", true);
    put(".bermwise-tmp.site.kvp.live00", false);
    put(".bermwise-tmp.other.kvp.a1B2c3", true);
    put(".bermwise-tmp.site.kvp.toolong", true);
    put("site.kvp.a1B2c3", true);
    const std::vector<std::string> lines = {"new"};
    ASSERT_TRUE(text_.ReplaceLines(target_, lines));
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{
                                 ".bermwise-tmp.other.kvp.a1B2c3", ".bermwise-tmp.site.kvp.live00",
                                 ".bermwise-tmp.site.kvp.toolong", "site.kvp", "site.kvp.a1B2c3"}));
    EXPECT_EQ(ReadBytes(target_), "new\r\n");
}

// Two runs writing one result file at once, the second started while the first had not written
// for a while (it was calculating): the second's clean-up must take the first's temporary for a
// live run's, and both writes succeed, the last one's file standing.
TEST_F(Replacement, LeavesTheTemporaryOfALiveRunAloneHoweverOldItsLastWrite) {
    auto first = text_.CreateReplacement(target_);
    ASSERT_NE(first, nullptr);
    first->WriteLine("first");
    std::vector<std::string> names = Listing(dir_);
    ASSERT_EQ(names.size(), 2u);
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};  // 2001
    ASSERT_EQ(::utimensat(AT_FDCWD, dir_.File(names[0]).c_str(), times, 0), 0);

    auto second = text_.CreateReplacement(target_);
    ASSERT_NE(second, nullptr);
    second->WriteLine("second");
    EXPECT_EQ(Listing(dir_).size(), 3u);  // both temporaries
    EXPECT_TRUE(first->Commit());
    EXPECT_EQ(ReadBytes(target_), "first\r\n");
    EXPECT_TRUE(second->Commit());
    EXPECT_EQ(ReadBytes(target_), "second\r\n");
    EXPECT_EQ(Listing(dir_), std::vector<std::string>{"site.kvp"});
}

// A file with a second name (a hard link) would keep that name on its old content after a
// replacement by rename: refused, both names left on the one file as it was.
TEST_F(Replacement, RefusesAFileOfSeveralNamesAndKeepsThemOneFile) {
    const std::string other = dir_.File("alias.kvp");
    ASSERT_EQ(::link(target_.c_str(), other.c_str()), 0);
    const std::string before = ReadBytes(target_);
    const std::vector<std::string> lines = {"new"};
    EXPECT_EQ(text_.CreateReplacement(target_), nullptr);
    EXPECT_FALSE(text_.ReplaceLines(other, lines));
    EXPECT_FALSE(text_.ReplaceUtf8(target_, "new"));
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(target_.c_str(), &a), 0);
    ASSERT_EQ(::stat(other.c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    EXPECT_EQ(ReadBytes(target_), before);
    EXPECT_EQ(Listing(dir_), (std::vector<std::string>{"alias.kvp", "site.kvp"}));
    ASSERT_EQ(::unlink(other.c_str()), 0);  // one name again: written as any file
    EXPECT_TRUE(text_.ReplaceLines(target_, lines));
}

}  // namespace
}  // namespace bermwise::platform::posix
