// Real numbers to text: FormatReal's fixed and exponent forms, the result file's scientific
// form, and their rounding (15 significant digits first, then half away from zero).
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "text/number_text.h"
#include "text/text_detail.h"

namespace bermwise::text {
namespace {

struct RealCase {
    double value;
    const char* text;
};

void PrintTo(const RealCase& c, std::ostream* os) { *os << c.value << " -> " << c.text; }

class FormatRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatRealTest, ThreeDecimalsUpToTwoMore) {
    EXPECT_EQ(FormatReal(GetParam().value, 3, true), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    FixedForm, FormatRealTest,
    ::testing::Values(RealCase{0.0, "0.000"},  // zero is the bare mask
                      RealCase{-0.0, "0.000"}, RealCase{20.0, "20.000"}, RealCase{0.1, "0.100"},
                      RealCase{1.23456, "1.23456"}, RealCase{1.234567, "1.23457"},
                      RealCase{-2.0, "-2.000"},
                      RealCase{0.01, "0.010"},  // smallest value in fixed form
                      RealCase{-0.01, "-0.010"},
                      RealCase{0.0625, "0.0625"},  // zeros beyond the third decimal go
                      RealCase{0.1234, "0.1234"}, RealCase{100.0, "100.000"},
                      RealCase{1234.5, "1234.500"}, RealCase{9999.999994, "9999.99999"},
                      RealCase{0.012345678, "0.01235"}, RealCase{-15.123449, "-15.12345"}));

INSTANTIATE_TEST_SUITE_P(
    HalvesAndCarries, FormatRealTest,
    ::testing::Values(
        // Below the half in binary, a half at 15 digits: rounded up all the same.
        RealCase{0.123455, "0.12346"}, RealCase{1.000005, "1.00001"},
        RealCase{-0.123455, "-0.12346"},
        RealCase{9999.999995, "10000.000"},  // the carry adds a digit and stays fixed
        RealCase{9999.9999999, "10000.000"},
        RealCase{0.0099999999999, "1.000E-2"},  // exponent form carries into the next power
        RealCase{0.00999999999, "1.000E-2"}, RealCase{9.999995, "10.000"},
        RealCase{0.099999999, "0.100"}));

INSTANTIATE_TEST_SUITE_P(
    ExponentForm, FormatRealTest,
    ::testing::Values(RealCase{0.00999, "9.990E-3"},  // just below 0.01
                      RealCase{-0.00999, "-9.990E-3"},
                      RealCase{12345.0, "1.2345E4"},  // 10000 and above
                      RealCase{10000.0, "1.000E4"}, RealCase{123456789.0, "1.23457E8"},
                      RealCase{123456.5, "1.23457E5"}, RealCase{1e10, "1.000E10"},
                      RealCase{-2.5e-7, "-2.500E-7"}, RealCase{1e-300, "1.000E-300"},
                      RealCase{1.7976931348623157e308, "1.79769E308"},
                      RealCase{5e-324, "4.94066E-324"}, RealCase{0.001234567, "1.23457E-3"}));

struct DigitsCase {
    double value;
    std::int32_t digits;
    bool extra;
    const char* text;
};

void PrintTo(const DigitsCase& c, std::ostream* os) {
    *os << c.value << " digits " << c.digits << (c.extra ? " extra" : "") << " -> " << c.text;
}

class FormatRealDigitsTest : public ::testing::TestWithParam<DigitsCase> {};

TEST_P(FormatRealDigitsTest, FollowsTheMask) {
    const DigitsCase& c = GetParam();
    EXPECT_EQ(FormatReal(c.value, c.digits, c.extra), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    OtherMasks, FormatRealDigitsTest,
    ::testing::Values(DigitsCase{1.23456, 3, false, "1.235"}, DigitsCase{2.0005, 3, false, "2.001"},
                      DigitsCase{2.675, 2, false, "2.68"}, DigitsCase{0.0, 3, false, "0.000"},
                      DigitsCase{0.0, 0, true, "0.0"},    // digits 0 means one decimal
                      DigitsCase{1.25, 0, false, "1.3"},  // 1 <= |x| < 100 with one decimal
                      DigitsCase{0.5, 0, false, "5.0E-1"}, DigitsCase{99.96, 0, false, "100.0"},
                      DigitsCase{100.0, 0, true, "1.0E2"}, DigitsCase{1.25, 1, true, "1.25"},
                      DigitsCase{0.001, 5, false, "0.00100"},  // 10^-4 <= |x| < 10^6
                      DigitsCase{123456.0, 5, false, "123456.00000"},
                      DigitsCase{0.1, 2, false, "0.10"}, DigitsCase{0.001, 2, false, "1.00E-3"},
                      DigitsCase{123.0, -2, false, "1.23E2"},  // a negative count: never fixed form
                      DigitsCase{0.0, -2, false, "0.00"}));

TEST(FormatReal, AppendsToWhatIsThere) {
    std::string text = "h=";
    AppendFormatReal(text, 12.5, 3, true);
    text += ",";
    AppendFormatReal(text, -0.00999, 3, true);
    EXPECT_EQ(text, "h=12.500,-9.990E-3");
}

TEST(FormatReal, GivesFixedTextsForValuesThatAreNoNumbers) {
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::infinity(), 3, true), "Inf");
    EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity(), 3, true), "-Inf");
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::quiet_NaN(), 3, true), "NaN");
    EXPECT_EQ(FormatScientific(-std::numeric_limits<double>::infinity()), "-Inf");
}

