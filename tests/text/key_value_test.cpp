// Key/value line syntax: comments, continued lines, key and value, brace lists.
#include "text/key_value.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace bermwise::text {
namespace {

// Checks the key/value syntax from its small parts up to whole files. Tables of cases drive the
// tests for cutting comments, removing quotes, reading logical lines and splitting lists. ReadAll
// is the centre of the line tests: it reads the same physical lines along several routes and
// demands the same result from each, so the case table and the random files both test
// NextLogicalLine along with ReadKeyValue. The list tests run one table through the copying split
// and the split into views.
struct StripCase {
    const char* text;
    const char* comment;
    const char* expected;
};

// GoogleTest finds PrintTo through the type's namespace and uses it to show the parameter in
// messages; without it a struct like this is printed as raw bytes.
void PrintTo(const StripCase& c, std::ostream* os) { *os << "text '" << c.text << "'"; }

class StripCommentTest : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripCommentTest, CutsAtTheFirstCommentOutsideQuotes) {
    EXPECT_EQ(StripComment(GetParam().text, GetParam().comment), GetParam().expected);
}

// In the case with two quoted parts the "#" stands between them and so counts as outside, although
// quotes lie on both sides of it. Blanks in front of the comment stay in the result; trimming is
// not part of this step.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripCommentTest,
    ::testing::Values(StripCase{"  iteration = 10   # maximum", "#",
                                "  iteration = 10   "},               // blanks stay
                      StripCase{"\t\tkey = 1 # c", "#", "key = 1 "},  // leading tabs go first
                      StripCase{" \tkey", "#", " \tkey"},             // a tab after a blank stays
                      StripCase{"name = \"a # b\"  # note", "#", "name = \"a # b\"  "},
                      StripCase{"a \"b\" # c \"d\"", "#", "a \"b\" "},
                      StripCase{"a \"b # c", "#", "a \"b "},  // an odd last quote encloses nothing
                      StripCase{"x ; y", ";", "x "},          // only the given character
                      StripCase{"x # y", "", "x "},           // "#" when none is given
                      StripCase{"x ;# y", ";#", "x "},        // only the first character counts
                      StripCase{"x #; y", ";#", "x #"},
                      StripCase{"値＃注", "＃", "値"},  // a full-width comment character
                      StripCase{"# whole line", "#", ""}, StripCase{"", "#", ""}));

struct UnquoteCase {
    const char* text;
    const char* quote;
    const char* expected;
};

void PrintTo(const UnquoteCase& c, std::ostream* os) { *os << "text '" << c.text << "'"; }

class UnquoteTest : public ::testing::TestWithParam<UnquoteCase> {};

TEST_P(UnquoteTest, RemovesOneEnclosingPair) {
    EXPECT_EQ(Unquote(GetParam().text, GetParam().quote), GetParam().expected);
}

// An empty quote argument means the double quote, so 'x' keeps its marks unless "'" is passed.
// Only one pair goes per call: \"\"abc\"\" becomes \"abc\". A lone quote gives an empty text here,
// whereas the oneQuote case of ReadKeyValueTest keeps it as the value.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnquoteTest,
    ::testing::Values(UnquoteCase{"\"abc\"", "", "abc"},
                      UnquoteCase{"\"\"abc\"\"", "\"", "\"abc\""},
                      UnquoteCase{"\"", "", ""},  // a lone quote
                      UnquoteCase{"\"\"", "", ""}, UnquoteCase{"\"abc", "", "\"abc"},
                      UnquoteCase{"abc\"", "", "abc\""}, UnquoteCase{"'x'", "'", "x"},
                      UnquoteCase{"'x'", "", "'x'"},
                      UnquoteCase{"「名」", "「", "「名」"},  // needs the same mark
                      UnquoteCase{"」名」", "」", "名"}, UnquoteCase{"", "", ""}));

// A copy of a KeyValueLine that can be compared and printed. The order of the fields differs:
// value comes before isList here, after it in KeyValueLine, so the brace lists of the two are not
// interchangeable.
struct Logical {
    std::string key;
    std::string value;
    Flag isList;
    std::string line;
    bool operator==(const Logical&) const = default;
};

void PrintTo(const Logical& l, std::ostream* os) {
    *os << "{Key '" << l.key << "', Value '" << l.value << "', IsList " << l.isList << ", Line '"
        << l.line << "'}";
}

