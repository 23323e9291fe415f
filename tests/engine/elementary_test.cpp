// The portable logarithm, exponential and power: their special values and flags, their
// distance from the system's functions, and the same bits on every target (a digest of many
// results that the Linux and the Windows builds must both reproduce).
#include "engine/core/elementary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace bermwise::engine::portable {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

/// Units in the last place between a and b (both finite, same sign).
std::uint64_t UlpDistance(double a, double b) {
    const auto ua = std::bit_cast<std::uint64_t>(a);
    const auto ub = std::bit_cast<std::uint64_t>(b);
    return ua > ub ? ua - ub : ub - ua;
}

TEST(PortableMath, SpecialValuesAndTheirFlags) {
    const struct {
        const char* name;
        double (*value)();
        double expected;  // NaN: any NaN
        int flags;
    } cases[] = {
        {"Log(1)", [] { return Log(1.0); }, 0.0, 0},
        {"Log(0)", [] { return Log(0.0); }, -kInf, FE_DIVBYZERO},
        {"Log(-1)", [] { return Log(-1.0); }, std::nan(""), FE_INVALID},
        {"Log(inf)", [] { return Log(kInf); }, kInf, 0},
        {"Log(smallest subnormal)", [] { return Log(4.9406564584124654e-324); },
         -744.44007192138122, 0},
        {"Exp(0)", [] { return Exp(0.0); }, 1.0, 0},
        {"Exp(710)", [] { return Exp(710.0); }, kInf, FE_OVERFLOW},
        {"Exp(-746)", [] { return Exp(-746.0); }, 0.0, 0},
        {"Exp(-inf)", [] { return Exp(-kInf); }, 0.0, 0},
        {"Exp(1)", [] { return Exp(1.0); }, 2.718281828459045, 0},
        {"Pow(2, 10)", [] { return Pow(2.0, 10.0); }, 1024.0, 0},
        {"Pow(4, 0.5)", [] { return Pow(4.0, 0.5); }, 2.0, 0},
        {"Pow(x, 0)", [] { return Pow(123.5, 0.0); }, 1.0, 0},
        {"Pow(0, -1)", [] { return Pow(0.0, -1.0); }, kInf, FE_DIVBYZERO},
        {"Pow(-8, 0.5)", [] { return Pow(-8.0, 0.5); }, std::nan(""), FE_INVALID},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::feclearexcept(FE_ALL_EXCEPT);
        const double got = c.value();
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

TEST(PortableMath, WithinOneUnitOfTheSystemsFunctions) {
    Arguments next;
    for (int i = 0; i < 200000; ++i) {
        const double x = next.Positive();
        const double y = next.Within(40);
        const double z = next.Within(3);
        ASSERT_LE(UlpDistance(Log(x), std::log(x)), 1u) << x;
        ASSERT_LE(UlpDistance(Exp(y), std::exp(y)), 1u) << y;
        ASSERT_LE(UlpDistance(Pow(x, z), std::pow(x, z)), 1u) << x << " " << z;
    }
}

TEST(PortableMath, TheSameBitsOnEveryTarget) {
    // FNV-1a over the bits of a million results of each function, computed by the Linux build;
    // the Windows build under Wine must reproduce it.
    Arguments next;
    std::uint64_t digest = 14695981039346656037ull;
    auto add = [&](double value) {
        digest = (digest ^ std::bit_cast<std::uint64_t>(value)) * 1099511628211ull;
    };
    for (int i = 0; i < 1000000; ++i) {
        const double x = next.Positive();
        add(Log(x));
        add(Exp(next.Within(40)));
        add(Pow(x, next.Within(3)));
    }
    EXPECT_EQ(digest, 7314393774414262298ull);
}

}  // namespace
}  // namespace bermwise::engine::portable
