// tests/shell/batch_test.cpp - batch mode: the settings file, the run of its entries, and the
// log, in memory and, for the log's bytes, on disk in code page 932.
#include "shell/batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/project.h"
#include "shell/messages.h"
#include "shell/run_settings.h"
#include "shell/startup.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::shell {
namespace {

using bermwise::test::FakePlatform;
using bermwise::test::Outcome;
using bermwise::test::ProjectText;
using bermwise::test::ScriptedCalculation;

// The project most tests start from. Its fill is load 1 of stage 1 with a height of 2, so the
// heights expected below are worked out from 2: a surface 0.5 too high, for example, asks for a
// height of 1.5.
const std::string kSite = ProjectText("[bank]\ngt=18\nh=2.0");

// Keys are case-sensitive: Level and KVFILE are passed over. A level line opens an entry, and the
// kvfile lines after it belong to that entry until the next level line. This is why the kvfile
// before the first level is lost, and why the last of several wins, as second.kvp does over
// first.kvp.
TEST(ReadBatchSettings, KeysValuesAndEntries) {
    FakePlatform os;
    os.text.Put("/w/batch.txt", R"(# settings of a batch
kvfile = /w/before-any-level.kvp
iteration = 10   # calculations per entry
allow = 0.05
Level = 99
level = 12.5
kvfile = C:\work\a.dat
level=13
kvfile = /w/missing.kvp
kvfile = "/w/my site.kvp"
level = 14abc
kvfile = first.kvp
KVFILE = ignored.kvp
kvfile = second.kvp
level
iteration = 3x
allow = -
level = -1.5e1
)");
    RunSettings settings;
    settings.entries.Append({"/stale.kvp", 1.0F});  // the lists start empty

    EXPECT_EQ(ReadBatchSettings("/w/batch.txt", settings), 5);

    // Quotes round a path are removed and the space inside them stays. Entries 4 and 5 have no
    // kvfile line of their own, so their paths are empty rather than taken from the entry before.
    const std::vector<std::string> files = {R"(C:\work\a.dat)", "/w/my site.kvp", "second.kvp", "",
                                            ""};
    // Entries 3 and 4 read as 0 because 14abc and the missing value give no number. A target of 0
    // alone therefore does not tell a bad level from a real one.
    const std::vector<float> targets = {12.5F, 13.0F, 0.0F, 0.0F, -15.0F};
    ASSERT_EQ(settings.entries.Count(), 5);
    ASSERT_EQ(settings.entries.Count(), 5);
    for (int e = 1; e <= 5; ++e) {
        SCOPED_TRACE(e);
        // Entries count from 1 and the vectors from 0, hence the e - 1.
        EXPECT_EQ(settings.entries(e).projectFile, files[static_cast<std::size_t>(e - 1)]);
        EXPECT_EQ(settings.entries(e).target, targets[static_cast<std::size_t>(e - 1)]);
    }
    EXPECT_EQ(settings.seek.maxIterations, 10);    // "3x" rejected
    EXPECT_EQ(settings.seek.allowedError, 0.05F);  // "-" rejected
}

TEST(ReadBatchSettings, NumberConversions) {
    struct Case {
        const char* line;
        std::int16_t iterations;
        float allowed;
    };
    // Start values 7 and 0.5 show a rejected value.
    const Case cases[] = {
        {"iteration = 2.5", 2, 0.5F},  // halves to the even neighbour
        {"iteration = 3.5", 4, 0.5F},     {"iteration = -4", -4, 0.5F},
        {"iteration = 1e1", 10, 0.5F},    {"iteration = 32767", 32767, 0.5F},
        {"iteration = 32768", 7, 0.5F},  // beyond 16 bits: unchanged
        {"iteration = \"12\"", 12, 0.5F}, {"iteration = 1 2", 7, 0.5F},
        {"iteration =", 7, 0.5F},         {"allow = 0.1", 7, 0.1F},
        {"allow = .25", 7, 0.25F},        {"allow = 1e-2", 7, 0.01F},
        {"allow = 1e39", 7, 0.5F},  // beyond the 32-bit float range: unchanged
        {"allow = 0.1m", 7, 0.5F},        {"allow = 9.8kN", 7, 0.5F},
    };
    // Each case has its own platform and settings, so a value accepted in one case cannot hide a
    // rejection in the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        FakePlatform os;
        // The line under test follows the start values, so an accepted value replaces 7 or 0.5 and
        // a rejected one leaves it. The level line after it gives the count of 1, which shows that
        // a rejected value does not stop the reading.
        os.text.Put("/w/batch.txt",
                    std::string("iteration = 7\nallow = 0.5\n") + c.line + "\nlevel = 1\n");
        RunSettings settings;
        EXPECT_EQ(ReadBatchSettings("/w/batch.txt", settings), 1);
        EXPECT_EQ(settings.seek.maxIterations, c.iterations);
        // The comparison is exact: 0.1 in the settings must become the same 32-bit float as the
        // literal 0.1F.
        EXPECT_EQ(settings.seek.allowedError, c.allowed);
    }
}

