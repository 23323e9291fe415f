// tests/shell/run_entry_test.cpp - the run of one entry from file to file: what is calculated,
// what is written back, and that no failure touches the project file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "project/project.h"
#include "shell/entry_run.h"
#include "shell/messages.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"
#include "text/flag.h"

namespace bermwise::shell {
namespace {

using bermwise::test::FakePlatform;
using bermwise::test::Outcome;
using bermwise::test::ProjectText;
using bermwise::test::ScriptedCalculation;
using bermwise::test::WriteFault;

constexpr char kPath[] = "/w/site.old.kvp";  // several dots: the result file is /w/site.csv
const std::string kSite = ProjectText("[bank]\ngt=18\nh=2.0");

struct EntryRun {
    FakePlatform os;
    ScriptedCalculation calculation;
    const EntrySetting entry{kPath, 12.0F};
    SeekSettings seek;
    project::ProjectData project;

    EntryRun(std::initializer_list<Outcome> script, std::int16_t maxIterations)
        : calculation(script) {
        calculation.Watch(1, 1);
        seek.allowedError = 0.05F;
        seek.maxIterations = maxIterations;
    }
    EntryOutcome Run(const EntryProgress& progress = {}) {
        return RunEntry(entry, seek, calculation, project, progress);
    }
    // The fill height as the written file holds it.
    float WrittenHeight() {
        project::ProjectData written;
        EXPECT_TRUE(project::ReadProject(kPath, written, false));
        return written.Process.Stages(1).Loads(1).Height;
    }
};

TEST(RunEntry, CalculatesCorrectsAndWritesBack) {
    struct Case {
        const char* name;
        std::initializer_list<Outcome> script;
        std::int16_t maxIterations;
        EntryStatus status;
        std::int32_t calculations;
        text::Flag flag;
        std::initializer_list<float> heightsCalculated;
        float heightWritten;
    };
    const Case cases[] = {
        {"converges at the first", {{0, 12.03}}, 10, EntryStatus::Converged, 1, 0, {2.0F}, 2.0F},
        {"converges at the third",
         {{0, 12.5}, {0, 12.2}, {0, 12.01}},
         10,
         EntryStatus::Converged,
         3,
         0,
         {2.0F, 1.5F, 1.3F},
         1.3F},
        // One calculation without convergence: the corrected height, never calculated, is kept.
        {"limit 1", {{0, 12.5}}, 1, EntryStatus::NotConverged, 1, -1, {2.0F}, 1.5F},
        {"limit 2",
         {{0, 12.5}, {0, 12.2}},
         2,
         EntryStatus::NotConverged,
         2,
         -1,
         {2.0F, 1.5F},
         1.3F},
        // No calculation at all: written back as it was read.
        {"limit 0", {}, 0, EntryStatus::NotConverged, 0, -1, {}, 2.0F},
        {"negative limit", {}, -3, EntryStatus::NotConverged, 0, -1, {}, 2.0F},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run(c.script, c.maxIterations);
        run.os.text.Put(kPath, kSite);
        int progressCalls = 0;
        int starts = 0;
        EntryProgress progress;
        progress.started = [&] {
            ++starts;
            EXPECT_EQ(progressCalls, 0) << "started before the first calculation";
            EXPECT_TRUE(run.calculation.runs.empty());
        };
        progress.calculated = [&](int k) {
            ++progressCalls;
            EXPECT_EQ(k, progressCalls);
        };
        const EntryOutcome outcome = run.Run(progress);
        EXPECT_EQ(starts, 1);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.Converged(), c.status == EntryStatus::Converged);
        EXPECT_EQ(outcome.failure, EntryFailure::None);
        EXPECT_EQ(outcome.errorCode, 0);
        EXPECT_TRUE(outcome.written);
        // The surface of the last calculation, on the outcome alone; 0 without a calculation.
        const double surface =
            c.script.size() == 0 ? 0.0 : std::data(c.script)[c.script.size() - 1].surface;
        EXPECT_EQ(outcome.surface, surface);
        EXPECT_EQ(outcome.difference, surface - 12.0);
        EXPECT_EQ(outcome.message, "");
        EXPECT_EQ(outcome.calculations, c.calculations);
        EXPECT_EQ(outcome.flag, c.flag);
        EXPECT_EQ(outcome.fill, (FillLoadRef{1, 1}));
        // Progress after every calculation that neither converged nor failed.
        EXPECT_EQ(progressCalls,
                  c.status == EntryStatus::Converged ? c.calculations - 1 : c.calculations);
        ASSERT_EQ(run.calculation.runs.size(), c.heightsCalculated.size());
        std::size_t i = 0;
        for (float height : c.heightsCalculated) {
            EXPECT_FLOAT_EQ(run.calculation.runs[i].height, height) << "calculation " << i + 1;
            EXPECT_EQ(run.calculation.runs[i].csvPath, "/w/site.csv");
            ++i;
        }
        EXPECT_EQ(run.os.text.committed, std::vector<std::string>{kPath});
        EXPECT_FLOAT_EQ(run.WrittenHeight(), c.heightWritten);
        EXPECT_FLOAT_EQ(run.project.Process.Stages(1).Loads(1).Height, c.heightWritten);
    }
}

// A seek's calculations replace one result file: none waits for the disk, and the file the last
// one left is flushed once, before the project is written back; a flush that fails is a result
// file not written whole, and the project stays as it was.
TEST(RunEntry, OnlyTheResultFileThatStaysIsFlushedToDisk) {
    EntryRun run({{0, 12.5}, {0, 12.2}, {0, 12.01}}, 10);
    run.os.text.Put(kPath, kSite);
    run.os.text.Put("/w/site.csv", "KVCSV10#\n");
    const EntryOutcome outcome = run.Run();
    EXPECT_EQ(outcome.status, EntryStatus::Converged);
    ASSERT_EQ(run.calculation.runs.size(), 3u);
    for (const test::Seen& seen : run.calculation.runs) EXPECT_TRUE(seen.unsynced);
    EXPECT_EQ(run.os.files.synced, std::vector<std::string>{"/w/site.csv"});
    EXPECT_TRUE(outcome.written);

    EntryRun failing({{0, 12.01}}, 10);
    failing.os.text.Put(kPath, kSite);
    failing.os.text.Put("/w/site.csv", "KVCSV10#\n");
    failing.os.files.MakeUnsyncable("/w/site.csv");
    const std::string before = failing.os.text.Text(kPath);
    const EntryOutcome failed = failing.Run();
    EXPECT_EQ(failed.status, EntryStatus::Failed);
    EXPECT_EQ(failed.errorCode, engine::Code(engine::ErrorCode::ResultFile));
    EXPECT_EQ(failed.message, engine::kResultFileCutMessage);
    EXPECT_FALSE(failed.written);
    EXPECT_EQ(failing.os.text.Text(kPath), before);
}

TEST(RunEntry, NoFailureTouchesTheProjectFile) {
    struct Case {
        const char* name;
        std::string fileText;  // "" for no file at all
        std::initializer_list<Outcome> script;
        std::string message;
        std::int16_t engineError;
        std::size_t calculations;
        std::size_t readerMessages;
    };
    const Case cases[] = {
        {"missing", "", {}, kProjectNotFound, kShellFailure, 0, 0},
        // The reader shows its own message first.
        {"no tag", "kvp12#\n[property]\n", {}, kProjectInvalid, kShellFailure, 0, 1},
        {"only a water head",
         ProjectText("[head]\nlayer=1\nh=3"),
         {},
         kNoFillLoad,
         kShellFailure,
         0,
         0},
        {"no stage loads", ProjectText(""), {}, kNoFillLoad, kShellFailure, 0, 0},
        // Earlier corrections are dropped with the failed run.
        {"error in the third calculation",
         kSite,
         {{0, 12.5}, {0, 12.2}, {2001, 11.0}},
         engine::ErrorMessage(2001),
         2001,
         3,
         0},
        {"error in the first calculation",
         kSite,
         {{7005, 0}},
         engine::ErrorMessage(7005),
         7005,
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run(c.script, 10);
        if (!c.fileText.empty()) run.os.text.Put(kPath, c.fileText);
        const std::string before = run.os.text.Text(kPath);

        const EntryOutcome outcome = run.Run();

        EXPECT_EQ(outcome.status, EntryStatus::Failed);
        EXPECT_EQ(outcome.failure,
                  c.calculations > 0 ? EntryFailure::Calculation : EntryFailure::Preparation);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.flag, text::kTrue);
        EXPECT_EQ(outcome.errorCode, c.engineError);
        EXPECT_EQ(outcome.difference, 0.0);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(run.calculation.EngineError(), c.engineError);
        EXPECT_EQ(run.calculation.runs.size(), c.calculations);
        EXPECT_EQ(run.os.dialogs.messages.size(), c.readerMessages);
        EXPECT_TRUE(run.os.text.committed.empty());
        EXPECT_EQ(run.os.text.Text(kPath), before);
        EXPECT_EQ(run.os.text.Has(kPath), !c.fileText.empty());
    }
}

TEST(RunEntry, ACrestBelowTheBottomOfTheProfileIsNeverWrittenBack) {
    struct Case {
        const char* name;
        std::string fileText;
        std::initializer_list<Outcome> script;
        bool refused;
    };
    // The clay of the project file reaches down to 0.0.
    const Case cases[] = {
        {"surface reached below the bottom", kSite, {{0, -0.5}}, true},
        {"surface reached just above the bottom", kSite, {{0, 0.5}}, false},
        {"an elevation load below the bottom",
         ProjectText("[bank]\ngt=18\nh=-2.0"),
         {{0, 12.03}},
         true},
        {"an elevation load above the bottom",
         ProjectText("[bank]\ngt=18\nh=+2.0"),
         {{0, 12.03}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run(c.script, 1);
        run.os.text.Put(kPath, c.fileText);
        const std::string before = run.os.text.Text(kPath);

        const EntryOutcome outcome = run.Run();

        EXPECT_EQ(run.calculation.runs.size(), 1U);
        EXPECT_EQ(outcome.written, !c.refused);
        if (c.refused) {
            EXPECT_EQ(outcome.status, EntryStatus::Failed);
            EXPECT_EQ(outcome.message, kCrestBelowProfile);
            EXPECT_EQ(outcome.flag, text::kTrue);
            EXPECT_EQ(run.os.text.Text(kPath), before);
        } else {
            EXPECT_NE(outcome.status, EntryStatus::Failed);
        }
    }
}

TEST(RunEntry, AProjectThatCannotBeWrittenStaysWhole) {
    const WriteFault faults[] = {WriteFault::CannotCreate, WriteFault::RenameRefused,
                                 WriteFault::DiskFull};
    for (WriteFault fault : faults) {
        SCOPED_TRACE(static_cast<int>(fault));
        EntryRun run({{0, 12.5}, {0, 12.02}}, 10);
        run.os.text.Put(kPath, kSite);
        run.os.text.Fail(fault, kPath, 3);
        const std::string before = run.os.text.Text(kPath);
        const EntryOutcome outcome = run.Run();
        EXPECT_EQ(run.os.text.Text(kPath), before);
        // Reported, not passed off as a converged run.
        EXPECT_EQ(outcome.status, EntryStatus::Failed);
        EXPECT_EQ(outcome.failure, EntryFailure::WriteBack);
        EXPECT_EQ(outcome.message, kProjectNotWritten);
        EXPECT_EQ(outcome.flag, text::kTrue);
        EXPECT_EQ(outcome.errorCode, kShellFailure);
        EXPECT_EQ(outcome.calculations, 2);
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(run.calculation.EngineError(), kShellFailure);
    }
}

TEST(RunEntry, EachRunReadsTheFileAnew) {
    // One script serves both runs. The first takes 12.5 and 12.01 and writes 1.5; the second takes
    // 12.2 and 12.0 and goes from 1.5 to 1.3.
    EntryRun run({{0, 12.5}, {0, 12.01}, {0, 12.2}, {0, 12.0}}, 10);
    run.os.text.Put(kPath, kSite);
    EXPECT_EQ(run.Run().status, EntryStatus::Converged);
    // The second run starts from the height the first one wrote, not from its own memory.
    run.project.Process.Stages(1).Loads(1).Height = 99.0F;
    EXPECT_EQ(run.Run().status, EntryStatus::Converged);
    ASSERT_EQ(run.calculation.runs.size(), 4U);
    // Index 2 is the second run's first calculation; 99.0 here would mean that it used the project
    // in memory.
    EXPECT_FLOAT_EQ(run.calculation.runs[2].height, 1.5F);
    EXPECT_FLOAT_EQ(run.WrittenHeight(), 1.3F);
}

// The signed height of what a calculation was given: a removal as a negative thickness.
float Signed(const bermwise::test::Seen& seen) {
    return seen.kind == 1 ? -seen.height : seen.height;
}

TEST(RunEntry, SecantMethodCalculatesCorrectsAndWritesBack) {
    // Target 12.0, allowed 0.05, a fill of 2.0 to start with.
    struct Case {
        const char* name;
        std::initializer_list<Outcome> script;
        std::int16_t maxIterations;
        EntryStatus status;
        std::string message;
        std::initializer_list<float> heightsCalculated;  // signed
        float heightWritten;
        std::int32_t kindWritten;
    };
    const Case cases[] = {
        {"converges at the first", {{0, 12.03}}, 10, EntryStatus::Converged, "", {2.0F}, 2.0F, 0},
        // The full correction first (2 -> 3), then the slope 0.5 of the two goes to 4.
        {"converges at the third",
         {{0, 11.0}, {0, 11.5}, {0, 12.01}},
         10,
         EntryStatus::Converged,
         "",
         {2.0F, 3.0F, 4.0F},
         4.0F,
         0},
        // The limit leaves the next height, never calculated, as the full correction does.
        {"limit 2",
         {{0, 11.0}, {0, 11.5}},
         2,
         EntryStatus::NotConverged,
         "",
         {2.0F, 3.0F},
         4.0F,
         0},
        // The surface did not follow a metre of fill: the closer of the two is written back.
        {"no reachable height, the last the best",
         {{0, 11.0}, {0, 11.0000004}},
         10,
         EntryStatus::NotConverged,
         kTargetUnreachable,
         {2.0F, 3.0F},
         3.0F,
         0},
        {"no reachable height, the first the best",
         {{0, 11.0000004}, {0, 11.0}},
         10,
         EntryStatus::NotConverged,
         kTargetUnreachable,
         {2.0F, 2.9999996F},
         2.0F,
         0},
        // The best one is a removal: stored as a positive thickness of kind 1.
        {"no reachable height, a removal the best",
         {{0, 14.5}, {0, 14.4999996}},
         10,
         EntryStatus::NotConverged,
         kTargetUnreachable,
         {2.0F, -0.5F},
         0.5F,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run(c.script, c.maxIterations);
        run.seek.method = SeekMethod::Secant;
        run.os.text.Put(kPath, kSite);
        int progressCalls = 0;
        EntryProgress progress;
        progress.calculated = [&](int) { ++progressCalls; };
        const EntryOutcome outcome = run.Run(progress);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.flag, c.status == EntryStatus::Converged ? 0 : -1);
        EXPECT_EQ(progressCalls, c.status == EntryStatus::Converged ? outcome.calculations - 1
                                                                    : outcome.calculations);
        ASSERT_EQ(run.calculation.runs.size(), c.heightsCalculated.size());
        ASSERT_EQ(outcome.history.size(), c.heightsCalculated.size());
        std::size_t i = 0;
        for (float height : c.heightsCalculated) {
            EXPECT_FLOAT_EQ(Signed(run.calculation.runs[i]), height) << "calculation " << i + 1;
            // The history holds what was calculated and what it reached.
            EXPECT_EQ(outcome.history[i].height, Signed(run.calculation.runs[i]));
            EXPECT_EQ(outcome.history[i].surface, std::data(c.script)[i].surface);
            ++i;
        }
        EXPECT_EQ(run.os.text.committed, std::vector<std::string>{kPath});
        EXPECT_FLOAT_EQ(run.WrittenHeight(), c.heightWritten);
        EXPECT_EQ(run.project.Process.Stages(1).Loads(1).Kind, c.kindWritten);
    }
}

TEST(RunEntry, SecantMethodFailsLikeTheFullCorrection) {
    EntryRun run({{0, 11.0}, {0, 11.5}, {2001, 11.0}}, 10);
    run.seek.method = SeekMethod::Secant;
    run.os.text.Put(kPath, kSite);
    const std::string before = run.os.text.Text(kPath);
    const EntryOutcome outcome = run.Run();
    EXPECT_EQ(outcome.status, EntryStatus::Failed);
    EXPECT_EQ(outcome.message, engine::ErrorMessage(2001));
    EXPECT_EQ(outcome.history.size(), 2U);  // the failed calculation reached no surface
    EXPECT_TRUE(run.os.text.committed.empty());
    EXPECT_EQ(run.os.text.Text(kPath), before);
}

TEST(RunEntry, FixedMethodKeepsItsHistoryToo) {
    EntryRun run({{0, 12.5}, {0, 12.2}, {0, 12.01}}, 10);
    run.os.text.Put(kPath, kSite);
    const EntryOutcome outcome = run.Run();
    ASSERT_EQ(outcome.history.size(), 3U);
    const SeekPoint expected[] = {{2.0, 12.5}, {1.5, 12.2}, {static_cast<double>(1.3F), 12.01}};
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(outcome.history[i], expected[i]) << i;
}

TEST(RunEntry, AProjectAnotherRunHoldsIsLeftToThatRun) {
    // Two runs on one project: the second gives up before it reads, so the first one's result
    // is the one that stays, and neither project nor result file is touched by the second.
    EntryRun run({}, 10);
    run.os.text.Put(kPath, kSite);
    run.os.locks.busy = {kPath};
    const std::string before = run.os.text.Text(kPath);
    const EntryOutcome outcome = run.Run();
    EXPECT_EQ(outcome.status, EntryStatus::Failed);
    EXPECT_EQ(outcome.message, kFileInUse);
    // Pins the wording too, which the comparison with the constant cannot do.
    EXPECT_EQ(outcome.message, "ﾌｧｲﾙが他で使用中です。");
    EXPECT_EQ(run.calculation.EngineError(), kShellFailure);
    EXPECT_TRUE(run.calculation.runs.empty());
    EXPECT_TRUE(run.os.text.committed.empty());
    EXPECT_EQ(run.os.text.Text(kPath), before);
    EXPECT_TRUE(run.os.dialogs.messages.empty());
}

TEST(RunEntry, AFileAnotherProgramHoldsIsInUseNotMalformedNorAFullDisk) {
    // An editor holding the project, a spreadsheet showing the result file before the run, or
    // taking it while the run calculates: each is in use, and nothing is written.
    struct Case {
        const char* name;
        const char* held;
        std::initializer_list<Outcome> script;
        std::size_t calculations;
    };
    const Case cases[] = {
        {"project", kPath, {}, 0},
        {"result file before the run", "/w/site.csv", {}, 0},
        {"result file taken during the run", "", {{7004, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntryRun run(c.script, 10);
        run.os.text.Put(kPath, kSite);
        if (*c.held != 0) run.os.files.Hold(c.held);
        if (c.calculations > 0) {
            run.calculation.beforeRun = [&run] { run.os.files.Hold("/w/site.csv"); };
        }
        const std::string before = run.os.text.Text(kPath);
        const EntryOutcome outcome = run.Run();
        EXPECT_EQ(outcome.status, EntryStatus::Failed);
        EXPECT_EQ(outcome.message, kFileInUse);
        EXPECT_EQ(run.calculation.runs.size(), c.calculations);
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(run.os.text.committed.empty());
        EXPECT_EQ(run.os.text.Text(kPath), before);
        EXPECT_TRUE(run.os.dialogs.messages.empty());  // not the reader's "形式が不正"
    }
}

TEST(RunEntry, HoldsTheProjectFromTheReadToTheWriteBack) {
    EntryRun run({{0, 12.5}, {0, 12.02}}, 10);
    run.os.text.Put(kPath, kSite);
    std::vector<bool> heldAtStamp;
    // Notes whether the lock is held at the moment of each stamp. A check after the run would come
    // too late, as the lock has been let go by then.
    run.os.locks.beforeStamp = [&](const std::string& path) {
        heldAtStamp.push_back(run.os.locks.Held(path));
    };
    EXPECT_EQ(run.Run().status, EntryStatus::Converged);
    EXPECT_EQ(heldAtStamp, (std::vector<bool>{true, true}));  // before the read, before the write
    EXPECT_EQ(run.os.locks.locked, std::vector<std::string>{kPath});
    EXPECT_FALSE(run.os.locks.Held(kPath));  // let go when the run is over
    EXPECT_EQ(run.os.text.committed, std::vector<std::string>({"/w/site.old.kvp"}));
}

TEST(RunEntry, AProjectChangedOnDiskMeanwhileIsNotOverwritten) {
    // Saved by someone else (the host) while the calculations ran: theirs stays.
    EntryRun run({{0, 12.5}, {0, 12.02}}, 10);
    run.os.text.Put(kPath, kSite);
    const std::string theirs = ProjectText("[bank]\ngt=18\nh=7.0");
    int stamps = 0;
    run.os.locks.beforeStamp = [&](const std::string&) {
        // The second stamp is the one before the write. Put replaces the text without counting as
        // a commit, so committed stays empty unless the run itself writes.
        if (++stamps == 2) run.os.text.Put(kPath, theirs);
    };
    const EntryOutcome outcome = run.Run();
    EXPECT_EQ(outcome.status, EntryStatus::Failed);
    EXPECT_EQ(outcome.message, kFileInUse);
    EXPECT_EQ(outcome.flag, text::kTrue);
    EXPECT_EQ(run.calculation.EngineError(), kShellFailure);
    EXPECT_TRUE(run.os.text.committed.empty());
    project::ProjectData kept;
    ASSERT_TRUE(project::ReadProject(kPath, kept, false));
    // 7.0 is neither the 2.0 first read nor the 1.5 the run arrived at, so it tells whose text is
    // in the file.
    EXPECT_FLOAT_EQ(kept.Process.Stages(1).Loads(1).Height, 7.0F);
}

}  // namespace
}  // namespace bermwise::shell