/// All logical lines of a file, and checks that the call after the last one clears the record.
/// The file is read three ways, which must agree: line by line; with every line's content found
/// in advance; and by spans, each predicted by NextLogicalLine before ReadKeyValue reads it and
/// then read again as a part of its own.
std::vector<Logical> ReadAll(std::vector<std::string> physical, std::string_view comment = "#") {
    // Must be made before the next line moves physical into reader; the other way round it would
    // be built from a moved-from vector.
    LineReader found(platform::TextLines(physical), comment);
    LineReader reader(std::move(physical));
    // Both records are reused for every line without being reset, so a field that a read failed to
    // overwrite would show up as a difference.
    KeyValueLine line;
    KeyValueLine again;
    std::vector<Logical> logical;
    while (ReadKeyValue(reader, line, comment)) {
        logical.push_back({line.Key, line.Value, line.IsList, line.Line});
        // Only looks ahead: it may skip to the first line of the span, which the position check
        // below confirms, but the logical line itself is still unread.
        const LogicalLineSpan span = NextLogicalLine(found, comment);
        EXPECT_TRUE(span.any);
        EXPECT_EQ(span.first, found.Position());
        // The span may leave its key empty, so the key is compared only when there is one.
        if (!span.key.empty()) {
            EXPECT_EQ(span.key, line.Key);
        }
        // Reading the span alone must give the same line and use it up. A span that is too short
        // would lose joined text, one that is too long would leave lines behind.
        LineReader part = found.Part(span.first, span.last);
        EXPECT_TRUE(ReadKeyValue(part, again, comment));
        EXPECT_TRUE(part.AtEnd());
        EXPECT_EQ(again.Line, line.Line);
        // The reader that looked ahead now reads the line itself and must stop exactly at the
        // predicted end.
        EXPECT_TRUE(ReadKeyValue(found, again, comment));
        EXPECT_EQ(found.Position(), span.last);
        EXPECT_EQ(again.Line, line.Line);
        EXPECT_EQ(again.Value, line.Value);
    }
    // After the last logical line both calls must report the end, even when blank or comment lines
    // are left over.
    EXPECT_FALSE(NextLogicalLine(found, comment).any);
    EXPECT_FALSE(ReadKeyValue(found, again, comment));
    // These look at the record after the call that ended the loop: it must be cleared, not left
    // with the last line's values.
    EXPECT_EQ(line.Key, "");
    EXPECT_EQ(line.Value, "");
    EXPECT_EQ(line.IsList, kFalse);
    EXPECT_EQ(line.Line, "");
    return logical;
}

// The name also becomes part of the GoogleTest test name, through the function at the end of the
// table, so it must be unique and made of letters and digits only.
struct ReadCase {
    const char* name;
    std::vector<std::string> physical;
    std::vector<Logical> expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadKeyValueTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadKeyValueTest, GivesTheLogicalLines) {
    EXPECT_EQ(ReadAll(GetParam().physical), GetParam().expected);
}