// Only the exact key level opens an entry. Level, LEVEL and levels do not, and neither do an empty
// text, a comment or the keys that hold for the whole batch.
TEST(ReadBatchSettings, NoEntriesWithoutALevelLine) {
    const char* const texts[] = {"", "# nothing\n", "Level = 10\nkvfile = /w/a.kvp\n",
                                 "iteration = 3\nallow = 0.1\nLEVEL = 1\n levels = 2\n"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        FakePlatform os;
        os.text.Put("/w/batch.txt", text);
        RunSettings settings;
        EXPECT_EQ(ReadBatchSettings("/w/batch.txt", settings), 0);
        EXPECT_EQ(settings.entries.Count(), 0);
    }
    FakePlatform os;
    os.text.Put("/w/batch.txt", "level = 1\n");
    // The file does hold a level line, so the 0 comes from the failed read. The return value does
    // not tell an unreadable file from one without entries.
    os.text.MakeUnreadable("/w/batch.txt");
    RunSettings settings;
    EXPECT_EQ(ReadBatchSettings("/w/batch.txt", settings), 0);
}

// The batch's entries, the projects they leave and the log, with the files in memory.
struct Batch {
    FakePlatform os;
    ScriptedCalculation calculation;
    // The script is one queue for the whole batch: each calculation takes the next outcome,
    // whichever entry asks for it, and an entry refused before calculating takes none. An outcome
    // is an error code, 0 for success, and the surface reached.
    explicit Batch(std::initializer_list<Outcome> script) : calculation(script) {
        os.process.programFolder = "/opt/kolvane/addin";
    }
    // The path is the one the constructor's folder leads to. A test that sets another
    // programFolder has to read its log by its own path.
    std::vector<std::string> Log() { return os.text.Lines("/opt/kolvane/addin/bermwise.log"); }
    // Reads the project back through the real reader, so a check on the height also proves that
    // the file written can be read. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    float Height(const std::string& path) {
        project::ProjectData project;
        EXPECT_TRUE(project::ReadProject(path, project, false));
        return project.Process.Stages(1).Loads(1).Height;
    }
};

// The difference logged is the surface less the target: 0 - 12 = -12.000 and 0 - 13.25 = -13.250.
// Three files are committed in all, a.kvp once for each entry and the log once.
TEST(RunBatch, WithoutAnIterationLineNothingIsCalculated) {
    Batch batch({});
    batch.os.text.Put("/w/a.kvp", kSite);
    batch.os.text.Put("/w/batch.txt",
                      "allow = 0.1\nlevel = 12\nkvfile = /w/a.kvp\n"
                      "level = 13.25\nkvfile = /w/a.kvp\n");
    EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
    EXPECT_TRUE(batch.calculation.runs.empty());
    // A run without a calculation has the surface 0; the message is empty as nothing was
    // calculated.
    EXPECT_EQ(batch.Log(), (std::vector<std::string>{kLogHeader, "    1   -1   -12.000 ",
                                                     "    2   -1   -13.250 "}));
    // Read and written back twice, unchanged in value.
    EXPECT_EQ(batch.os.text.committed.size(), 3U);
    EXPECT_EQ(batch.Height("/w/a.kvp"), 2.0F);
    EXPECT_TRUE(batch.os.dialogs.messages.empty());
}