TEST(FormatReal, BoundsAbsurdDigitCounts) {
    // 99 decimals at most: the text stays within the writer's buffer.
    EXPECT_EQ(FormatReal(0.0, 1000, false), "0." + std::string(99, '0'));
    EXPECT_EQ(FormatReal(1.5, 1000, false), "1.5" + std::string(98, '0'));
    EXPECT_EQ(FormatReal(1.5, -1000, false), "1.5" + std::string(98, '0') + "E0");
}

class FormatScientificTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatScientificTest, OneDigitThreeDecimalsSignedExponent) {
    EXPECT_EQ(FormatScientific(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FormatScientificTest,
    ::testing::Values(RealCase{12.3456, "1.235E+1"}, RealCase{-0.0123, "-1.230E-2"},
                      RealCase{0.0, "0.000E+0"}, RealCase{-0.0, "0.000E+0"},
                      RealCase{-0.25, "-2.500E-1"}, RealCase{1.0, "1.000E+0"},
                      RealCase{1.2345, "1.235E+0"},  // a half after 15 digits: up
                      RealCase{0.00012345, "1.235E-4"}, RealCase{1.23449, "1.234E+0"},
                      RealCase{9.9995, "1.000E+1"},  // the carry moves the exponent
                      RealCase{-9.99999e-5, "-1.000E-4"}, RealCase{123456.0, "1.235E+5"},
                      RealCase{1e100, "1.000E+100"}, RealCase{1.5e-7, "1.500E-7"},
                      RealCase{-1.7976931348623157e308, "-1.798E+308"}));

TEST(FormatScientific, AppendsToWhatIsThere) {
    std::string row = "1,";
    AppendFormatScientific(row, 0.5);
    row += ",";
    AppendFormatScientific(row, -1250.0);
    EXPECT_EQ(row, "1,5.000E-1,-1.250E+3");
}

}  // namespace
}  // namespace bermwise::text

// The quick way to 15 digits must agree with the exact conversion everywhere, most of all next
// to the halves where it hands over, and across the decades of every inexact power of ten.
TEST(FifteenDigits, AgreesWithTheExactConversion) {
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-9, 16);
    auto expectSame = [](double x) {
        char quick[15];
        char exact[15];
        int quickExponent = 0;
        int exactExponent = 0;
        bermwise::text::detail::FifteenDigits(x, quick, quickExponent);
        bermwise::text::detail::FifteenDigitsExact(x, exact, exactExponent);
        ASSERT_EQ(std::string(quick, 15), std::string(exact, 15)) << x;
        ASSERT_EQ(quickExponent, exactExponent) << x;
    };
    for (int n = 0; n < 300000; ++n) {
        expectSame(mantissa(random) * std::pow(10.0, decade(random)));
        // Floats widened to doubles are what the project writer sees most.
        expectSame(static_cast<float>(mantissa(random)) * std::pow(10.0, decade(random) % 6));
    }
    for (int e = -8; e <= 15; ++e) {
        const double power = std::pow(10.0, e);
        double below = power;
        double above = power;
        for (int step = 0; step < 4; ++step) {
            below = std::nextafter(below, 0.0);
            above = std::nextafter(above, 1e300);
            expectSame(below);
            expectSame(above);
        }
        expectSame(power);
        // Values whose 16th digit is a 5: the scaled fraction sits at one half.
        expectSame(1.234567890123455 * power);
        expectSame(9.999999999999995 * power);
    }
}