// Each expected entry lists key, value, isList and the joined line. In "continued" the backslash
// and the leading blanks of the next line go, but the blank before the backslash stays, which
// gives "a = 1, 2, 3". In continuedThrice four physical lines become "a=1,2 3" in the same way.
// Quotes are taken off the value but stay in the line, and quotedList shows that braces are looked
// for after that.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadKeyValueTest,
    ::testing::Values(
        ReadCase{"comment",
                 {"  iteration = 10   # maximum"},
                 {{"iteration", "10", kFalse, "iteration = 10"}}},
        ReadCase{"heading", {"[layer]"}, {{"[layer]", "", kFalse, "[layer]"}}},
        ReadCase{"hashInQuotes",
                 {"name = \"a # b\"  # note"},
                 {{"name", "a # b", kFalse, "name = \"a # b\""}}},
        ReadCase{"continued", {"a = 1, \\", "    2, 3"}, {{"a", "1, 2, 3", kFalse, "a = 1, 2, 3"}}},
        ReadCase{
            "continuedThrice", {"a=\\", "1\\", " ,2 \\", "3"}, {{"a", "1,2 3", kFalse, "a=1,2 3"}}},
        // A blank or comment-only line right after a continued line ends it there.
        ReadCase{"continuedThenBlank",
                 {"a = 1, \\", "", "b = 2"},
                 {{"a", "1,", kFalse, "a = 1, "}, {"b", "2", kFalse, "b = 2"}}},
        ReadCase{"continuedThenComment",
                 {"a = 1\\", "  # note", "b"},
                 {{"a", "1", kFalse, "a = 1"}, {"b", "", kFalse, "b"}}},
        ReadCase{"continuedAtEnd", {"a = 1\\"}, {{"a", "1", kFalse, "a = 1"}}},
        ReadCase{"onlyComments", {"", "   ", "# x", "\t# y"}, {}},
        ReadCase{"skipsBlankLines", {"", "# c", "k=v", "", "  "}, {{"k", "v", kFalse, "k=v"}}},
        ReadCase{"twoQuotes", {"k = \"\""}, {{"k", "", kFalse, "k = \"\""}}},
        ReadCase{"oneQuote", {"k = \""}, {{"k", "\"", kFalse, "k = \""}}},
        ReadCase{"list", {"key = { 1, 2 }"}, {{"key", "{ 1, 2 }", kTrue, "key = { 1, 2 }"}}},
        ReadCase{"quotedList", {"key = \"{1}\""}, {{"key", "{1}", kTrue, "key = \"{1}\""}}},
        ReadCase{"openBrace", {"key = {1"}, {{"key", "{1", kFalse, "key = {1"}}},
        ReadCase{"doubleEquals", {"x == 3"}, {{"x", "= 3", kFalse, "x == 3"}}},
        ReadCase{"emptyKey", {"= 3"}, {{"", "3", kFalse, "= 3"}}},
        ReadCase{"tabBeforeKey", {"\tgw = 9.8"}, {{"gw", "9.8", kFalse, "gw = 9.8"}}},
        ReadCase{"tabInsideKey", {"gw\t= 9.8"}, {{"gw\t", "9.8", kFalse, "gw\t= 9.8"}}},
        ReadCase{"fullWidthBlankStays",
                 {"\u3000k = v\u3000"},
                 {{"\u3000k", "v\u3000", kFalse, "\u3000k = v\u3000"}}},
        // A backslash that ends a line after another one: one is removed per line, and the
        // remaining one continues again across the blank line.
        ReadCase{"doubleBackslash", {"p = x\\\\", "", "y"}, {{"p", "xy", kFalse, "p = xy"}}},
        ReadCase{
            "japanese", {"desc = \"表能ソ\""}, {{"desc", "表能ソ", kFalse, "desc = \"表能ソ\""}}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ReadKeyValue, UsesOnlyTheFirstCommentCharacter) {
    // Of ";#" only ";" cuts, so "# b" stays in the value and just " ; c" is lost.
    const std::vector<Logical> expected = {{"a", "1 # b", kFalse, "a = 1 # b"}};
    EXPECT_EQ(ReadAll({"a = 1 # b ; c"}, ";#"), expected);
}

TEST(ReadKeyValue, OverwritesEveryFieldOfTheCallersRecord) {
    LineReader reader({"plain"});
    // Each field starts with a value that is wrong for "plain", a line without "=", so one left
    // alone by the read is noticed.
    KeyValueLine line{"old", kTrue, "{old}", "old = {old}"};
    ASSERT_TRUE(ReadKeyValue(reader, line, "#"));
    EXPECT_EQ(line.Key, "plain");
    EXPECT_EQ(line.IsList, kFalse);
    EXPECT_EQ(line.Value, "");
    EXPECT_EQ(line.Line, "plain");
}

TEST(ReadKeyValue, JoinsAHundredKilobyteListOfContinuedLines) {
    std::vector<std::string> physical{"values = {\\"};
    std::string expected = "{";
    for (int i = 0; i < 20000; ++i) {
        const std::string item = std::to_string(i) + ",";
        // The two leading blanks are dropped when the lines are joined, so the expected text is
        // simply the items in a row: 88,890 digits and 20,000 commas between two braces.
        physical.push_back("  " + item + "\\");
        expected += item;
    }
    physical.push_back("}");
    expected += "}";
    LineReader reader(std::move(physical));
    KeyValueLine line;
    ASSERT_TRUE(ReadKeyValue(reader, line, "#"));
    EXPECT_EQ(line.Value, expected);
    EXPECT_EQ(line.IsList, kTrue);
    // One place more than there are items. The comma after 19999 is followed only by the closing
    // brace and must not count as a further item.
    std::vector<std::string> items(20001);
    EXPECT_EQ(SplitList(line.Value, items), 20000);
    EXPECT_EQ(items[0], "0");
    EXPECT_EQ(items[19999], "19999");
}

// Lines of blanks, backslashes, quotes, comments and "=" in every order: the spans found without
// joining must be those ReadKeyValue joins (ReadAll checks them line by line).
TEST(NextLogicalLine, FindsTheLinesReadKeyValueJoins) {
    // The fixed seed gives the same files on every run, so the file number in a failure message is
    // enough to find the case again.
    std::mt19937 random(20261218);
    // The backslash is listed three times among ten pieces to make continued lines, and several
    // backslashes in a row, frequent.
    constexpr std::string_view kPieces[] = {"\\", "\\", "\\", " ",  "a",
                                            "=",  "#",  "\"", "\t", "{1,"};
    for (int file = 0; file < 2000; ++file) {
        // A file has 0 to 7 lines of 0 to 5 pieces each, so empty files and empty lines occur as
        // well.
        std::vector<std::string> physical(random() % 8);
        for (std::string& text : physical) {
            for (auto n = random() % 6; n > 0; --n) text += kPieces[random() % std::size(kPieces)];
        }
        SCOPED_TRACE(file);
        // The result is not needed, as the comparisons are made inside ReadAll.
        ReadAll(physical);
        // The expectations in ReadAll do not end the test, so without this one fault could repeat
        // its messages for the remaining files.
        if (::testing::Test::HasFailure()) break;
    }
}

struct ListCase {
    const char* text;
    std::vector<std::string> items;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << "text '" << c.text << "'"; }

class SplitListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(SplitListTest, SplitsAtEveryComma) {
    // Eight places are more than any case fills, and the filler text shows whether SplitList
    // writes beyond the items it counts.
    std::vector<std::string> items(8, "untouched");
    const std::int32_t count = SplitList(GetParam().text, items);
    ASSERT_EQ(count, static_cast<std::int32_t>(GetParam().items.size()));
    for (std::size_t k = 0; k < GetParam().items.size(); ++k) {
        EXPECT_EQ(items[k], GetParam().items[k]) << "item " << k + 1;
    }
    for (std::size_t k = GetParam().items.size(); k < items.size(); ++k) {
        EXPECT_EQ(items[k], "untouched") << "item " << k + 1;
    }
}

// The views the result lists are read through: the same items, lying in the text itself.
TEST_P(SplitListTest, ViewsGiveTheSameItemsInPlace) {
    // Kept in a named string, because the views point into it and are compared with its bounds
    // below.
    const std::string text = GetParam().text;
    std::vector<std::string_view> items(8, "untouched");
    const std::int32_t count = SplitListViews(text, items);
    ASSERT_EQ(count, static_cast<std::int32_t>(GetParam().items.size()));
    for (std::size_t k = 0; k < GetParam().items.size(); ++k) {
        EXPECT_EQ(items[k], GetParam().items[k]) << "item " << k + 1;
        // An empty view need not point into the text, so the place is checked only for items with
        // content.
        if (!items[k].empty()) {
            EXPECT_GE(items[k].data(), text.data()) << "item " << k + 1;
            EXPECT_LE(items[k].data() + items[k].size(), text.data() + text.size());
        }
    }
    for (std::size_t k = GetParam().items.size(); k < items.size(); ++k) {
        EXPECT_EQ(items[k], "untouched") << "item " << k + 1;
    }
}

// An empty item counts when a comma follows it, but not at the very end: "a,,b" has three items,
// "a," has one and ",," has two. Blanks around items are dropped, and one pair of enclosing braces
// or quotes is removed first, so "{{1},2}" gives "{1}" and "2".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitListTest,
    ::testing::Values(ListCase{"{ 1, 2 , 3 }", {"1", "2", "3"}}, ListCase{"a,,b", {"a", "", "b"}},
                      ListCase{"a,", {"a"}}, ListCase{"{}", {}}, ListCase{"{ }", {}},
                      ListCase{"", {}}, ListCase{",a", {"", "a"}}, ListCase{", a", {"", "a"}},
                      ListCase{" , a", {"", "a"}}, ListCase{"a, ,b", {"a", "", "b"}},
                      ListCase{"\"x\",y", {"x", "y"}},
                      ListCase{"\"a,b\"", {"\"a", "b\""}},  // commas inside quotes still split
                      ListCase{"{1,2", {"{1", "2"}},        // an unclosed brace stays
                      ListCase{"  { 5 }  ", {"5"}}, ListCase{"{{1},2}", {"{1}", "2"}},
                      ListCase{"表, 能 ,ソ", {"表", "能", "ソ"}}, ListCase{",,", {"", ""}}));

// The result is the number of items in the text, not the number stored: four are counted while
// only two fit. A caller can thus see that its array was too short, or pass an empty one just to
// count.
TEST(SplitList, CountsItemsBeyondTheArray) {
    std::vector<std::string> items(2);
    EXPECT_EQ(SplitList("1,2,3,4", items), 4);
    EXPECT_EQ(items[0], "1");
    EXPECT_EQ(items[1], "2");
    EXPECT_EQ(SplitList("1,2,3", std::span<std::string>()), 3);
    std::vector<std::string_view> views(2);
    EXPECT_EQ(SplitListViews("1,2,3,4", views), 4);
    EXPECT_EQ(views[1], "2");
}

}  // namespace
}  // namespace bermwise::text
