// The portable logarithm, exponential and power, and their fast forms by tables: their special
// values and flags, their distance from the system's functions, and the same bits on every
// target (a digest of many results that the Linux and the Windows builds must both reproduce).
#include "engine/core/elementary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace bermwise::engine::portable {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

/// Units in the last place between a and b (both finite, same sign).
std::uint64_t UlpDistance(double a, double b) {
    const auto ua = std::bit_cast<std::uint64_t>(a);
    const auto ub = std::bit_cast<std::uint64_t>(b);
    return ua > ub ? ua - ub : ub - ua;
}

// One implementation of the three functions.
struct Functions {
    const char* name;
    double (*log)(double);
    double (*exp)(double);
    double (*pow)(double, double);
};

const Functions kPortable{"portable", [](double x) { return Log(x); },
                          [](double x) { return Exp(x); },
                          [](double x, double y) { return Pow(x, y); }};
const Functions kFast{"fast", [](double x) { return fast::Log(x); },
                      [](double x) { return fast::Exp(x); },
                      [](double x, double y) { return fast::Pow(x, y); }};

class MathTest : public ::testing::TestWithParam<Functions> {};

TEST_P(MathTest, SpecialValuesAndTheirFlags) {
    const struct {
        const char* name;
        double (*value)(const Functions&);
        double expected;  // NaN: any NaN
        int flags;
    } cases[] = {
        {"Log(1)", [](const Functions& f) { return f.log(1.0); }, 0.0, 0},
        {"Log(0)", [](const Functions& f) { return f.log(0.0); }, -kInf, FE_DIVBYZERO},
        {"Log(-1)", [](const Functions& f) { return f.log(-1.0); }, std::nan(""), FE_INVALID},
        {"Log(inf)", [](const Functions& f) { return f.log(kInf); }, kInf, 0},
        {"Log(smallest subnormal)",
         [](const Functions& f) { return f.log(4.9406564584124654e-324); }, -744.44007192138122, 0},
        {"Exp(0)", [](const Functions& f) { return f.exp(0.0); }, 1.0, 0},
        {"Exp(710)", [](const Functions& f) { return f.exp(710.0); }, kInf, FE_OVERFLOW},
        {"Exp(-746)", [](const Functions& f) { return f.exp(-746.0); }, 0.0, 0},
        {"Exp(-inf)", [](const Functions& f) { return f.exp(-kInf); }, 0.0, 0},
        {"Exp(1)", [](const Functions& f) { return f.exp(1.0); }, 2.718281828459045, 0},
        {"Pow(2, 10)", [](const Functions& f) { return f.pow(2.0, 10.0); }, 1024.0, 0},
        {"Pow(4, 0.5)", [](const Functions& f) { return f.pow(4.0, 0.5); }, 2.0, 0},
        {"Pow(x, 0)", [](const Functions& f) { return f.pow(123.5, 0.0); }, 1.0, 0},
        {"Pow(0, -1)", [](const Functions& f) { return f.pow(0.0, -1.0); }, kInf, FE_DIVBYZERO},
        {"Pow(-8, 0.5)", [](const Functions& f) { return f.pow(-8.0, 0.5); }, std::nan(""),
         FE_INVALID},
        {"Log(2)", [](const Functions& f) { return f.log(2.0); }, 0.69314718055994531, 0},
        {"Log(largest)", [](const Functions& f) { return f.log(1.7976931348623157e308); },
         709.78271289338397, 0},
        {"Log(smallest normal)", [](const Functions& f) { return f.log(2.2250738585072014e-308); },
         -708.39641853226408, 0},
        {"Exp(-707.5)", [](const Functions& f) { return f.exp(-707.5); }, 5.453232991066742e-308,
         0},
        {"Exp(709)", [](const Functions& f) { return f.exp(709.0); }, 8.2184074615549724e+307, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::feclearexcept(FE_ALL_EXCEPT);
        const double got = c.value(GetParam());
        const int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << got;
        } else {
            EXPECT_EQ(got, c.expected);
        }
        EXPECT_EQ(raised, c.flags);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// Arguments over the ranges the models use: stresses and ratios from 1e-6 to 1e7, exponents of
// creep and power laws within +-40 and +-3.
struct Arguments {
    std::mt19937_64 random{20240517};
    double Positive() {
        return std::ldexp(1.0 + static_cast<double>(random() >> 11) * 0x1p-53,
                          static_cast<int>(random() % 44) - 20);
    }
    double Within(double limit) {
        return (static_cast<double>(random() >> 11) * 0x1p-53 * 2.0 - 1.0) * limit;
    }
};

TEST_P(MathTest, WithinOneUnitOfTheSystemsFunctions) {
    const Functions f = GetParam();
    Arguments next;
    for (int i = 0; i < 200000; ++i) {
        const double x = next.Positive();
        const double y = next.Within(40);
        const double z = next.Within(3);
        ASSERT_LE(UlpDistance(f.log(x), std::log(x)), 1u) << x;
        ASSERT_LE(UlpDistance(f.exp(y), std::exp(y)), 1u) << y;
        ASSERT_LE(UlpDistance(f.pow(x, z), std::pow(x, z)), 1u) << x << " " << z;
    }
    // The whole range of each, and the edges where the tables hand over: 1/16 around 1, the
    // reduced argument's ends (0.6875 and 1.375 times powers of two), exponents near +-708.
    for (int i = 0; i < 200000; ++i) {
        const double x = std::ldexp(1.0 + static_cast<double>(next.random() >> 11) * 0x1p-53,
                                    static_cast<int>(next.random() % 2046) - 1022);
        const double y = next.Within(709);
        ASSERT_LE(UlpDistance(f.log(x), std::log(x)), 1u) << x;
        ASSERT_LE(UlpDistance(f.exp(y), std::exp(y)), 1u) << y;
    }
    for (const double edge : {0.9375, 1.0625, 0.6875, 1.375, 0.6875 * 1024, 1.375 / 1024}) {
        double x = edge;
        for (int k = 0; k < 64; ++k) x = std::nextafter(x, 0.0);
        for (int k = 0; k < 128; ++k, x = std::nextafter(x, kInf)) {
            ASSERT_LE(UlpDistance(f.log(x), std::log(x)), 1u) << x;
        }
    }
    for (const double edge : {708.0, -708.0}) {
        double y = edge;
        for (int k = 0; k < 64; ++k) y = std::nextafter(y, 0.0);
        for (int k = 0; k < 128; ++k, y = std::nextafter(y, edge * 2)) {
            ASSERT_LE(UlpDistance(f.exp(y), std::exp(y)), 1u) << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Implementations, MathTest, ::testing::Values(kPortable, kFast),
                         [](const ::testing::TestParamInfo<Functions>& param) {
                             return std::string(param.param.name);
                         });

// FNV-1a over the bits of a million results of each function, computed by the Linux build; the
// Windows build under Wine must reproduce it.
std::uint64_t Digest(const Functions& f) {
    Arguments next;
    std::uint64_t digest = 14695981039346656037ull;
    auto add = [&](double value) {
        digest = (digest ^ std::bit_cast<std::uint64_t>(value)) * 1099511628211ull;
    };
    for (int i = 0; i < 1000000; ++i) {
        const double x = next.Positive();
        add(f.log(x));
        add(f.exp(next.Within(40)));
        add(f.pow(x, next.Within(3)));
    }
    return digest;
}

TEST(PortableMath, TheSameBitsOnEveryTarget) {
    EXPECT_EQ(Digest(kPortable), 7314393774414262298ull);
}

TEST(FastMath, TheSameBitsOnEveryTarget) { EXPECT_EQ(Digest(kFast), 6625408064178862136ull); }

}  // namespace
}  // namespace bermwise::engine::portable
