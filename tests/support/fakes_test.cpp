// The platform fakes other tests rely on: stored files, failures that keep the old content,
// and the scoped installation of the whole set.
#include "tests/support/fakes.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_dir.h"

namespace bermwise::test {
namespace {

// Checks the behaviour of the in-memory fakes that other tests build on, and of the temporary
// folder helper. The text file tests go from storing and reading, through replacement by a sink or
// in one call, to replacements that are made to fail and must leave the old content. The file
// system test then looks at the same stored files through a second fake. The last two tests leave
// an inner scope on purpose, to see the earlier services back in place and the folder gone from
// disk.
TEST(FakeTextFiles, StoresLinesAsAFileWouldGiveThem) {
    FakeTextFiles text;
    text.Put("/p/a.kvp", "one\r\ntwo\rthree\nfour");
    EXPECT_EQ(text.Lines("/p/a.kvp"), (std::vector<std::string>{"one", "two", "three", "four"}));
    text.Put("/p/b.kvp", "x\n\n");
    EXPECT_EQ(text.ReadLines("/p/b.kvp"), (std::vector<std::string>{"x", ""}));
    text.Put("/p/empty.kvp", "");
    // An empty file gives an empty list and a missing one gives nullopt, so a reader can tell the
    // two apart.
    EXPECT_EQ(text.ReadLines("/p/empty.kvp"), std::vector<std::string>{});
    EXPECT_EQ(text.ReadLines("/p/missing.kvp"), std::nullopt);
    EXPECT_EQ(text.Text("/p/b.kvp"), "x\n\n");
    EXPECT_EQ(text.Paths(), (std::vector<std::string>{"/p/a.kvp", "/p/b.kvp", "/p/empty.kvp"}));
    // ReadPrefix puts CR LF after each line, whatever break Put was given: "one\r\n" takes 5 of
    // the 6 bytes, which leaves room for "t".
    EXPECT_EQ(text.ReadPrefix("/p/a.kvp", 6), "one\r\nt");
    EXPECT_EQ(text.ReadPrefix("/p/b.kvp", 100), "x\r\n\r\n");
    text.MakeUnreadable("/p/a.kvp");
    EXPECT_EQ(text.ReadLines("/p/a.kvp"), std::nullopt);
    EXPECT_EQ(text.ReadPrefix("/p/a.kvp", 6), std::nullopt);
}

TEST(FakeTextFiles, ReplacesOnlyOnCommit) {
    FakeTextFiles text;
    text.Put("/p/a.kvp", "old\n");
    auto sink = text.CreateReplacement("/p/a.kvp");
    ASSERT_NE(sink, nullptr);
    sink->WriteLine("new");
    EXPECT_EQ(text.Text("/p/a.kvp"), "old\n");
    ASSERT_TRUE(sink->Commit());
    EXPECT_EQ(text.Text("/p/a.kvp"), "new\n");
    // The second Commit is refused, which is why committed holds a single entry at the end.
    EXPECT_FALSE(sink->Commit());
    {
        // This sink is destroyed without Commit, so its line must not reach the file.
        auto abandoned = text.CreateReplacement("/p/a.kvp");
        abandoned->WriteLine("never");
    }
    EXPECT_EQ(text.Text("/p/a.kvp"), "new\n");
    EXPECT_EQ(text.committed, std::vector<std::string>{"/p/a.kvp"});
}

TEST(FakeTextFiles, EveryFaultKeepsTheOldContent) {
    // An empty faultPath makes the fault apply to every path. The expected results for the second
    // file, /p/new.kvp, are derived from that field.
    const struct {
        WriteFault fault;
        std::string faultPath;
        std::size_t linesBeforeFull;
    } cases[] = {{WriteFault::CannotCreate, "/p/a.kvp", 0},
                 {WriteFault::CannotCreate, "", 0},
                 {WriteFault::RenameRefused, "/p/a.kvp", 0},
                 {WriteFault::DiskFull, "/p/a.kvp", 1},
                 {WriteFault::DiskFull, "", 0}};
    // Three lines, so that the DiskFull cases with room for 1 and 0 lines both run out of space.
    const std::vector<std::string> lines = {"1", "2", "3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.fault));
        FakeTextFiles text;
        text.Put("/p/a.kvp", "old\n");
        text.Fail(c.fault, c.faultPath, c.linesBeforeFull);
        EXPECT_FALSE(text.ReplaceLines("/p/a.kvp", lines));
        // A fault bound to /p/a.kvp lets this replacement succeed; a fault for every path refuses
        // it too, and the file must then not exist.
        EXPECT_EQ(text.ReplaceLines("/p/new.kvp", lines), !c.faultPath.empty());
        EXPECT_EQ(text.Text("/p/a.kvp"), "old\n");
        EXPECT_EQ(text.Has("/p/new.kvp"), !c.faultPath.empty());  // others still work
        text.ClearFaults();
        // The same replacement succeeds once the faults are cleared, so the refusal came from the
        // fault and not from the lines.
        EXPECT_TRUE(text.ReplaceLines("/p/a.kvp", lines));
        EXPECT_EQ(text.Text("/p/a.kvp"), "1\n2\n3\n");
    }
}

// Tests the limit from both sides: two lines fit exactly, the third is one too many. The lines
// left at the end are those of the first, successful replacement.
TEST(FakeTextFiles, DiskFullAcceptsTheGivenNumberOfLines) {
    FakeTextFiles text;
    text.Fail(WriteFault::DiskFull, "/p/a.kvp", 2);
    const std::vector<std::string> two = {"1", "2"};
    const std::vector<std::string> three = {"1", "2", "3"};
    EXPECT_TRUE(text.ReplaceLines("/p/a.kvp", two));
    EXPECT_FALSE(text.ReplaceLines("/p/a.kvp", three));
    EXPECT_EQ(text.Text("/p/a.kvp"), "1\n2\n");
}

TEST(FakeTextFiles, TellsAUtf8ReplacementApart) {
    FakeTextFiles text;
    const std::string csv = "entry,project\r\n1,盛土.kvp\r\n";
    ASSERT_TRUE(text.ReplaceUtf8("/p/history.csv", csv));
    // The exact bytes keep their CR LF ends, while Lines() shows the same text split.
    EXPECT_EQ(text.Utf8("/p/history.csv"), csv);
    EXPECT_EQ(text.Lines("/p/history.csv"),
              (std::vector<std::string>{"entry,project", "1,盛土.kvp"}));
    const std::vector<std::string> lines = {"in the code page"};
    ASSERT_TRUE(text.ReplaceLines("/p/history.csv", lines));
    // A replacement by lines drops the exact bytes, so an empty result shows that the file was not
    // last written as UTF-8.
    EXPECT_EQ(text.Utf8("/p/history.csv"), "");
    // It fails as a code-page replacement would, the old file kept.
    ASSERT_TRUE(text.ReplaceUtf8("/p/history.csv", csv));
    for (const WriteFault fault :
         {WriteFault::CannotCreate, WriteFault::RenameRefused, WriteFault::DiskFull}) {
        // Room for one line makes no difference: ReplaceUtf8 refuses the two-line text as a whole.
        text.Fail(fault, "/p/history.csv", 1);
        EXPECT_FALSE(text.ReplaceUtf8("/p/history.csv", "a\r\nb\r\n"));
        EXPECT_EQ(text.Utf8("/p/history.csv"), csv);
        text.ClearFaults();
    }
}

TEST(FakeTextFiles, CountsCodePageBytes) {
    FakeTextFiles text;
    // The terms follow the characters: "a" 1, the kanji 2, the two half-width katakana 1 each and
    // the ideographic space 2, in all 7. The katakana are EF BD BF and EF BE 9F, the last
    // character under each of the two prefixes the count looks for.
    EXPECT_EQ(text.AnsiByteLength("a表ｿﾟ\u3000"), 1 + 2 + 1 + 1 + 2);
    // These bytes are not valid UTF-8 and must come back as they are.
    EXPECT_EQ(text.DecodeAnsi("\x83\x5C"), "\x83\x5C");
}

TEST(FakeFileSystem, SeesTheTextFilesAndTheAddedNames) {
    FakeTextFiles text;
    FakeFileSystem files(&text);
    text.Put("/p/a.kvp", "x");
    files.Add("/p/b.def");
    files.Add("/p/c?.def");
    EXPECT_TRUE(files.FileExists("/p/a.kvp"));
    EXPECT_TRUE(files.FileExists("/p/b.def"));
    EXPECT_FALSE(files.FileExists("/p/c?.def"));  // as on the host: never a file name
    EXPECT_FALSE(files.FileExists(""));
    EXPECT_FALSE(files.FileExists("/p/missing"));
    files.MakeUndeletable("/p/b.def");
    EXPECT_FALSE(files.RemoveFile("/p/b.def"));
    EXPECT_TRUE(files.FileExists("/p/b.def"));
    EXPECT_TRUE(files.RemoveFile("/p/a.kvp"));
    // The removal reaches through to the text files, so the second RemoveFile finds nothing and
    // adds no entry to deleted.
    EXPECT_FALSE(text.Has("/p/a.kvp"));
    EXPECT_FALSE(files.RemoveFile("/p/a.kvp"));
    EXPECT_EQ(files.deleted, std::vector<std::string>{"/p/a.kvp"});
}

TEST(FakePlatform, InstallsItselfWhileItLives) {
    // Taken before the fakes are installed, to compare with what is in place after the inner
    // scope.
    const platform::Services before = platform::Current();
    {
        FakePlatform os;
        os.process.commandLine = "-a site.kvp";
        EXPECT_EQ(platform::ThisProcess().CommandLine(), "-a site.kvp");
        EXPECT_EQ(platform::WallClock().NowGeneralDate(), "2024/05/17 09:30:00");
        platform::Ui().ShowMessage("BermWise", "text", platform::MessageIcon::Error);
        ASSERT_EQ(os.dialogs.messages.size(), 1u);
        EXPECT_EQ(os.dialogs.messages[0],
                  (FakeDialogs::Message{"BermWise", "text", platform::MessageIcon::Error}));
        EXPECT_EQ(&platform::Text(), &os.text);
        EXPECT_EQ(&platform::Files(), &os.files);
    }
    EXPECT_EQ(platform::Current().text, before.text);
    EXPECT_EQ(platform::Current().dialogs, before.dialogs);
}

TEST(TempDir, GivesAFreshFolderAndRemovesIt) {
    std::string path;
    {
        TempDir dir;
        TempDir other;
        path = dir.path();
        EXPECT_NE(dir.path(), other.path());
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_TRUE(std::filesystem::is_empty(path));
        // The length 4 is given because the text starts with a zero byte, where a plain literal
        // would end. The CR LF shows that no line-end translation takes place.
        WriteBytes(dir.File("a.bin"), std::string("\0\x83\r\n", 4));
        EXPECT_EQ(ReadBytes(dir.File("a.bin")), std::string("\0\x83\r\n", 4));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace bermwise::test