// FormatReal(x, 3, true) forms its text from the 15-digit integer; it must give the general
// way's text, most of all where the form changes (0.01, 10000) and where rounding carries.
TEST(FormatReal, QuickProjectFormAgreesWithTheDigitString) {
    std::mt19937_64 random(1218);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-5, 6);
    auto expectSame = [](double x) {
        ASSERT_EQ(bermwise::text::FormatReal(x, 3, true),
                  bermwise::text::detail::FormatRealByDigitString(x, 3, true))
            << x;
    };
    for (int n = 0; n < 200000; ++n) {
        double x = mantissa(random) * std::pow(10.0, decade(random));
        if (n % 2) x = -x;
        if (n % 3 == 0) x = std::round(x * 1e5) / 1e5 + 0.000005;  // halves at the fifth decimal
        expectSame(x);
    }
    for (double edge : {0.01, 10000.0, 9999.999995, 9999.99999499, 0.0099999995, 0.099999995,
                        9.999995, 99999.95, 0.0, -0.0, 1e-300, 1e300}) {
        double below = edge;
        double above = edge;
        for (int step = 0; step < 3; ++step) {
            below = std::nextafter(below, -1e308);
            above = std::nextafter(above, 1e308);
            expectSame(below);
            expectSame(above);
        }
        expectSame(edge);
    }
}

// The result file tests the floating-point fault flags once per line, before the numbers are
// formed, and no longer clears them after: the scientific form must raise none, at the ends of
// the range and at ties too.
TEST(FormatScientific, RaisesNoFloatingPointFlag) {
    for (double x : {4.9406564584124654e-324, 2.2250738585072014e-308, 1.7976931348623157e308,
                     1234567890123455.0, 100000000000000.5, 0.1, -9.9995, 1e-7, 1e15, -0.0}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::string text = bermwise::text::FormatScientific(x);
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID | FE_UNDERFLOW), 0)
            << x << " -> " << text;
    }
}

// The result file's form takes its four digits straight from the quick 15-digit integer; it
// must round exactly as the digit string of the exact conversion does.
TEST(FormatScientific, QuickDigitsRoundAsTheExactDigitString) {
    std::mt19937_64 random(4711);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    std::uniform_int_distribution<int> decade(-8, 15);
    auto reference = [](double x) {
        char digits[15];
        int exponent = 0;
        bermwise::text::detail::FifteenDigitsExact(std::fabs(x), digits, exponent);
        long four = (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 +
                    (digits[3] - '0') + (digits[4] >= '5' ? 1 : 0);
        if (four == 10000) {
            four = 1000;
            ++exponent;
        }
        std::string text = x < 0 ? "-" : "";
        text += std::to_string(four / 1000) + "." + std::to_string(four % 1000 + 1000).substr(1);
        return text + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
    };
    for (int n = 0; n < 200000; ++n) {
        double x = mantissa(random) * std::pow(10.0, decade(random));
        if (n % 2) x = -x;
        if (n % 3 == 0) x = std::round(x * 1e4) / 1e4 + 0.00005;  // halves at the fourth digit
        if (x == 0.0) continue;
        ASSERT_EQ(bermwise::text::FormatScientific(x), reference(x)) << x;
    }
    EXPECT_EQ(bermwise::text::FormatScientific(9.9995), "1.000E+1");
    EXPECT_EQ(bermwise::text::FormatScientific(-9.99949999), "-9.999E+0");
}
