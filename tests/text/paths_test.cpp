// Windows-style paths, and the two helpers that ask the platform.
#include "text/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/fakes.h"
#include "text/utf8.h"

namespace bermwise::text {
namespace {

// Checks how a path is cut into folder, base and extension, how a separator is added at its end,
// and how two questions reach the platform. The split is driven by tables: a PathCase holds a path
// with its expected parts, and the two instantiations run one test body over them, so a new path
// needs just a new row. The last two tests set up a fake platform before they ask.
struct PathCase {
    const char* path;
    const char* folder;
    const char* base;
    const char* ext;
    const char* name;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of five pointers.
void PrintTo(const PathCase& c, std::ostream* os) { *os << "path '" << c.path << "'"; }

class SplitPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(SplitPathTest, GivesEachPartByMode) {
    const PathCase& c = GetParam();
    // The parts start as "x" so that an expected empty part, such as the folder of "site", shows
    // that the call cleared it.
    std::string folder = "x";
    std::string base = "x";
    std::string ext = "x";
    EXPECT_EQ(SplitPath(c.path, 0, folder, base, ext), c.folder);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(ext, c.ext);
    EXPECT_EQ(SplitPath(c.path, 1), c.base);
    EXPECT_EQ(SplitPath(c.path, 2), c.ext);
    EXPECT_EQ(SplitPath(c.path, 3), c.name);
    // For "C:\w\site.old.dat" mode 4 gives "C:\w\site": the dot goes with the extension.
    EXPECT_EQ(SplitPath(c.path, 4), std::string(c.folder) + c.base);
    // Any other mode gives nothing but still fills the parts.
    for (const std::int32_t mode : {5, -1, 100}) {
        std::string otherFolder = "stale";
        std::string otherBase = "stale";
        std::string otherExt = "stale";
        EXPECT_EQ(SplitPath(c.path, mode, otherFolder, otherBase, otherExt), "");
        EXPECT_EQ(otherFolder, c.folder);
        EXPECT_EQ(otherBase, c.base);
        EXPECT_EQ(otherExt, c.ext);
    }
}

// The name is cut at its first dot, so "site.old.dat" has the extension "old.dat". "a" and "a."
// give the same three parts and differ only in mode 3, so the name cannot be rebuilt from the
// parts.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitPathTest,
    ::testing::Values(PathCase{"C:\\w\\site.old.dat", "C:\\w\\", "site", "old.dat", "site.old.dat"},
                      PathCase{"site", "", "site", "", "site"}, PathCase{"", "", "", "", ""},
                      PathCase{"C:\\w\\", "C:\\w\\", "", "", ""},
                      PathCase{".kvp", "", "", "kvp", ".kvp"}, PathCase{"a.", "", "a", "", "a."},
                      PathCase{"C:\\dot.d\\site", "C:\\dot.d\\", "site", "", "site"},
                      PathCase{"C:\\現場\\表能ソ.kvp", "C:\\現場\\", "表能ソ", "kvp",
                               "表能ソ.kvp"}));

// Windows opens a path written with "/" as with "\", and our own POSIX paths use "/": both
// separate folders on every system, at whichever comes last, so that the result file and the
// definitions file land beside a project named either way (sw/p.kvp, v1.2/site.kvp).
const PathCase kSlashCases[] = {
    {"/home/u/site.kvp", "/home/u/", "site", "kvp", "site.kvp"},
    {"/a\\b/c.d", "/a\\b/", "c", "d", "c.d"},
    {"/a/b\\c.d", "/a/b\\", "c", "d", "c.d"},
    {"v1.2/site.kvp", "v1.2/", "site", "kvp", "site.kvp"},
};
INSTANTIATE_TEST_SUITE_P(Slashes, SplitPathTest, ::testing::ValuesIn(kSlashCases));

TEST(AddTrailingSeparator, AddsItOnce) {
    EXPECT_EQ(AddTrailingSeparator("C:\\prog", ""), "C:\\prog\\");
    EXPECT_EQ(AddTrailingSeparator("C:\\prog\\", ""), "C:\\prog\\");
    EXPECT_EQ(AddTrailingSeparator("", ""), "\\");
    EXPECT_EQ(AddTrailingSeparator("", "/"), "/");
    EXPECT_EQ(AddTrailingSeparator("/opt/addin", "/"), "/opt/addin/");
    EXPECT_EQ(AddTrailingSeparator("/opt/addin/", "/x"), "/opt/addin/");  // first character
    // Only the given separator counts as already there, so a path ending in "\" still gets "/".
    EXPECT_EQ(AddTrailingSeparator("C:\\prog\\", "/"), "C:\\prog\\/");
    EXPECT_EQ(AddTrailingSeparator("表", "￥"), "表￥");
}

TEST(FileExists, AsksTheInstalledFileSystem) {
    test::FakePlatform os;
    os.text.Put("/p/site.kvp", "[property]\n");
    os.files.Add("/p/zizyucons.def");
    EXPECT_TRUE(FileExists("/p/site.kvp"));
    EXPECT_TRUE(FileExists("/p/zizyucons.def"));
    EXPECT_FALSE(FileExists("/p/other.kvp"));
    EXPECT_FALSE(FileExists(""));
}

TEST(AnsiByteLength, AsksTheInstalledTextFiles) {
    test::FakePlatform os;
    EXPECT_EQ(AnsiByteLength("ab"), 2);
    // Two bytes each for the full-width characters and one for the half-width one: 2 + 2 + 1 = 5,
    // where UTF-8 takes 9.
    EXPECT_EQ(AnsiByteLength("表能ｿ"), 5);
    EXPECT_EQ(AnsiByteLength(""), 0);
}

}  // namespace
}  // namespace bermwise::text
