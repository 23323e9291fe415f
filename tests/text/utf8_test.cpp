// Counting and skipping characters of UTF-8 text, ASCII lower case.
#include "text/utf8.h"

#include <gtest/gtest.h>

namespace bermwise::text {
namespace {

// Checks with small tables that UTF-8 text is counted and skipped by whole code points and that
// lower-casing leaves non-ASCII letters alone.
TEST(CodePointCount, CountsCharactersNotBytes) {
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {{"", 0},  {"abc", 3},        {"表能ソ", 3}, {"a\u3000b", 3},
                 {"ｿ", 1}, {"\U0001F600", 1}, {"é", 1},      {"\U000F8790x", 2}};
    for (const auto& c : cases) EXPECT_EQ(CodePointCount(c.text), c.count) << c.text;
}

// A count at or past the end gives empty text rather than an error: skipping 4 or 9 of four
// characters both give "".
TEST(FromCodePoint, SkipsWholeCharacters) {
    const struct {
        const char* text;
        std::size_t first;
        const char* rest;
    } cases[] = {{"abcdef", 3, "def"}, {"表能ソ合", 1, "能ソ合"}, {"表能ソ合", 3, "合"},
                 {"表能ソ合", 4, ""},  {"表能ソ合", 9, ""},       {"", 0, ""},
                 {"ab", 0, "ab"},      {"a\U0001F600b", 2, "b"}};
    for (const auto& c : cases) EXPECT_EQ(FromCodePoint(c.text, c.first), c.rest) << c.text;
}

// The full-width and accented capitals must come back unchanged, since their bytes lie outside
// A-Z.
TEST(AsciiLower, LowersOnlyAsciiLetters) {
    EXPECT_EQ(AsciiLower("[LAYER] Gw=ÄＡ表"), "[layer] gw=ÄＡ表");
    EXPECT_EQ(AsciiLower(""), "");
    EXPECT_EQ(AsciiLower("@[`{"), "@[`{");  // the neighbours of A-Z and a-z stay
}

}  // namespace
}  // namespace bermwise::text
