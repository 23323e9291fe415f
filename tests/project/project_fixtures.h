// tests/project/project_fixtures.h - small helpers of the project tests: fixture paths, and a
// project read from inline text through the in-memory platform.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "engine/models/file_lines.h"
#include "project/project.h"
#include "tests/support/fakes.h"

namespace bermwise::project::testing {

/// A file of tests/data/project.
inline std::string FixturePath(std::string_view name) {
    return std::string(BERMWISE_TEST_DATA) + "/project/" + std::string(name);
}

/// Reads text (UTF-8 lines, "\n" between them) as a project file with the fakes installed;
/// the tag check is expected to pass and nothing to be shown.
inline ProjectData ReadInline(std::string_view text) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", text);
    ProjectData project;
    EXPECT_TRUE(ReadProject("/p/site.kvp", project, true));
    // Read in parts of a line or of a few, so that parts end inside every logical line, the
    // file gives the same project.
    for (const std::size_t partBytes : {1, 20, 200}) {
        ProjectData inParts;
        EXPECT_TRUE(ReadProject("/p/site.kvp", inParts, true, partBytes));
        EXPECT_TRUE(inParts == project) << "read in parts of " << partBytes << " bytes";
    }
    EXPECT_TRUE(os.dialogs.messages.empty());
    return project;
}

/// The lines WriteProject gives for project, through the in-memory platform, with each layer's
/// parameter lines as linesOf gives them (the models' own unless told).
inline std::vector<std::string> WrittenLines(const ProjectData& project,
                                             ModelLinesOf linesOf = engine::ModelFileLines) {
    test::FakePlatform os;
    EXPECT_TRUE(TryWriteProject("/p/out.kvp", project, linesOf));
    return os.text.Lines("/p/out.kvp");
}

/// project written and read back through the in-memory platform.
inline ProjectData WrittenAndReadBack(const ProjectData& project) {
    test::FakePlatform os;
    EXPECT_TRUE(TryWriteProject("/p/out.kvp", project, engine::ModelFileLines));
    ProjectData back;
    EXPECT_TRUE(ReadProject("/p/out.kvp", back, true));
    return back;
}

}  // namespace bermwise::project::testing
