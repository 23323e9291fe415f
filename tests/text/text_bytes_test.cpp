// tests/text/text_bytes_test.cpp - UTF-8 told from code page 932 by the bytes, and lines.
#include "text/text_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bermwise::text {
namespace {

TEST(TextBytes, Utf8IsToldFromOtherBytes) {
    EXPECT_TRUE(IsValidUtf8("day,沈下量"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong "/"
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // a surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // beyond U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE6\xB2"));          // cut short
    EXPECT_FALSE(IsValidUtf8("\x83\x5C"));          // ソ in code page 932
}

TEST(TextBytes, AByteOrderMarkGoesAndOnlyWhatIsNotUtf8IsDecoded) {
    int decoded = 0;
    const auto ansi = [&decoded](std::string_view bytes) {
        ++decoded;
        std::string marked(1, '[');
        marked.append(bytes).push_back(']');
        return marked;
    };
    EXPECT_EQ(DecodeUtf8OrAnsi("\xEF\xBB\xBFlevel = 3", ansi), "level = 3");
    EXPECT_EQ(DecodeUtf8OrAnsi("kvfile = 現場.kvp", ansi), "kvfile = 現場.kvp");
    EXPECT_EQ(DecodeUtf8OrAnsi("level = 3", ansi), "level = 3");
    EXPECT_EQ(decoded, 0);
    EXPECT_EQ(DecodeUtf8OrAnsi("\x83\x5C", ansi), "[\x83\x5C]");  // code page 932: the raw bytes
    EXPECT_EQ(decoded, 1);
}

TEST(TextBytes, LinesEndAtEveryLineEndForm) {
    const std::vector<std::string_view> expected = {"a", "b", "", "c"};
    EXPECT_EQ(SplitLines("a\r\nb\n\rc"), expected);
    EXPECT_EQ(SplitLines("a\rb\r\rc\r\n"), expected);
    EXPECT_TRUE(SplitLines("").empty());
    EXPECT_EQ(SplitLines("\n"), std::vector<std::string_view>{""});
}

}  // namespace
}  // namespace bermwise::text
