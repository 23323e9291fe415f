// tests/shell/engine_seek_test.cpp - the goal seeking on the real engine, from file to file.
#include <gtest/gtest.h>

#include <cmath>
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

}  // namespace
}  // namespace bermwise::shell
