// The integer way to 15 significant digits held to the standard library's exact conversion over
// tens of millions of doubles of every class the result file and the project writer can meet:
// random bit patterns over the whole range, subnormals, the neighbourhood of every power of ten
// and of every decade's carry, exact decimal ties at the 16th digit and their neighbours, and
// floats widened to doubles. The result file's four-digit form and the project file's form are
// checked on the same values.
// A run takes some seconds in the release build (label "exhaustive").
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "text/number_text.h"
#include "text/text_detail.h"

namespace bermwise::text {
namespace {

/// The result file's form built from the exact digit string: four digits rounded half away
/// from zero on the fifth.
std::string ReferenceScientific(double x, const char* digits, int exponent) {
    long four = (digits[0] - '0') * 1000 + (digits[1] - '0') * 100 + (digits[2] - '0') * 10 +
                (digits[3] - '0') + (digits[4] >= '5' ? 1 : 0);
    if (four == 10000) {
        four = 1000;
        ++exponent;
    }
    std::string text = std::signbit(x) ? "-" : "";
    text += std::to_string(four / 1000) + "." + std::to_string(four % 1000 + 1000).substr(1);
    return text + "E" + (exponent < 0 ? "-" : "+") + std::to_string(std::abs(exponent));
}

/// Counts the values checked and stops a class at its first disagreement, with the value.
class Checker {
public:
    /// False at the first value whose digits, exponent or scientific text disagree.
    bool Check(double x) {
        ++count_;
        const double magnitude = std::fabs(x);
        char quick[15];
        char exact[15];
        int quickExponent = 0;
        int exactExponent = 0;
        detail::FifteenDigits(magnitude, quick, quickExponent);
        detail::FifteenDigitsExact(magnitude, exact, exactExponent);
        if (std::string_view(quick, 15) != std::string_view(exact, 15) ||
            quickExponent != exactExponent) {
            ADD_FAILURE() << "15 digits of " << Hex(x) << ": " << std::string(quick, 15) << "e"
                          << quickExponent << ", exact " << std::string(exact, 15) << "e"
                          << exactExponent;
            return false;
        }
        // Half of the values also through the result file's writer, the other half through
        // the project file's form against its general way (both share the digits, and the
        // time is better spent on more values).
        if ((count_ & 1) != 0) {
            const std::string written = FormatReal(x, 3, true);
            const std::string expected = detail::FormatRealByDigitString(x, 3, true);
            if (written != expected) {
                ADD_FAILURE() << "project form of " << Hex(x) << ": " << written
                              << ", digit string " << expected;
                return false;
            }
        } else {
            return ScientificAgrees(x, exact, exactExponent);
        }
        return true;
    }
    /// False when the scientific text of x disagrees with the one from its exact digits.
    bool CheckScientific(double x) {
        ++count_;
        char exact[15];
        int exactExponent = 0;
        detail::FifteenDigitsExact(std::fabs(x), exact, exactExponent);
        return ScientificAgrees(x, exact, exactExponent);
    }
    [[nodiscard]] long long Count() const { return count_; }

private:
    static bool ScientificAgrees(double x, const char* exact, int exactExponent) {
        // The result file tests the fault flags once per step, after its numbers are made and
        // before they are formed: the formatting must raise none of its own.
        std::feclearexcept(FE_ALL_EXCEPT);
        const std::string written = FormatScientific(x);
        if (std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID | FE_UNDERFLOW) != 0) {
            ADD_FAILURE() << "formatting " << Hex(x) << " raised a floating-point flag";
            return false;
        }
        const std::string expected = ReferenceScientific(x, exact, exactExponent);
        if (written != expected) {
            ADD_FAILURE() << "scientific form of " << Hex(x) << ": " << written << ", exact "
                          << expected;
            return false;
        }
        return true;
    }