TEST(RunBatch, EntriesAreIndependentButShareTheirFiles) {
    // Entry 1 converges at its second calculation; entry 2 names the same project and starts
    // from the height entry 1 wrote; entry 3 has no fill after two with one.
    Batch batch({{0, 13.0}, {0, 12.55}, {0, 12.3}, {0, 12.02}});
    batch.calculation.Watch(1, 1);
    batch.os.text.Put("/w/a.kvp", kSite);
    batch.os.text.Put("/w/head.kvp", ProjectText("[head]\nlayer=1\nh=2"));
    batch.os.text.Put("/w/batch.txt",
                      "iteration = 5\nallow = 0.05\nlevel = 12.5\nkvfile = /w/a.kvp\n"
                      "level = 12\nkvfile = \"/w/a.kvp\"\nlevel = 12\nkvfile = /w/head.kvp\n");
    // Taken before the run, to show that an entry refused for having no fill does not even rewrite
    // its file in another form.
    const std::string headBefore = batch.os.text.Text("/w/head.kvp");

    EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);

    ASSERT_EQ(batch.calculation.runs.size(), 4U);
    // The full correction takes the whole difference off the height: 2 - (13.0 - 12.5) = 1.5. The
    // next surface, 12.55, is 0.05 off, which the allowed error of 0.05 still accepts.
    EXPECT_FLOAT_EQ(batch.calculation.runs[1].height, 1.5F);
    EXPECT_FLOAT_EQ(batch.calculation.runs[2].height, 1.5F);  // as entry 1 wrote it
    // Entry 2 goes on from 1.5: 1.5 - (12.3 - 12) = 1.2. The surface of 12.02 then lies within the
    // allowed error, so 1.2 is written without a further correction.
    EXPECT_FLOAT_EQ(batch.calculation.runs[3].height, 1.2F);
    EXPECT_FLOAT_EQ(batch.Height("/w/a.kvp"), 1.2F);
    EXPECT_EQ(batch.os.text.Text("/w/head.kvp"), headBefore);
    EXPECT_EQ(batch.Log(), (std::vector<std::string>{
                               kLogHeader,
                               "    1    0     0.050 正常終了しました。",
                               "    2    0     0.020 正常終了しました。",
                               "    3   -1     0.000 施工工程ﾃﾞｰﾀに盛土がありません。",
                           }));
}

TEST(RunBatch, ALogThatCannotBeWrittenLeavesTheProjectsWritten) {
    Batch batch({{0, 12.5}});
    batch.os.text.Put("/w/a.kvp", kSite);
    batch.os.text.Put("/w/batch.txt", "iteration = 1\nlevel = 12\nkvfile = /w/a.kvp\n");
    // Only the log's path fails, so the write of the project goes through as usual.
    batch.os.text.Fail(bermwise::test::WriteFault::RenameRefused,
                       "/opt/kolvane/addin/bermwise.log");
    // The lost log has an outcome of its own, which lets the caller tell this run from BatchDone
    // although the calculation and the project are the same.
    EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchLogLost);
    EXPECT_FALSE(batch.os.text.Has("/opt/kolvane/addin/bermwise.log"));
    // 2 - (12.5 - 12) = 1.5. With one calculation allowed, the correction that follows it is still
    // written to the project, though no calculation has tried that height.
    EXPECT_FLOAT_EQ(batch.Height("/w/a.kvp"), 1.5F);
}

TEST(RunBatch, ALostLogIsShownAndTheOldOneNeverPassesForThisRuns) {
    // The host's user sees no console: a box says so, and says that a log still there is the
    // previous run's (it is left, as a file that may not be written is).
    const std::string log = "/opt/kolvane/addin/bermwise.log";
    const std::string old = "#  No  収束   誤差   エラーメッセージ\n    1    0     0.010 前回\n";
    // The run is the same both times. Only a log that exists beforehand may change the text of the
    // box.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        Batch batch({{0, 12.0}});
        batch.os.text.Put("/w/a.kvp", kSite);
        batch.os.text.Put("/w/batch.txt", "iteration = 1\nlevel = 12\nkvfile = /w/a.kvp\n");
        if (earlier) batch.os.text.Put(log, old);
        batch.os.text.Fail(bermwise::test::WriteFault::CannotCreate, log);
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome,
                  LoadOutcome::BatchLogLost);
        // With no earlier log the text must be empty, so no partly written log is left behind
        // either.
        EXPECT_EQ(batch.os.text.Text(log), earlier ? old : "");
        ASSERT_EQ(batch.os.dialogs.messages.size(), 1u);
        std::string expected = "ﾌｧｲﾙに書き込めません。\n" + log;
        // This sentence belongs only where a log is still in the folder; without one it would
        // point the user to a file that does not exist.
        if (earlier) expected += "\n残っているログは前回の計算のものです。";
        EXPECT_EQ(batch.os.dialogs.messages[0].text, expected);
        EXPECT_EQ(batch.os.dialogs.messages[0].title, "BermWise");
    }
}

// Entry 1 reaches 12.02, within 0.05 of its target, yet it is logged with -1 and 0.000 instead of
// 0.020: a result that could not be saved does not count as converged. Entry 2 still runs, and the
// outcome is BatchDone because the log itself was written.
TEST(RunBatch, AProjectThatCannotBeWrittenIsLoggedAsFailed) {
    Batch batch({{0, 12.02}, {0, 12.0}});
    batch.os.text.Put("/w/a.kvp", kSite);
    batch.os.text.Put("/w/b.kvp", kSite);
    batch.os.text.Put("/w/batch.txt",
                      "iteration = 3\nallow = 0.05\nlevel = 12\nkvfile = /w/a.kvp\n"
                      "level = 12\nkvfile = /w/b.kvp\n");
    batch.os.text.Fail(bermwise::test::WriteFault::DiskFull, "/w/a.kvp", 4);
    const std::string before = batch.os.text.Text("/w/a.kvp");
    EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
    EXPECT_EQ(batch.Log(),
              (std::vector<std::string>{kLogHeader, "    1   -1     0.000 ﾌｧｲﾙに書き込めません。",
                                        "    2    0     0.000 正常終了しました。"}));
    // The failed write must leave the earlier project whole, not cut off where the disk filled up.
    EXPECT_EQ(batch.os.text.Text("/w/a.kvp"), before);
}

