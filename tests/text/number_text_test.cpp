// Number text to numbers: the lenient reading, the strict reading and the field conversions.
#include "text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "text/flag.h"

namespace bermwise::text {
namespace {

// Holds the number functions of the text library to tables of texts and values. NumericValue reads
// a prefix and falls back to 0, ShortDecimalValue gives a value or declines, and StrictNumber
// takes a whole text or gives nullopt. The later tests start from doubles: ToSingle, ToLong and
// ToShort give nullopt when the target type cannot hold the value. Rows of a table go through one
// parameterized body, while the random test takes its expected values from std::from_chars.
constexpr double kInf = std::numeric_limits<double>::infinity();

struct ValueCase {
    const char* text;
    double value;
};

// GoogleTest finds this overload by argument-dependent lookup and names a failing row by its text;
// a struct without one is printed as raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) { *os << "text '" << c.text << "'"; }

class NumericValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(NumericValueTest, ReadsAsFarAsTheNumberGoes) {
    const double got = NumericValue(GetParam().text);
    // Exact: every expected value is the nearest double of its decimal text.
    EXPECT_EQ(got, GetParam().value) << "text '" << GetParam().text << "'";
    // 0.0 == -0.0 holds, so the comparison above cannot tell them apart. The sign is checked by
    // itself for rows such as "-0" and "-1e-400", which must keep their minus.
    EXPECT_EQ(std::signbit(got), std::signbit(GetParam().value)) << "text '" << GetParam().text;
}

// Overflow is judged on the whole number, not on the written exponent: "0.001e311" is 1e-3 times
// 1e311, so 1e308 and finite, and "1000e-311" is 1e-308 and not zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumericValueTest,
    ::testing::Values(
        ValueCase{"20", 20.0}, ValueCase{".5", 0.5}, ValueCase{"abc", 0.0}, ValueCase{"", 0.0},
        ValueCase{"-1.5", -1.5}, ValueCase{"+12.5", 12.5}, ValueCase{"5.", 5.0},
        ValueCase{"1 2 3", 123.0},        // blanks are dropped anywhere
        ValueCase{"\t- 1\n.2 5", -1.25},  // so are tabs and line feeds
        ValueCase{"1\r2", 1.0},           // a carriage return is another character
        ValueCase{"1.2.3", 1.2},          // the second point ends the number
        ValueCase{"12abc", 12.0}, ValueCase{"1e3", 1000.0}, ValueCase{"1E+3", 1000.0},
        ValueCase{"2.5e-1", 0.25}, ValueCase{"1D2", 100.0}, ValueCase{"1d-2", 0.01},
        ValueCase{"1e", 1.0},  // a letter without digits only ends it
        ValueCase{"1e+", 1.0}, ValueCase{"1ex5", 1.0}, ValueCase{"1 e 2", 100.0},
        ValueCase{"e5", 0.0}, ValueCase{".", 0.0}, ValueCase{"-", 0.0}, ValueCase{"-.5", -0.5},
        ValueCase{"+-1", 0.0}, ValueCase{"&H10", 0.0},  // no radix prefixes
        ValueCase{"1,5", 1.0},                          // no grouping, no decimal comma
        ValueCase{"0.1", 0.1}, ValueCase{"9.8", 9.8}, ValueCase{"-0", -0.0},
        ValueCase{"0.000000000000000000000000000001", 1e-30},
        ValueCase{"123456789012345678901234567890", 1.2345678901234568e29},
        ValueCase{"1e308", 1e308}, ValueCase{"1e309", kInf}, ValueCase{"-1e400", -kInf},
        ValueCase{"1e99999999999999999999", kInf},  // the exponent saturates, no wrap
        ValueCase{"0.001e311", 1e308}, ValueCase{"1000e-311", 1e-308}, ValueCase{"1e-400", 0.0},
        ValueCase{"-1e-400", -0.0}, ValueCase{"0e999", 0.0}, ValueCase{"4.9e-324", 4.9e-324},
        ValueCase{"1.5e", 1.5}));

// The writers' texts are read by a short exact way (at most 15 digits, exponent within 22); it
// must give the correctly rounded double the full conversion gives, for every form the project
// and result writers produce and at the edges of the short way.
TEST(NumericValue, ShortDecimalsAreTheFullConversionsDouble) {
    std::mt19937_64 random(77);
    // The text must not be empty, as front() is read at once. The minus is taken off before
    // from_chars and put back by negation, so "-0.000" becomes -0.0.
    auto expectSame = [](const std::string& text) {
        double full = 0.0;
        const bool negative = text.front() == '-';
        const char* first = text.data() + (negative ? 1 : 0);
        std::from_chars(first, text.data() + text.size(), full, std::chars_format::general);
        if (negative) full = -full;
        // Bit patterns are compared so that -0.0 and 0.0 count as different. ASSERT_EQ returns
        // from this lambda only, and the loops below go on with their next text.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(NumericValue(text)),
                  std::bit_cast<std::uint64_t>(full))
            << text;
    };
    for (int n = 0; n < 300000; ++n) {
        // The shift keeps 53 random bits, which a double holds exactly, and ldexp scales them into
        // [0, 1). The power of ten runs from 1e-20 to 1e19, so x stays well inside the float
        // range.
        const double x = std::ldexp(static_cast<double>(random() >> 11), -53) *
                         std::pow(10.0, static_cast<int>(random() % 40) - 20);
        const float f = static_cast<float>(n % 2 ? -x : x);
        expectSame(FormatReal(f, 3, true));
        expectSame(FormatScientific(f));
        char text[40];
        std::snprintf(text, sizeof text, "%.*g", 1 + static_cast<int>(random() % 17), x);
        expectSame(text);
    }
    // A whole number of 15 digits is below 2^53, and 10^22 is the largest power of ten a double
    // holds exactly, so texts on either side of both limits are tried. 9007199254740993 is 2^53 +
    // 1, halfway between two doubles, and rounds to the even 9007199254740992.
    for (const char* text : {"123456789012345", "1234567890123456", "0.000000000000000000001",
                             "1e22", "1e23", "9007199254740993", "0.1E-22", "5E-324", "-0.000",
                             "00000000000000000000012.5", "1.5E+3", "4.9406564584124654E-324"}) {
        expectSame(text);
    }
}

