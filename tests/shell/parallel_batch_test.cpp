// tests/shell/parallel_batch_test.cpp - a batch on several threads writes the log, the projects
// and the result files of the batch run one entry after the other, byte for byte, and shows
// the same messages in the same order; the "jobs" setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/batch.h"
#include "shell/calculation.h"
#include "shell/messages.h"
#include "shell/run_settings.h"
#include "shell/startup.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::shell {
namespace {

using bermwise::test::ProjectText;

// Ten entries: entries 1 and 4 name one project, spelt two ways (the second goal seek starts
// from the height the first wrote back), entries 5 and 6 share the result file site.csv, entry 9
// is not a project (the reader's message box) and entry 10 does not exist.
struct Entry {
    const char* project;
    const char* target;
};
constexpr Entry kEntries[] = {
    {"a.kvp", "11.2"},       {"b.kvp", "11.0"},       {"c.kvp", "10.9"}, {"./a.kvp", "11.6"},
    {"site.x.kvp", "11.1"},  {"site.y.kvp", "11.4"},  {"d.kvp", "11.3"}, {"e.kvp", "10.8"},
    {"invalid.kvp", "11.0"}, {"missing.kvp", "11.0"},
};
const std::map<std::string, std::string> kProjects = {
    {"a.kvp", ProjectText("[bank]\ngt=18\nh=2.0")},
    {"b.kvp", ProjectText("[bank]\ngt=19\nh=1.0")},
    {"c.kvp", ProjectText("[bank]\ngt=17\nh=1.5")},
    {"site.x.kvp", ProjectText("[bank]\ngt=18\nh=1.2")},
    {"site.y.kvp", ProjectText("[bank]\ngt=20\nh=2.5")},
    {"d.kvp", ProjectText("[bank]\ngt=16\nh=3.0")},
    {"e.kvp", ProjectText("[bank]\ngt=18.5\nh=0.5")},
    {"invalid.kvp", "not a project\n"},
};
const char* const kResultFiles[] = {"a.csv", "b.csv", "c.csv", "site.csv", "d.csv", "e.csv"};

// Everything a batch leaves behind.
struct BatchOutput {
    LoadOutcome outcome = LoadOutcome::Refused;
    std::map<std::string, std::string> files;  // name -> bytes
    std::vector<bermwise::test::FakeDialogs::Message> messages;
};

class ParallelBatch : public ::testing::Test {
protected:
    // The batch from the original project files, with `jobs` in its settings ("" for none) and
    // the lines of `more` before its entries.
    BatchOutput Run(const std::string& jobs, const std::string& more = "") {
        for (const auto& [name, text] : kProjects)
            bermwise::test::WriteBytes(dir_.File(name), text);
        for (const char* csv : kResultFiles) std::filesystem::remove(dir_.File(csv));
        std::string settings = "iteration = 6\nallow = 0.002\n";
        if (!jobs.empty()) settings += "jobs = " + jobs + "\n";
        settings += more;
        for (const Entry& e : kEntries) {
            settings +=
                std::string("level = ") + e.target + "\nkvfile = " + dir_.File(e.project) + "\n";
        }
        bermwise::test::WriteBytes(dir_.File("batch.txt"), settings);

        bermwise::test::FakeProcess process;
        process.programFolder = dir_.path();  // the log goes beside the program
        bermwise::test::FakeDialogs dialogs;
        bermwise::test::FakeClock clock;  // a project read anew is dated; every run the same
        platform::Services fakes;
        fakes.process = &process;
        fakes.dialogs = &dialogs;
        fakes.clock = &clock;
        const platform::ScopedServices installed(fakes);

        EngineCalculation calculation;
        BatchOutput out;
        out.outcome = Form_Load("-c " + dir_.File("batch.txt"), calculation).outcome;
        out.messages = dialogs.messages;
        for (const char* name : {"bermwise.log", "a.kvp", "b.kvp", "c.kvp", "site.x.kvp",
                                 "site.y.kvp", "d.kvp", "e.kvp", "invalid.kvp"}) {
            out.files[name] = bermwise::test::ReadBytes(dir_.File(name));
        }
        for (const char* csv : kResultFiles)
            out.files[csv] = bermwise::test::ReadBytes(dir_.File(csv));
        if (std::filesystem::exists(dir_.File(kHistoryName))) {
            out.files[kHistoryName] = bermwise::test::ReadBytes(dir_.File(kHistoryName));
        }
        return out;
    }

    bermwise::test::TempDir dir_;
    bermwise::test::RealPlatform os_;
};

TEST_F(ParallelBatch, FourJobsWriteWhatOneAfterTheOtherWrites) {
    const BatchOutput sequential = Run("1");
    ASSERT_EQ(sequential.outcome, LoadOutcome::BatchDone);
    // The entries really were calculated and corrected: every project but the invalid one was
    // written back with a new height, and the shared project twice over.
    for (const auto& [name, text] : kProjects) {
        if (name != "invalid.kvp") {
            EXPECT_NE(sequential.files.at(name), text) << name;
        }
    }
    ASSERT_EQ(sequential.messages.size(), 1u);  // the invalid project's, from its reader
    const std::string& log = sequential.files.at("bermwise.log");
    EXPECT_NE(log.find("    4    0"), std::string::npos) << log;  // entry 4 converged

    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const BatchOutput parallel = Run("4");
        EXPECT_EQ(parallel.outcome, sequential.outcome);
        for (const auto& [name, bytes] : sequential.files) {
            EXPECT_EQ(parallel.files.at(name), bytes) << name;
        }
        EXPECT_EQ(parallel.messages, sequential.messages);
        if (HasFailure()) break;
    }
}