// A separator is added only where the folder does not already end in one, so both spellings of a
// folder lead to the same path. An empty folder gives /bermwise.log.
TEST(RunBatch, LogReplacesAnOlderOneInTheProgramFolder) {
    // The log's path is joined with the system's own separator: "\\" on the host's system.
    const struct {
        const char* folder;
        char separator;
        const char* log;
    } cases[] = {
        {"/opt/kolvane/addin", '/', "/opt/kolvane/addin/bermwise.log"},
        {"/opt/kolvane/addin/", '/', "/opt/kolvane/addin/bermwise.log"},
        {"", '/', "/bermwise.log"},
        {"C:\\Kolvane\\Addin", '\\', "C:\\Kolvane\\Addin\\bermwise.log"},
        {"C:\\Kolvane\\Addin\\", '\\', "C:\\Kolvane\\Addin\\bermwise.log"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        Batch batch({});
        // Set after the constructor, which had put in the usual folder, and before Form_Load,
        // which works out the log's path from it.
        batch.os.process.programFolder = c.folder;
        batch.os.process.folderSeparator = c.separator;
        // Two old lines and two different new ones: a log that was appended to would have four.
        batch.os.text.Put(c.log, "an old log\nof two lines\n");
        // An entry with no kvfile line has an empty path. It is logged as a file not found, which
        // gives the log a line to check without any project or calculation.
        batch.os.text.Put("/w/batch.txt", "level = 1\n");
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
        EXPECT_EQ(
            batch.os.text.Lines(c.log),
            (std::vector<std::string>{kLogHeader, "    1   -1     0.000 ﾌｧｲﾙが見つかりません。"}));
    }
}

TEST(RunBatch, LogOnDiskInTheHostsCodePage) {
    bermwise::test::TempDir dir;
    bermwise::test::NativeTextFiles text;
    bermwise::test::NativeFileSystem files;
    bermwise::test::NativeFileLocks locks;
    bermwise::test::FakeProcess process;
    bermwise::test::FakeClock clock;
    bermwise::test::FakeDialogs dialogs;
    // The log goes to the program folder, so this must point at the scratch folder before the
    // batch runs.
    process.programFolder = dir.path();
    platform::Services services;
    services.text = &text;
    services.files = &files;
    services.locks = &locks;
    services.process = &process;
    services.clock = &clock;
    services.dialogs = &dialogs;
    // Declared after the services it points to, so it is destroyed before them and the installed
    // pointers do not outlive their objects.
    const platform::ScopedServices installed(services);

    // Splits the content at each line feed. Text after the last one is dropped, so the content
    // passed in has to end with a line feed.
    auto put = [&](const std::string& name, const std::string& content) {
        std::vector<std::string> lines;
        std::string::size_type start = 0;
        for (auto end = content.find('\n'); end != std::string::npos;
             start = end + 1, end = content.find('\n', start)) {
            lines.push_back(content.substr(start, end - start));
        }
        ASSERT_TRUE(text.ReplaceLines(dir.File(name), lines));
    };
    put("a.kvp", kSite);
    put("head.kvp", ProjectText("[head]\nlayer=1\nh=2"));
    // The extra line pushes the project's own first line into second place. The reader judges the
    // format by the first line and refuses the file.
    put("broken.kvp", "KVP1\n" + kSite);
    // The content is as good as that of a.kvp. Entry 6 fails because the script answers its
    // calculation with 2001.
    put("mv.kvp", kSite);
    put("d.kvp", kSite);
    // The level lines number the entries: 1 a.kvp, 2 missing.kvp, 3 a.kvp again in quotes, 4
    // head.kvp, 5 broken.kvp, 6 mv.kvp, 7 d.kvp. Level = 99 takes no number. If it did, the later
    // entries would move up by one and the stored log would no longer match.
    put("batch.txt",
        "# a batch with an entry of every outcome\n"
        "iteration = 3\n"
        "allow = 0.05\n"
        "level = 12.5\n"
        "kvfile = " +
            dir.File("a.kvp") +
            "\n"
            "level = 13\n"
            "kvfile = " +
            dir.File("missing.kvp") +
            "\n"
            "Level = 99\n"
            "level = 12\n"
            "kvfile = \"" +
            dir.File("a.kvp") +
            "\"\n"
            "level = 10\n"
            "kvfile = " +
            dir.File("head.kvp") +
            "\n"
            "level = 11\n"
            "kvfile = " +
            dir.File("broken.kvp") +
            "\n"
            "level = 11\n"
            "kvfile = " +
            dir.File("mv.kvp") +
            "\n"
            "level = 1e1\n"
            "kvfile = " +
            dir.File("d.kvp") + "\n");
    // The projects of entries 4, 5 and 6, each refused or failed for a different reason. None of
    // them may be rewritten.
    const std::string untouched[] = {"head.kvp", "broken.kvp", "mv.kvp"};
    std::vector<std::string> before;
    for (const auto& name : untouched) before.push_back(bermwise::test::ReadBytes(dir.File(name)));

    // Entry 1 converges at the second calculation, entry 3 (the same project) does not within
    // three, entry 6 fails in its first, entry 7 converges below the target.
    ScriptedCalculation calculation{{0, 13.0}, {0, 12.55}, {0, 12.3}, {0, 12.2},
                                    {0, 12.1}, {2001, 0},  {0, 9.96}};
    // The seven outcomes go to entries 1, 3, 6 and 7 as 2, 3, 1 and 1; entries 2, 4 and 5 never
    // calculate. Entry 7 ends at 9.96 - 10 = -0.04, which converges because the size of the
    // difference is compared with 0.05, not its sign.
    EXPECT_EQ(Form_Load("-c " + dir.File("batch.txt"), calculation).outcome,
              LoadOutcome::BatchDone);

    // Compared byte for byte with a stored log, so the column layout, the line ends and the
    // encoding are all fixed here. A deliberate change to any of them needs the stored file
    // changed as well.
    EXPECT_EQ(bermwise::test::ReadBytes(dir.File("bermwise.log")),
              bermwise::test::ReadBytes(std::string(BERMWISE_TEST_DATA) +
                                        "/shell/batch_every_outcome.log"));
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(bermwise::test::ReadBytes(dir.File(untouched[i])), before[i]) << untouched[i];
    }
    // Writing back must not create a project that was not there to be read.
    EXPECT_FALSE(files.FileExists(dir.File("missing.kvp")));
    project::ProjectData a;
    ASSERT_TRUE(project::ReadProject(dir.File("a.kvp"), a, false));
    EXPECT_FLOAT_EQ(a.Process.Stages(1).Loads(1).Height, 0.9F);  // 1.5, 1.2, 1.0, then 0.9
    // The reader's own message for the file without its tag, answered before the batch went on.
    ASSERT_EQ(dialogs.messages.size(), 1U);
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message and leaves the quoted line after it open.
    EXPECT_EQ(dialogs.messages[0].text.rfind("ﾌｧｲﾙの形式が不正です。\n先頭 = ", 0), 0u);
}

