// tests/shell/project_files_test.cpp - a project held from its read to its write-back, and the
// name of its result file.
#include "shell/project_files.h"

#include <gtest/gtest.h>

#include <string>

#include "project/project.h"
#include "tests/shell/scripted_calculation.h"
#include "tests/support/fakes.h"

namespace bermwise::shell {
namespace {

using test::FakePlatform;
using test::ProjectText;
using test::WriteFault;

// Checks the name given to a project's result file and the hold a run keeps on its project, on a
// fake platform. A hold takes the lock when constructed and drops it when destroyed. In between,
// Unchanged and WriteBack both depend on the file still being as the hold first found it, so the
// hold has to exist before the project is read.
constexpr char kPath[] = "/w/site.kvp";

TEST(ResultFileOf, FolderAndNameUpToTheFirstDot) {
    const struct {
        const char* project;
        const char* csv;
    } cases[] = {
        {"/w/site.kvp", "/w/site.csv"},
        {"/w/site.old.kvp", "/w/site.csv"},
        {R"(D:\w\site.old.dat)", R"(D:\w\site.csv)"},
    };
    // The cut is at the first dot of the file name, so site.kvp and site.old.kvp share site.csv; a
    // backslash folder is kept like a slash one.
    for (const auto& c : cases) EXPECT_EQ(ResultFileOf(c.project), c.csv) << c.project;
}

TEST(HeldProject, LockedFromTheStartToTheEndOfItsLife) {
    FakePlatform os;
    os.text.Put(kPath, ProjectText("[bank]\ngt=18\nh=2.0"));
    {
        const HeldProject held(kPath);
        EXPECT_TRUE(held.Held());
        EXPECT_EQ(held.Path(), kPath);
        EXPECT_TRUE(os.locks.Held(kPath));
        EXPECT_TRUE(held.Unchanged());
    }
    EXPECT_FALSE(os.locks.Held(kPath));

    os.locks.busy = {kPath};
    // The other holder is played by busy, and the zero wait lets the refusal come at once.
    const HeldProject refused(kPath, std::chrono::milliseconds(0));
    EXPECT_FALSE(refused.Held());
}

TEST(HeldProject, WritesBackOnlyWhatNoOneElseChanged) {
    const struct {
        const char* name;
        bool changedMeanwhile;
        bool writeFails;
        HeldProject::WriteOutcome outcome;
        float heightOnDisk;
    } cases[] = {
        {"written", false, false, HeldProject::WriteOutcome::Written, 3.5F},
        {"changed meanwhile", true, false, HeldProject::WriteOutcome::Changed, 7.0F},
        {"cannot be replaced", false, true, HeldProject::WriteOutcome::NotWritten, 2.0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakePlatform os;
        os.text.Put(kPath, ProjectText("[bank]\ngt=18\nh=2.0"));
        const HeldProject held(kPath);
        project::ProjectData project;
        ASSERT_TRUE(project::ReadProject(kPath, project, false));
        project.Process.Stages(1).Loads(1).Height = 3.5F;
        // Saved after the hold and the read: the 3.5 in memory must not replace the 7.0 now on
        // disk.
        if (c.changedMeanwhile) os.text.Put(kPath, ProjectText("[bank]\ngt=18\nh=7.0"));
        if (c.writeFails) os.text.Fail(WriteFault::RenameRefused, kPath);
        // A coming write fault is no change to the file, so Unchanged still holds and only
        // WriteBack reports it.
        EXPECT_EQ(held.Unchanged(), !c.changedMeanwhile);

        EXPECT_EQ(held.WriteBack(project), c.outcome);

        project::ProjectData onDisk;
        ASSERT_TRUE(project::ReadProject(kPath, onDisk, false));
        EXPECT_FLOAT_EQ(onDisk.Process.Stages(1).Loads(1).Height, c.heightOnDisk);
    }
}

}  // namespace
}  // namespace bermwise::shell