// The short way is taken only for the forms it reads exactly; everything else is left to the
// full conversion (and its lenient rules), so the two can never disagree.
TEST(ShortDecimalValue, TakesOnlyTheWritersFormsWithinItsRange) {
    double value = 0;
    for (const char* text : {"1.5D3", "1e23", "1234567890123456", " 1", "1 ", "", "-", ".", "1e",
                             "1.2.3", "+-1", "0x10", "1e-23", "inf"}) {
        EXPECT_FALSE(ShortDecimalValue(text, value)) << text;
    }
    const struct {
        const char* text;
        double value;
    } taken[] = {{"-0.12345", -0.12345},  {"1.23457E-3", 1.23457e-3},
                 {"+20.000", 20.0},       {"123456789012345", 123456789012345.0},
                 {"9.999E+22", 9.999e22}, {".5", 0.5}};
    for (const auto& c : taken) {
        ASSERT_TRUE(ShortDecimalValue(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(NumericValue, ReadsAHugeRunOfDigitsAsOverflow) {
    // The overflow comes from digits alone, without an exponent: this text is 1e400, above the
    // largest double of about 1.8e308. The next one is 1e-401, below the smallest subnormal.
    EXPECT_EQ(NumericValue("1" + std::string(400, '0')), kInf);
    EXPECT_EQ(NumericValue("0." + std::string(400, '0') + "1"), 0.0);
}

struct StrictCase {
    const char* text;
    // nullopt means that the text is refused. Zero is a value of its own: "1e-400" expects 0.0 and
    // "abc" expects nullopt, though NumericValue gives 0 for both.
    std::optional<double> value;
};

void PrintTo(const StrictCase& c, std::ostream* os) { *os << "text '" << c.text << "'"; }

class StrictNumberTest : public ::testing::TestWithParam<StrictCase> {};

TEST_P(StrictNumberTest, AcceptsOnlyPlainDecimalNumbers) {
    EXPECT_EQ(StrictNumber(GetParam().text), GetParam().value) << "text '" << GetParam().text;
}

// Blanks around the number are accepted, but not between its digits, and a tab or full-width blank
// in front is refused. "1e400" is refused where NumericValue gives infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictNumberTest,
    ::testing::Values(StrictCase{"10", 10.0}, StrictCase{"  10  ", 10.0}, StrictCase{"-0.5", -0.5},
                      StrictCase{"+3", 3.0}, StrictCase{".5", 0.5}, StrictCase{"5.", 5.0},
                      StrictCase{"1e3", 1000.0}, StrictCase{"1E-2", 0.01},
                      StrictCase{"2.5e+1", 25.0},
                      StrictCase{"1e-400", 0.0},  // underflow is a tiny number: zero
                      StrictCase{"", std::nullopt}, StrictCase{"   ", std::nullopt},
                      StrictCase{".", std::nullopt}, StrictCase{"-", std::nullopt},
                      StrictCase{"10abc", std::nullopt}, StrictCase{"abc", std::nullopt},
                      StrictCase{"1 0", std::nullopt}, StrictCase{"\t10", std::nullopt},
                      StrictCase{"1e", std::nullopt}, StrictCase{"1e+", std::nullopt},
                      StrictCase{"1D2", std::nullopt}, StrictCase{"&H10", std::nullopt},
                      StrictCase{"1,000", std::nullopt}, StrictCase{"1.2.3", std::nullopt},
                      StrictCase{"inf", std::nullopt}, StrictCase{"nan", std::nullopt},
                      StrictCase{"0x10", std::nullopt}, StrictCase{"--1", std::nullopt},
                      StrictCase{"1e400", std::nullopt},  // beyond the double range
                      StrictCase{"\u3000"
                                 "1",
                                 std::nullopt}));

TEST(ToSingle, GivesTheNearestFloatInsideTheRange) {
    EXPECT_EQ(ToSingle(0.1), 0.1f);
    EXPECT_EQ(ToSingle(-9.8), -9.8f);
    EXPECT_EQ(ToSingle(1e-50), 0.0f);  // below the smallest float: zero, not an error
    // The largest float is 2^128 - 2^104 and floats there are 2^104 apart, so the halfway point
    // above it is 2^103 further on. Doubles of this size are 2^75 apart, which makes the last
    // value tested the one just under halfway.
    constexpr double kLargest = std::numeric_limits<float>::max();
    EXPECT_EQ(ToSingle(kLargest), std::numeric_limits<float>::max());
    EXPECT_EQ(ToSingle(-kLargest), -std::numeric_limits<float>::max());
    // Just under half a step above the largest float still rounds down to it.
    EXPECT_EQ(ToSingle(kLargest + 0x1p103 - 0x1p75), std::numeric_limits<float>::max());
}

TEST(ToSingle, RefusesWhatNoFloatHolds) {
    // The third value is exactly halfway between the largest float and 2^128; a tie would go to
    // the even 2^128, which no float holds. NaN is refused like the infinities.
    for (const double value : {3.5e38, -3.5e38, 0x1.fffffep127 + 0x1p103, 1e300, kInf, -kInf,
                               std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_EQ(ToSingle(value), std::nullopt) << value;
    }
}

struct IntegerCase {
    double value;
    std::optional<std::int32_t> asLong;
    std::optional<std::int16_t> asShort;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.value; }

class IntegerConversionTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(IntegerConversionTest, RoundsHalvesToEvenThenChecksTheRange) {
    EXPECT_EQ(ToLong(GetParam().value), GetParam().asLong) << GetParam().value;
    EXPECT_EQ(ToShort(GetParam().value), GetParam().asShort) << GetParam().value;
}

// The range is checked on the rounded value: 32767.5 rounds to the even 32768, which fits 32 bits
// but not 16, while -32768.5 rounds to -32768 and fits both. 2.4999999999999996 and
// 2.5000000000000004 are the doubles next to 2.5, so only an exact half goes to even.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerConversionTest,
    ::testing::Values(IntegerCase{0.0, 0, 0}, IntegerCase{10.0, 10, 10}, IntegerCase{0.5, 0, 0},
                      IntegerCase{1.5, 2, 2}, IntegerCase{2.5, 2, 2}, IntegerCase{10.5, 10, 10},
                      IntegerCase{-0.5, 0, 0}, IntegerCase{-1.5, -2, -2}, IntegerCase{-2.5, -2, -2},
                      IntegerCase{2.4999999999999996, 2, 2}, IntegerCase{2.5000000000000004, 3, 3},
                      IntegerCase{-7.6, -8, -8}, IntegerCase{32767.0, 32767, 32767},
                      IntegerCase{32767.4, 32767, 32767}, IntegerCase{32767.5, 32768, std::nullopt},
                      IntegerCase{-32768.5, -32768, -32768},
                      IntegerCase{-32768.6, -32769, std::nullopt},
                      IntegerCase{2147483647.0, 2147483647, std::nullopt},
                      IntegerCase{2147483647.5, std::nullopt, std::nullopt},
                      IntegerCase{-2147483648.5, -2147483647 - 1, std::nullopt},
                      IntegerCase{-2147483648.6, std::nullopt, std::nullopt},
                      IntegerCase{1e300, std::nullopt, std::nullopt},
                      IntegerCase{kInf, std::nullopt, std::nullopt},
                      IntegerCase{-kInf, std::nullopt, std::nullopt},
                      IntegerCase{std::numeric_limits<double>::quiet_NaN(), std::nullopt,
                                  std::nullopt}));

TEST(Flags, FollowTheHostsConvention) {
    EXPECT_EQ(ToFlag(2), kTrue);
    EXPECT_EQ(ToFlag(-1), kTrue);
    EXPECT_EQ(ToFlag(0), kFalse);
    EXPECT_EQ(ToFlag(0.0), kFalse);
    // 32768 is beyond a signed 16-bit integer, so the result has to be wider than that.
    EXPECT_EQ(AbsInteger(-32768), 32768);
    EXPECT_EQ(AbsInteger(5), 5);
    EXPECT_EQ(LargerOf(2, 3), 3);
    EXPECT_EQ(LargerOf(-1.5, -2.5), -1.5);
}

}  // namespace
}  // namespace bermwise::text