TEST(ReadBatchSettings, MethodAndHistory) {
    struct Case {
        const char* lines;
        SeekMethod method;
        bool history;
    };
    // Without the keys: the full correction and no history, as settings made for the host run.
    const Case cases[] = {
        {"", SeekMethod::Fixed, false},
        {"method = secant", SeekMethod::Secant, false},
        {"method = \"secant\"", SeekMethod::Secant, false},
        {"method = secant\nmethod = fixed", SeekMethod::Fixed, false},
        // Values are compared exactly; another one leaves the method as it was.
        {"method = Secant", SeekMethod::Fixed, false},
        {"method = secant\nmethod = bisection", SeekMethod::Secant, false},
        {"method = secant\nmethod =", SeekMethod::Secant, false},
        {"Method = secant", SeekMethod::Fixed, false},
        {"history = 1", SeekMethod::Fixed, true},
        {"history = 1.0", SeekMethod::Fixed, true},
        {"history = 1\nhistory = 0", SeekMethod::Fixed, false},
        {"history = 1\nhistory = yes", SeekMethod::Fixed, true},
        {"history = 2", SeekMethod::Fixed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        FakePlatform os;
        // For the case without keys this begins with a blank line, which the reader passes over:
        // the count is still 1.
        os.text.Put("/w/batch.txt", std::string(c.lines) + "\nlevel = 12\nkvfile = /w/a.kvp\n");
        RunSettings settings;
        EXPECT_EQ(ReadBatchSettings("/w/batch.txt", settings), 1);
        EXPECT_EQ(settings.seek.method, c.method);
        EXPECT_EQ(settings.writeHistory, c.history);
    }
}

// In the folder that Batch sets as the program folder, so the two have to change together.
constexpr char kHistoryPath[] = "/opt/kolvane/addin/bermwise.history.csv";

TEST(RunBatch, HistoryOfEveryCalculationBesideTheLog) {
    // Entry 1 converges at its third calculation by the secant, entry 2 has no project, entry
    // 3 (a name with a comma) at its first.
    Batch batch({{0, 11.0}, {0, 11.5}, {0, 12.02}, {0, 12.5}});
    batch.os.text.Put("/w/a.kvp", kSite);
    batch.os.text.Put("/w/a,b.kvp", kSite);
    batch.os.text.Put("/w/batch.txt",
                      "method = secant\nhistory = 1\niteration = 5\nallow = 0.05\n"
                      "level = 12\nkvfile = /w/a.kvp\nlevel = 12\nkvfile = /w/none.kvp\n"
                      "level = 12.5\nkvfile = /w/a,b.kvp\n");

    // Entry 1 by the secant: height 2 gives 11.0, 1 too low, and the first step is the full
    // correction to 3. That gives 11.5, a rise of 0.5 for 1 of height, so the remaining 0.5 needs
    // 1 more: height 4. Its surface, 12.02, is within 0.05.
    EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);

    // UTF-8 bytes with CR LF, and the same lines as a reader sees them.
    const std::vector<std::string> history = {
        "entry,project,calculation,height,surface,difference",
        "1,/w/a.kvp,1,2.000000,11.000000,-1.000000",
        "1,/w/a.kvp,2,3.000000,11.500000,-0.500000",
        "1,/w/a.kvp,3,4.000000,12.020000,0.020000",
        "3,\"/w/a,b.kvp\",1,2.000000,12.500000,0.000000",
    };
    // Entry 2 never calculated and has no line, so the numbers go from 1 to 3 as in the log. The
    // path with a comma is put in quotes, or it would split into two fields.
    EXPECT_EQ(batch.os.text.Lines(kHistoryPath), history);
    std::string bytes;
    for (const std::string& line : history) bytes += line + "\r\n";
    EXPECT_EQ(batch.os.text.Utf8(kHistoryPath), bytes);
    // The log keeps its layout and its code page.
    EXPECT_EQ(batch.os.text.Utf8("/opt/kolvane/addin/bermwise.log"), "");
    EXPECT_EQ(batch.Log(), (std::vector<std::string>{
                               kLogHeader,
                               "    1    0     0.020 正常終了しました。",
                               "    2   -1     0.000 ﾌｧｲﾙが見つかりません。",
                               "    3    0     0.000 正常終了しました。",
                           }));
    // The height of the converged calculation is written as it stands, without a last correction
    // for the remaining 0.02.
    EXPECT_FLOAT_EQ(batch.Height("/w/a.kvp"), 4.0F);
}

