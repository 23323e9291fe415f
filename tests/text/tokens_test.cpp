// The token splitter of the definitions and stress files.
#include "text/tokens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bermwise::text {
namespace {

struct TokenCase {
    const char* line;
    const char* comment;
    std::vector<std::string> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << "line '" << c.line << "'"; }

class SplitTokensTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(SplitTokensTest, GivesTheTokensInOrder) {
    std::vector<std::string> items(6, "untouched");
    std::int16_t count = -7;
    ASSERT_TRUE(SplitTokens(GetParam().line, items, count, GetParam().comment));
    ASSERT_EQ(count, static_cast<std::int16_t>(GetParam().tokens.size()));
    for (std::size_t k = 0; k < GetParam().tokens.size(); ++k) {
        EXPECT_EQ(items[k], GetParam().tokens[k]) << "token " << k + 1;
    }
    for (std::size_t k = GetParam().tokens.size(); k < items.size(); ++k) {
        EXPECT_EQ(items[k], "untouched") << "token " << k + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTokensTest,
    ::testing::Values(
        TokenCase{"  a, b   c # d", "#", {"a", "b", "c"}},
        TokenCase{"  a, b   c # d", "", {"a", "b", "c"}},  // "#" when none is given
        TokenCase{"x \"p q, r\" y", "#", {"x", "p q, r", "y"}},
        TokenCase{"ab\"cd\"ef", "#", {"ab", "cdef"}},  // split at the opening quote only
        TokenCase{"a\u3000b", "#", {"a", "b"}},        // a full-width blank separates
        TokenCase{"a\tb\rc\nd", "#", {"a", "b", "c", "d"}}, TokenCase{",,a,,", "#", {"a"}},
        TokenCase{"a \"b c", "#", {"a"}},                 // an unclosed quote loses the rest
        TokenCase{"a 'b c\" d", "#", {"a", "b c", "d"}},  // either quote closes the other
        TokenCase{"'' a \"\"", "#", {"a"}},               // empty sections give nothing
        TokenCase{"\"x # y\" z", "#", {"x "}},            // the comment ends quotes too
        TokenCase{"a;b c", ";", {"a"}},
        TokenCase{"a,b", ",", {"a", "b"}},   // a separator is never a comment
        TokenCase{"a'b'", "'", {"a", "b"}},  // nor is a quote
        TokenCase{"1.5 表能 ソ", "#", {"1.5", "表能", "ソ"}}, TokenCase{"#only", "#", {}},
        TokenCase{"", "#", {}}, TokenCase{"   ", "#", {}}));

TEST(SplitTokens, StopsWhenATokenDoesNotFit) {
    std::vector<std::string> items(2);
    std::int16_t count = 0;
    EXPECT_FALSE(SplitTokens("1 2 3 4", items, count, "#"));
    EXPECT_EQ(count, 3);  // items.size() + 1
    EXPECT_EQ(items[0], "1");
    EXPECT_EQ(items[1], "2");
    EXPECT_TRUE(SplitTokens("1 2", items, count, "#"));
    EXPECT_EQ(count, 2);
    std::vector<std::string> none;
    EXPECT_FALSE(SplitTokens("x", none, count, "#"));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(SplitTokens("# x", none, count, "#"));
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace bermwise::text