    static std::string Hex(double x) {
        char text[64];
        std::snprintf(text, sizeof text, "%a (%.17g)", x, x);
        return text;
    }
    long long count_ = 0;
};

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

/// The positive finite doubles within ulps of the nearest double to a decimal text, through
/// check; false at the first that check refuses (none for a text beyond the doubles).
template <class Check>
bool AroundTheNearestDouble(const char* text, int ulps, Check&& check) {
    const double centre = std::strtod(text, nullptr);
    if (centre == 0.0 || !std::isfinite(centre)) return true;
    const auto bits = std::bit_cast<std::uint64_t>(centre);
    for (int u = -ulps; u <= ulps; ++u) {
        const double x = FromBits(bits + static_cast<std::uint64_t>(u));
        if (x > 0 && std::isfinite(x) && !check(x)) return false;
    }
    return true;
}

TEST(FifteenDigitsEveryClass, RandomDoublesOverTheWholeRange) {
    Checker check;
    std::mt19937_64 random(1);
    while (check.Count() < 12'000'000) {
        // A random sign, biased exponent 1 .. 2046 and fraction: every normal double is as
        // likely as any other of its binade, and every binade as likely as any other.
        const std::uint64_t bits = random() & ~(0x7ffULL << 52);
        const std::uint64_t biased = 1 + random() % 2046;
        if (!check.Check(FromBits(bits | (biased << 52)))) return;
    }
}

TEST(FifteenDigitsEveryClass, Subnormals) {
    Checker check;
    for (std::uint64_t fraction = 1; fraction < 5000; ++fraction) {
        if (!check.Check(FromBits(fraction))) return;
        if (!check.Check(FromBits((1ULL << 52) - fraction))) return;  // the largest ones
    }
    std::mt19937_64 random(2);
    while (check.Count() < 3'000'000) {
        const int width = 1 + static_cast<int>(random() % 52);  // every scale of the fraction
        const std::uint64_t fraction = (random() >> (64 - width)) | 1;
        if (!check.Check(FromBits(fraction))) return;
    }
}

// Around the nearest double to every power of ten, where the decade changes, and around
// 9.999999999999995 * 10^e, where rounding carries into the next decade.
TEST(FifteenDigitsEveryClass, NearEveryPowerOfTenAndDecadeCarry) {
    Checker check;
    constexpr int kUlps = 2000;
    for (int e = -323; e <= 308; ++e) {
        for (const char* pattern : {"1e%d", "9.999999999999995e%d", "9.9995e%d"}) {
            char text[40];
            std::snprintf(text, sizeof text, pattern, e);
            if (!AroundTheNearestDouble(text, kUlps, [&](double x) { return check.Check(x); }))
                return;
        }
    }
    EXPECT_GT(check.Count(), 7'000'000);
}

// The doubles whose exact decimal value has 16 significant digits ending in 5, an exact half
// of the 15th digit: o / 2^(k+1) for odd o with 5^k dividing the 16 digits (k = 0 .. 22), the
// 16-digit integers ending in 5 and the 17-digit multiples of 50 below 2^54; each with its two
// neighbours on either side, which the tie must not swallow.
TEST(FifteenDigitsEveryClass, ExactDecimalTiesAndTheirNeighbours) {
    Checker check;
    std::mt19937_64 random(3);
    const double twoTo53 = 9007199254740992.0;
    long long ties = 0;
    while (check.Count() < 6'000'000) {
        const int k = static_cast<int>(random() % 25) - 2;  // -2 .. 22
        double x = 0;
        if (k >= 0) {
            // x = o * 5^k / (2 * 10^k): 2x * 10^k = o * 5^k must be an odd 16-digit number.
            const double five = std::pow(5.0, k);
            const auto lowest = static_cast<std::uint64_t>(std::ceil(2e14 / five));
            const auto highest = static_cast<std::uint64_t>(std::floor(2e15 / five));
            if (highest <= lowest) continue;
            const std::uint64_t o = (lowest + random() % (highest - lowest)) | 1;
            if (static_cast<double>(o) >= twoTo53) continue;
            x = std::ldexp(static_cast<double>(o), -(k + 1));
        } else if (k == -1) {
            const std::uint64_t n = 100'000'000'000'000ULL + random() % 800'719'925'474'099ULL;
            x = static_cast<double>(10 * n + 5);  // 16 digits ending in 5, below 2^53
        } else {
            const std::uint64_t n = 100'000'000'000'000ULL + random() % 80'000'000'000'000ULL;
            x = static_cast<double>(100 * n + 50);  // 50 * odd or even, exact below 2^54 * 2
        }
        ++ties;
        const auto bits = std::bit_cast<std::uint64_t>(x);
        for (std::uint64_t b : {bits - 2, bits - 1, bits, bits + 1, bits + 2}) {
            if (!check.Check(FromBits(b)) || !check.Check(-FromBits(b))) return;
        }
    }
    EXPECT_GT(ties, 500'000);
}

// Around every half of the result file's fourth digit, d.ddd5 * 10^e: there the 15 digits of a
// double just below the half end in 5000000000 and round up, while the double itself lies below
// the half; a hundred doubles either side reach beyond the band where that can happen.
TEST(FifteenDigitsEveryClass, HalvesOfTheFourthDigitAndTheirNeighbours) {
    Checker check;
    std::mt19937_64 random(5);
    constexpr int kUlps = 100;
    long long halves = 0;
    while (check.Count() < 6'000'000) {
        const auto four = static_cast<int>(1000 + random() % 9000);  // d.ddd
        const int e = static_cast<int>(random() % 629) - 320;
        char text[40];
        std::snprintf(text, sizeof text, "%d.%03d5e%d", four / 1000, four % 1000, e);
        ++halves;
        // Every other one negative: the sign is written by the same way.
        bool negative = false;
        if (!AroundTheNearestDouble(text, kUlps, [&](double x) {
                negative = !negative;
                return check.CheckScientific(negative ? -x : x);
            }))
            return;
    }
    EXPECT_GT(halves, 25'000);
}

TEST(FifteenDigitsEveryClass, FloatsWidenedToDoubles) {
    Checker check;
    // Every float of the decades the results live in most, 1e-6 .. 1e4, one in 7 ...
    for (float f = 1e-6F; f < 1e4F;) {
        if (!check.Check(static_cast<double>(f))) return;
        auto bits = std::bit_cast<std::uint32_t>(f);
        bits += 7;
        f = std::bit_cast<float>(bits);
    }
    // ... and random floats over the whole float range, subnormal ones included.
    std::mt19937 random(4);
    while (check.Count() < 8'000'000) {
        const std::uint32_t bits = random() & 0x7fffffffU;
        const float f = std::bit_cast<float>(bits);
        if (f == 0.0F || !std::isfinite(f)) continue;
        if (!check.Check(static_cast<double>(f))) return;
    }
}

TEST(FifteenDigitsEveryClass, TheExtremes) {
    Checker check;
    for (double x : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::max(), 1.0, 0.5, 0.1, 1e-7, 1e15, 1e22, 1e23}) {
        EXPECT_TRUE(check.Check(x));
        const double below = std::nextafter(x, 0.0);
        if (below > 0.0) {
            EXPECT_TRUE(check.Check(below));
        }
    }
    EXPECT_EQ(FormatScientific(std::numeric_limits<double>::denorm_min()), "4.941E-324");
    EXPECT_EQ(FormatScientific(-std::numeric_limits<double>::max()), "-1.798E+308");
}

}  // namespace
}  // namespace bermwise::text