// The value on is not a number, so it leaves the history off just as a missing key or 0 does.
TEST(RunBatch, HistoryOnlyWhenAsked) {
    const char* const settings[] = {"", "history = 0\n", "history = on\n"};
    for (const char* lines : settings) {
        SCOPED_TRACE(lines);
        Batch batch({{0, 12.01}});
        batch.os.text.Put("/w/a.kvp", kSite);
        batch.os.text.Put(kHistoryPath, "an old history\n");
        batch.os.text.Put("/w/batch.txt", std::string(lines) +
                                              "iteration = 5\nallow = 0.05\n"
                                              "level = 12\nkvfile = /w/a.kvp\n");
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
        // A run without a history does not touch the file of an earlier one, so a history in the
        // folder need not belong to the log beside it.
        EXPECT_EQ(batch.os.text.Lines(kHistoryPath), std::vector<std::string>{"an old history"});
    }
}

TEST(RunBatch, AHistoryThatCannotBeWrittenLeavesTheLogAndTheOldHistory) {
    const bermwise::test::WriteFault faults[] = {bermwise::test::WriteFault::CannotCreate,
                                                 bermwise::test::WriteFault::RenameRefused,
                                                 bermwise::test::WriteFault::DiskFull};
    for (const auto fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        Batch batch({{0, 12.01}});
        batch.os.text.Put("/w/a.kvp", kSite);
        batch.os.text.Put(kHistoryPath, "an old history\n");
        batch.os.text.Put("/w/batch.txt",
                          "history = 1\niteration = 5\nallow = 0.05\nlevel = 12\n"
                          "kvfile = /w/a.kvp\n");
        batch.os.text.Fail(fault, kHistoryPath, 1);
        // Each kind of write failure leads to the same outcome, which differs from BatchLogLost
        // because the log was written.
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome,
                  LoadOutcome::BatchHistoryLost);
        EXPECT_EQ(batch.os.text.Lines(kHistoryPath), std::vector<std::string>{"an old history"});
        // The header and the line of the one entry: a lost history takes nothing from the log.
        EXPECT_EQ(batch.Log().size(), 2U);
    }
}