// The secant method and the history of every entry's calculations: the same on four threads
// as one entry after the other, the history in entry order.
TEST_F(ParallelBatch, SecantWithItsHistoryOnFourJobsWritesWhatOneAfterTheOther) {
    const std::string secant = "method = secant\nhistory = 1\n";
    const BatchOutput sequential = Run("1", secant);
    ASSERT_EQ(sequential.outcome, LoadOutcome::BatchDone);
    const std::string& history = sequential.files.at(kHistoryName);
    EXPECT_EQ(history.rfind("entry,project,calculation,height,surface,difference\r\n1,", 0), 0U);
    EXPECT_NE(history.find("\r\n8," + dir_.File("e.kvp") + ",1,"), std::string::npos) << history;
    const BatchOutput parallel = Run("4", secant);
    EXPECT_EQ(parallel.outcome, sequential.outcome);
    EXPECT_EQ(parallel.files, sequential.files);
    EXPECT_EQ(parallel.messages, sequential.messages);
}

// Without the key, as many entries run at once as the machine has hardware threads; the
// outcome is the same.
TEST_F(ParallelBatch, WithoutTheKeyTheHardwareThreadsWriteTheSame) {
    const BatchOutput sequential = Run("1");
    const BatchOutput parallel = Run("");
    EXPECT_EQ(parallel.files, sequential.files);
    EXPECT_EQ(parallel.messages, sequential.messages);
}

// A calculation that leaves the project of "bad.kvp" without its stages, so that the goal
// seeking's correction meets a table index out of range: a fault no check reports. Every other
// project comes out 0.3 m below its target's 11 m, and every new calculation is one of these.
class StageDroppingCalculation final : public Calculation {
public:
    void Run(const std::string& csvPath, project::ProjectData& project) noexcept override {
        // Any separator before the name: the test folder is the system's own.
        if (csvPath.ends_with("bad.csv")) project.Process.Stages.Clear();
        error_ = 0;
    }
    [[nodiscard]] std::int16_t EngineError() const noexcept override { return error_; }
    [[nodiscard]] double SurfaceLevel() const noexcept override { return 10.7; }
    void MarkShellFailure() noexcept override { error_ = kShellFailure; }
    [[nodiscard]] std::unique_ptr<Calculation> NewCalculation() const override {
        return std::make_unique<StageDroppingCalculation>();
    }

private:
    std::int16_t error_ = 0;
};

// As one after the other, a fault that escapes entry 4 ends the batch there: no log, and every
// entry before it (here also the one named after it in the file) has written its project.
TEST(ParallelBatchFault, EndsTheBatchAfterTheEntryWithoutALog) {
    for (const char* jobs : {"1", "4"}) {
        SCOPED_TRACE(jobs);
        bermwise::test::TempDir dir;
        bermwise::test::RealPlatform os;
        bermwise::test::FakeProcess process;
        process.programFolder = dir.path();
        bermwise::test::FakeDialogs dialogs;
        bermwise::test::FakeClock clock;
        platform::Services fakes;
        fakes.process = &process;
        fakes.dialogs = &dialogs;
        fakes.clock = &clock;
        const platform::ScopedServices installed(fakes);

        const std::string original = ProjectText("[bank]\ngt=18\nh=2.0");
        const char* const names[] = {"a.kvp", "invalid.kvp", "c.kvp", "bad.kvp", "e.kvp"};
        std::string settings = std::string("iteration = 3\nallow = 0.001\njobs = ") + jobs + "\n";
        for (const char* name : names) {
            bermwise::test::WriteBytes(dir.File(name), name == std::string("invalid.kvp")
                                                           ? std::string("not a project\n")
                                                           : original);
            settings += "level = 11\nkvfile = " + dir.File(name) + "\n";
        }
        bermwise::test::WriteBytes(dir.File("batch.txt"), settings);

        StageDroppingCalculation calculation;
        EXPECT_THROW((void)Form_Load("-c " + dir.File("batch.txt"), calculation),
                     project::TableIndexError);
        EXPECT_FALSE(std::filesystem::exists(dir.File("bermwise.log")));
        EXPECT_NE(bermwise::test::ReadBytes(dir.File("a.kvp")), original);
        EXPECT_NE(bermwise::test::ReadBytes(dir.File("c.kvp")), original);
        EXPECT_EQ(bermwise::test::ReadBytes(dir.File("bad.kvp")), original);
        EXPECT_EQ(dialogs.messages.size(), 1u);  // entry 2's, before the fault
    }
}

TEST(ReadBatchSettings, JobsIsAWholeNumberOrKeepsItsSetting) {
    const struct {
        const char* line;
        std::int16_t jobs;
    } cases[] = {
        {"jobs = 4", 4}, {"jobs = 1", 1}, {"jobs = 2.5", 2},    // rounded, halves to even
        {"jobs = x", 7}, {"Jobs = 3", 7}, {"jobs = 40000", 7},  // kept: rejected
        {"jobs = 0", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        bermwise::test::FakePlatform os;
        os.text.Put("/w/batch.txt", std::string(c.line) + "\nlevel = 1\nkvfile = a.kvp\n");
        RunSettings settings;
        settings.jobs = 7;
        EXPECT_EQ(ReadBatchSettings("/w/batch.txt", settings), 1);
        EXPECT_EQ(settings.jobs, c.jobs);
    }
}

}  // namespace
}  // namespace bermwise::shell
