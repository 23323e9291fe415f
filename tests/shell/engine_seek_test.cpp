// tests/shell/engine_seek_test.cpp - the goal seeking on the real engine, from file to file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::shell {
namespace {

TEST(EngineSeek, FillHeightForTheTargetConverges) {
    bermwise::test::TempDir dir;
    bermwise::test::RealPlatform os;
    const std::string path = dir.File("site.kvp");
    // A 10 m clay layer with mv 0.001 under a fill of unit weight 18: each metre of fill
    // settles about 0.18 m once consolidated, so the surface rises by about 0.82 m per metre.
    bermwise::test::WriteBytes(path, bermwise::test::ProjectText("[bank]\ngt=18\nh=2.0"));

    EngineCalculation calculation;
    const EntrySetting entry{path, 12.5F};
    SeekSettings seek;
    seek.allowedError = 0.001F;
    seek.maxIterations = 20;
    project::ProjectData project;

    const EntryOutcome outcome = RunEntry(entry, seek, calculation, project);

    ASSERT_EQ(outcome.status, EntryStatus::Converged) << outcome.message;
    EXPECT_GE(outcome.calculations, 2);  // 2.0 m cannot be the answer: it leaves the surface low
    EXPECT_EQ(calculation.EngineError(), 0);
    EXPECT_LE(std::fabs(calculation.SurfaceLevel() - 12.5), 0.001 + 1e-6);
    // The outcome reports the surface and the difference of that last calculation.
    EXPECT_EQ(outcome.surface, calculation.SurfaceLevel());
    EXPECT_EQ(outcome.difference, calculation.SurfaceLevel() - 12.5);
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(outcome.errorCode, 0);

    // The file holds the height whose calculation met the target, and that calculation's
    // results; the result file lies beside it.
    project::ProjectData written;
    ASSERT_TRUE(project::ReadProject(path, written, false));
    const auto& fill = written.Process.Stages(1).Loads(1);
    EXPECT_EQ(fill.Kind, 0);
    EXPECT_GT(fill.Height, 2.5F);
    EXPECT_NEAR(fill.Height, project.Process.Stages(1).Loads(1).Height, 1e-4);
    EXPECT_GE(written.Results.StepCount, 1);
    EXPECT_TRUE(platform::Files().FileExists(dir.File("site.csv")));
    // The engine's result file of the last calculation is the one on disk.
    const std::string csv = bermwise::test::ReadBytes(dir.File("site.csv"));
    EXPECT_EQ(csv.substr(0, 10), "KVCSV10#\r\n");

    // Calculating the written project again lands on the same surface: nothing of one
    // calculation leaks into the next.
    const double surface = calculation.SurfaceLevel();
    seek.maxIterations = 1;
    const EntryOutcome again = RunEntry(entry, seek, calculation, project);
    EXPECT_EQ(again.status, EntryStatus::Converged);
    EXPECT_NEAR(calculation.SurfaceLevel(), surface, 1e-4);
}

// The engine, with something done to the files or the project before each calculation k (from
// 1): another program saving the project, or a project the second calculation cannot take.
class MeddledCalculation final : public Calculation {
public:
    std::function<void(int k, project::ProjectData&)> before;

    void Run(const std::string& csvPath, project::ProjectData& project) noexcept override {
        if (before) before(++runs_, project);
        engine_.Run(csvPath, project);
    }
    void RunUnsynced(const std::string& csvPath, project::ProjectData& project) noexcept override {
        if (before) before(++runs_, project);
        engine_.RunUnsynced(csvPath, project);
    }
    bool CommitResultFile() noexcept override { return engine_.CommitResultFile(); }
    void DropResultFile() noexcept override { engine_.DropResultFile(); }
    std::int16_t EngineError() const noexcept override { return engine_.EngineError(); }
    double SurfaceLevel() const noexcept override { return engine_.SurfaceLevel(); }
    void MarkShellFailure() noexcept override { engine_.MarkShellFailure(); }
    std::string ErrorText() const override { return engine_.ErrorText(); }

private:
    EngineCalculation engine_;
    int runs_ = 0;
};

// A run that is refused or fails stores nothing: the result file of its calculations replaces
// the old one only together with the project. Each case lets the first calculation succeed, so
// that a result file stood ready to replace the old one.
TEST(EngineSeek, ARunRefusedOrFailedLeavesTheOldResultFile) {
    const std::string oldCsv = "KVCSV10#\r\nthe result of an earlier run\r\n";
    const std::string theirs = bermwise::test::ProjectText("[bank]\ngt=18\nh=3.5");
    const struct {
        const char* what;
        bool stored;  // the run is written back, and its result file with it
        std::function<void(const std::string& path, int k, project::ProjectData&)> before;
    } cases[] = {
        {"a run that is written back", true, {}},
        {"the project saved by another program during the seek", false,
         [&](const std::string& path, int k, project::ProjectData&) {
             if (k == 2) bermwise::test::WriteBytes(path, theirs);
         }},
        {"the project made read-only during the seek", false,
         [](const std::string& path, int k, project::ProjectData&) {
             if (k == 2) {
                 std::filesystem::permissions(
                     path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
             }
         }},
        {"the second calculation fails", false,
         [](const std::string&, int k, project::ProjectData& project) {
             if (k == 2) project.Process.Stages(1).Days = -60;  // refused by the input check
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bermwise::test::TempDir dir;
        bermwise::test::RealPlatform os;
        const std::string path = dir.File("site.kvp");
        const std::string projectBytes = bermwise::test::ProjectText("[bank]\ngt=18\nh=2.0");
        bermwise::test::WriteBytes(path, projectBytes);
        bermwise::test::WriteBytes(dir.File("site.csv"), oldCsv);

        MeddledCalculation calculation;
        if (c.before) {
            calculation.before = [&](int k, project::ProjectData& p) { c.before(path, k, p); };
        }
        SeekSettings seek;
        seek.allowedError = 0.001F;
        seek.maxIterations = 20;
        project::ProjectData project;
        const EntryOutcome outcome = RunEntry({path, 12.5F}, seek, calculation, project);
        EXPECT_GE(outcome.calculations, 2);

        const std::string csv = bermwise::test::ReadBytes(dir.File("site.csv"));
        if (c.stored) {
            EXPECT_EQ(outcome.status, EntryStatus::Converged) << outcome.message;
            EXPECT_EQ(csv.substr(0, 10), "KVCSV10#\r\n");
            EXPECT_NE(csv, oldCsv);
        } else {
            EXPECT_EQ(outcome.status, EntryStatus::Failed);
            EXPECT_FALSE(outcome.written);
            EXPECT_EQ(csv, oldCsv);
            const std::string kept = bermwise::test::ReadBytes(path);
            EXPECT_TRUE(kept == projectBytes || kept == theirs);
        }
        // No temporary of the dropped result file is left beside it.
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "site.kvp" || name == "site.csv") << name;
        }
    }
}

}  // namespace
}  // namespace bermwise::shell