TEST(RunBatch, NoReachableHeightIsLoggedWithItsOwnMessage) {
    // The surface moves 0.4 um for a metre of fill: the secant gives up at the second
    // calculation and writes back the height that came closer. The full correction goes on.
    const Outcome stuck[] = {{0, 11.0}, {0, 11.0000004}, {0, 11.0000008}};
    {
        // There are outcomes for two calculations though five are allowed, so the secant has to
        // give up after the second by its own judgement and not at the limit.
        Batch batch({stuck[0], stuck[1]});
        batch.calculation.Watch(1, 1);
        batch.os.text.Put("/w/a.kvp", kSite);
        batch.os.text.Put("/w/batch.txt",
                          "method = secant\niteration = 5\nallow = 0.05\nlevel = 12\n"
                          "kvfile = /w/a.kvp\n");
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
        EXPECT_EQ(batch.Log(), (std::vector<std::string>{
                                   kLogHeader, "    1   -1    -1.000 目標標高に到達できません。"}));
        // The second height tried: 2 + (12 - 11.0) = 3. Its surface is nearer the target by only
        // 0.0000004, which is enough to prefer it to 2.
        EXPECT_FLOAT_EQ(batch.Height("/w/a.kvp"), 3.0F);
    }
    {
        // With the full correction all three calculations are used. The entry is logged as -1
        // because the target was not reached, while its message is that of the last calculation,
        // which ended normally.
        Batch batch({stuck[0], stuck[1], stuck[2]});
        batch.os.text.Put("/w/a.kvp", kSite);
        batch.os.text.Put("/w/batch.txt",
                          "iteration = 3\nallow = 0.05\nlevel = 12\nkvfile = /w/a.kvp\n");
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
        EXPECT_EQ(batch.Log(), (std::vector<std::string>{
                                   kLogHeader, "    1   -1    -1.000 正常終了しました。"}));
    }
}

TEST(RunBatch, HistoryOnDiskInUtf8) {
    bermwise::test::TempDir dir;
    bermwise::test::RealPlatform real;
    bermwise::test::FakeProcess process;  // the log and the history go to the test's folder
    process.programFolder = dir.path();
    // A copy of the real services in which only the process is replaced, so the files go to the
    // disk through the system's own code.
    platform::Services services = real.services();
    services.process = &process;
    const platform::ScopedServices installed(services);
    platform::TextFiles& text = platform::Text();

    // A project name the host's code page writes in two bytes a character, UTF-8 in three.
    const std::string project = dir.File("盛土.kvp");
    // Through the platform, which names files in UTF-8 on every system.
    std::vector<std::string> site;
    // Splits the text into lines and keeps a last line that has no line feed, by taking the end of
    // the text as its end.
    for (std::size_t start = 0, end; start < kSite.size(); start = end + 1) {
        end = kSite.find('\n', start);
        if (end == std::string::npos) end = kSite.size();
        site.push_back(kSite.substr(start, end - start));
    }
    ASSERT_TRUE(text.ReplaceLines(project, site));
    const std::vector<std::string> settings = {"history = 1", "iteration = 1", "level = 12",
                                               "kvfile = " + project};
    ASSERT_TRUE(text.ReplaceLines(dir.File("batch.txt"), settings));
    ScriptedCalculation calculation{{0, 12.25}};
    EXPECT_EQ(Form_Load("-c " + dir.File("batch.txt"), calculation).outcome,
              LoadOutcome::BatchDone);
    // The height is the one the calculation used, 2, not the one corrected after it. The
    // difference is 12.25 - 12 = 0.25.
    EXPECT_EQ(bermwise::test::ReadBytes(dir.File("bermwise.history.csv")),
              "entry,project,calculation,height,surface,difference\r\n"
              "1," +
                  project + ",1,2.000000,12.250000,0.250000\r\n");
}

// The place of an input fault is for a person at the window or the console: the log keeps the
// message alone, in the layout the host's scripts read, and nothing is shown.
TEST(RunBatch, AnInputFaultIsLoggedWithItsMessageAlone) {
    FakePlatform os;
    os.process.programFolder = "/opt/kolvane/addin";
    std::string text = kSite;
    // Relies on the project text containing cv=100. If that text changes, find returns npos and
    // replace throws, so the test cannot pass without its fault in place.
    text.replace(text.find("cv=100"), 6, "cv=0");
    os.text.Put("/w/a.kvp", text);
    os.text.Put("/w/batch.txt", "iteration = 3\nallow = 0.05\nlevel = 12\nkvfile = /w/a.kvp\n");
    const std::string before = os.text.Text("/w/a.kvp");
    // The real engine, since the check of the cv value is what is tested. A scripted calculation
    // would answer without looking at it.
    EngineCalculation calculation;
    EXPECT_EQ(Form_Load("-c /w/batch.txt", calculation).outcome, LoadOutcome::BatchDone);
    EXPECT_EQ(os.text.Lines("/opt/kolvane/addin/bermwise.log"),
              (std::vector<std::string>{kLogHeader, "    1   -1     0.000 Cvの値が不正です。"}));
    EXPECT_EQ(os.text.Text("/w/a.kvp"), before);
    EXPECT_TRUE(os.dialogs.messages.empty());
}

TEST(RunBatch, ALevelThatIsNoNumberFailsItsEntryAndLeavesItsProjectAlone) {
    // The entries after it keep their numbers, and the log differs from a good run only in the
    // bad entry's line.
    for (const char* level : {"3.0m", "3,0", "３．０", ""}) {
        SCOPED_TRACE(level);
        // One outcome for two entries: the refused entry must leave it for entry 2.
        Batch batch({{0, 12.0}});
        batch.os.text.Put("/w/a.kvp", kSite);
        batch.os.text.Put("/w/b.kvp", kSite);
        batch.os.text.Put("/w/batch.txt", std::string("iteration = 3\nallow = 0.05\nlevel = ") +
                                              level +
                                              "\nkvfile = /w/a.kvp\n"
                                              "level = 12\nkvfile = /w/b.kvp\n");
        const std::string before = batch.os.text.Text("/w/a.kvp");
        EXPECT_EQ(Form_Load("-c /w/batch.txt", batch.calculation).outcome, LoadOutcome::BatchDone);
        EXPECT_EQ(batch.Log(), (std::vector<std::string>{
                                   kLogHeader, "    1   -1     0.000 目標標高の値が不正です。",
                                   "    2    0     0.000 正常終了しました。"}));
        // A level that cannot be read leaves a target of 0, and seeking 0 would change the fill's
        // height. The entry therefore has to be refused before anything is calculated or written.
        EXPECT_EQ(batch.os.text.Text("/w/a.kvp"), before);
        EXPECT_EQ(batch.calculation.runs.size(), 1u);  // entry 2 only
    }
}

TEST(RunBatch, SettingsSavedAsUtf8AreReadAsUtf8WithOrWithoutAMark) {
    // An editor's UTF-8, with its byte-order mark before the first key, and a Japanese path.
    bermwise::test::TempDir dir;
    bermwise::test::RealPlatform real;
    bermwise::test::FakeProcess process;
    process.programFolder = dir.path();
    platform::Services services = real.services();
    services.process = &process;
    const platform::ScopedServices installed(services);
    // In code page 932 the second byte of ソ is also the code of the backslash, and the name holds
    // a space. A path handled byte by byte or cut at the space would miss this file.
    const std::string project = dir.File("現場 ソ.kvp");
    std::vector<std::string> site;
    for (std::size_t start = 0, end; start < kSite.size(); start = end + 1) {
        end = kSite.find('\n', start);
        if (end == std::string::npos) end = kSite.size();
        site.push_back(kSite.substr(start, end - start));
    }
    ASSERT_TRUE(platform::Text().ReplaceLines(project, site));
    for (const char* mark : {"", "\xEF\xBB\xBF"}) {
        SCOPED_TRACE(*mark != 0 ? "with a mark" : "without");
        // Written as raw bytes because ReplaceLines would put the text into the host's code page,
        // and the settings have to reach the reader in UTF-8.
        bermwise::test::WriteBytes(
            dir.File("batch.txt"),
            std::string(mark) + "iteration = 1\r\nlevel = 12\r\nkvfile = " + project + "\r\n");
        // A new script for each pass. The surface equals the target, so the first pass leaves the
        // height alone and the second starts from the same project.
        ScriptedCalculation calculation{{0, 12.0}};
        EXPECT_EQ(Form_Load("-c " + dir.File("batch.txt"), calculation).outcome,
                  LoadOutcome::BatchDone);
        // The iteration key comes first in the file, right behind the mark. If the mark stayed
        // attached to it, the key would not be recognised and nothing would be calculated.
        EXPECT_EQ(calculation.runs.size(), 1u);
        std::vector<std::string> log = *platform::Text().ReadLines(dir.File("bermwise.log"));
        EXPECT_EQ(
            log, (std::vector<std::string>{kLogHeader, "    1    0     0.000 正常終了しました。"}));
    }
}

}  // namespace
}  // namespace bermwise::shell
