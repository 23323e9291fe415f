// engine/core/elementary.cpp - e^x, ln x and x^y from IEEE double arithmetic alone: a series
// for each, and a faster form by tables for the targets whose own functions are slow.
#include "engine/core/elementary.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace bermwise::engine {
namespace {

// ln 2 split so that k * kLn2Hi is exact for every exponent k of a double: kLn2Hi holds the
// leading 32 bits, kLn2Lo the rest.
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kInvLn2 = 1.44269504088896338700e+00;
// Adding and subtracting 1.5 * 2^52 rounds to the nearest integer in the current (nearest)
// rounding mode, with no library call.
constexpr double kRoundShift = 6755399441055744.0;
constexpr double kHuge = 1e300;
constexpr double kTiny = 1e-300;

// 1/n! for the series of e^r, |r| <= ln 2 / 2: the term of degree 14 is below 2^-60 of the sum.
constexpr double kInverseFactorial[] = {
    1.0 / 2,         1.0 / 6,          1.0 / 24,         1.0 / 120,     1.0 / 720,
    1.0 / 5040,      1.0 / 40320,      1.0 / 362880,     1.0 / 3628800, 1.0 / 39916800,
    1.0 / 479001600, 1.0 / 6227020800, 1.0 / 87178291200};

/// e^r - 1 - r - r^2/2 for |r| <= ln 2 / 2, as r^3 (1/3! + r (1/4! + ...)).
double ExpTail(double r) noexcept {
    double sum = kInverseFactorial[12];
    for (int i = 11; i >= 1; --i) sum = kInverseFactorial[i] + r * sum;
    return r * r * r * sum;
}

/// 2 z / 3 + 2 z^2 / 5 + ... for z = s^2 <= 0.0295, the odd series of 2 atanh(s) / s - 2; the
/// term z^12 is below 2^-60.
double AtanhTail(double z) noexcept {
    double sum = 2.0 / 25;
    for (int n = 11; n >= 1; --n) sum = 2.0 / (2 * n + 1) + z * sum;
    return z * sum;
}

/// hi + lo = a + b exactly (Knuth's two-sum).
void TwoSum(double a, double b, double& hi, double& lo) noexcept {
    hi = a + b;
    const double bb = hi - a;
    lo = (a - (hi - bb)) + (b - bb);
}

/// hi + lo = a * b exactly, without a fused multiply-add (Dekker's product with Veltkamp's
/// split); |a|, |b| well inside the double range.
void TwoProduct(double a, double b, double& hi, double& lo) noexcept {
    constexpr double kSplit = 134217729.0;  // 2^27 + 1
    hi = a * b;
    const double ca = kSplit * a;
    const double ah = ca - (ca - a);
    const double al = a - ah;
    const double cb = kSplit * b;
    const double bh = cb - (cb - b);
    const double bl = b - bh;
    lo = ((ah * bh - hi) + ah * bl + al * bh) + al * bl;
}

/// ln x = hi + lo for a positive, finite, normal or subnormal x; lo carries the rounding of the
/// final sums, so that hi + lo is some bits better than hi alone.
void LogParts(double x, double& hi, double& lo) noexcept {
    int k = 0;
    if (x < std::numeric_limits<double>::min()) {  // subnormal: make it normal first
        x *= 18014398509481984.0;                  // 2^54
        k = -54;
    }
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    k += static_cast<int>(bits >> 52) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    double m = std::bit_cast<double>(bits);  // x = 2^k m, 1 <= m < 2
    if (m > 1.4142135623730951) {            // keep m within [sqrt(2)/2, sqrt(2))
        m *= 0.5;
        ++k;
    }
    // ln m = ln(1 + f) = 2 atanh(s), s = f / (2 + f); written as f - (hfsq - s (hfsq + R)) so
    // that the large part f is exact (m - 1 is exact for m in [1/2, 2]).
    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double R = AtanhTail(s * s);
    double hfsq = 0;  // f^2 / 2 exactly, as hfsq + hfsqLo
    double hfsqLo = 0;
    TwoProduct(0.5 * f, f, hfsq, hfsqLo);
    const double dk = static_cast<double>(k);
    // k ln2hi, f and hfsq are exact: they are summed without loss, the small rest added last.
    const double rest = (s * (hfsq + R) + dk * kLn2Lo) - hfsqLo;
    double fPart = 0;
    double fLo = 0;
    TwoSum(f, -hfsq, fPart, fLo);
    double head = 0;
    double headLo = 0;
    TwoSum(dk * kLn2Hi, fPart, head, headLo);
    TwoSum(head, (rest + fLo) + headLo, hi, lo);
}

/// e^(hi + lo) for |lo| much below |hi|'s last place; hi finite.
double ExpParts(double hi, double lo) noexcept {
    if (hi > 709.782712893384) return kHuge * kHuge;    // overflow, with its flag
    if (hi < -745.1332191019412) return kTiny * kTiny;  // below the smallest subnormal
    const double kd = (hi * kInvLn2 + kRoundShift) - kRoundShift;
    const int k = static_cast<int>(kd);
    // r = hi - k ln 2 + lo, the product with kLn2Hi exact, so hiPart is exact too.
    const double hiPart = hi - kd * kLn2Hi;
    const double loPart = kd * kLn2Lo - lo;
    const double r = hiPart - loPart;
    // 1 + hiPart + r^2/2 summed exactly, the small rest added to the low parts last.
    double square = 0;
    double squareLo = 0;
    TwoProduct(r, r, square, squareLo);
    double one = 0;
    double oneLo = 0;
    TwoSum(1.0, hiPart, one, oneLo);
    double head = 0;
    double headLo = 0;
    TwoSum(one, 0.5 * square, head, headLo);
    const double y = head + ((headLo + oneLo) + ((0.5 * squareLo + ExpTail(r)) - loPart));
    return std::scalbn(y, k);
}

/// x^y from a logarithm in two parts and an exponential of two parts (see Pow).
template <class LogOf, class ExpOf>
double PowFrom(double x, double y, LogOf logParts, ExpOf expParts) noexcept {
    // The faults first, with their flags: the system's pow does not raise them on every target.
    const bool integral = std::isfinite(y) && std::floor(y) == y;
    if (x < 0 && std::isfinite(x) && std::isfinite(y) && !integral) return (x - x) / 0.0;
    if (x == 0 && y < 0) {
        const bool odd = integral && std::fmod(y, 2.0) != 0;
        return odd ? std::copysign(1.0, x) / 0.0 : 1.0 / 0.0;
    }
    if (!(x > 0) || !std::isfinite(x) || !std::isfinite(y)) return std::pow(x, y);
    if (y == 0 || x == 1) return 1.0;
    double logHi = 0;
    double logLo = 0;
    logParts(x, logHi, logLo);
    // t = y ln x to about twice the precision: the error of e^t is then that of its last
    // rounding, not |t| times that of ln x.
    double tHi = 0;
    double tLo = 0;
    TwoProduct(y, logHi, tHi, tLo);
    if (!std::isfinite(tHi)) return expParts(tHi, 0.0);
    tLo += y * logLo;
    double hi = 0;
    double lo = 0;
    TwoSum(tHi, tLo, hi, lo);
    return expParts(hi, lo);
}

}  // namespace

namespace portable {

double Exp(double x) noexcept {
    if (x != x) return x + x;  // NaN
    return ExpParts(x, 0.0);
}

double Log(double x) noexcept {
    if (x != x) return x + x;         // NaN
    if (x < 0) return (x - x) / 0.0;  // NaN, with the invalid flag
    if (x == 0) return -1.0 / 0.0;    // -inf, with the division-by-zero flag
    if (x == std::numeric_limits<double>::infinity()) return x;
    double hi = 0;
    double lo = 0;
    LogParts(x, hi, lo);
    return hi + lo;
}

double Pow(double x, double y) noexcept { return PowFrom(x, y, LogParts, ExpParts); }

}  // namespace portable

namespace fast {
namespace {

#include "engine/core/elementary_tables.inc"

// The reduced argument's range starts here: z in [0.6875, 1.375).
constexpr std::uint64_t kLogOffset = 0x3fe6000000000000ull;
constexpr std::uint64_t kRoundShiftBits = 0x4338000000000000ull;  // of kRoundShift

/// ln x = hi + lo by the table for a positive, normal, finite x away from 1 (|x - 1| >= 1/16):
/// ln x = k ln 2 + ln c + ln(1 + r), r = z / c - 1 with |r| < 2^-8, the sums of the large parts
/// kept exact so that only the small ones round.
void TableLogParts(double x, double& hi, double& lo) noexcept {
    const std::uint64_t ix = std::bit_cast<std::uint64_t>(x);
    const std::uint64_t tmp = ix - kLogOffset;
    const LogEntry& e = kLogTable[(tmp >> 45) & 127];
    const double k = static_cast<double>(static_cast<std::int64_t>(tmp) >> 52);
    const double z = std::bit_cast<double>(ix - (tmp & 0xfff0000000000000ull));
    // z - chi is exact (z lies within 2^-7 of chi), so r is good to a few units of 2^-62.
    const double r = ((z - e.chi) - e.clo) * e.invc;
    // Each sum's first term is the larger (|k ln 2| > 0.69 > |ln c|; away from 1, |w| > 2^-5
    // > |r|), so the exact two-sums of two additions each suffice.
    const double kLn2 = k * kLn2Hi;
    const double w = kLn2 + e.logHi;
    const double wLo = e.logHi - (w - kLn2);
    hi = w + r;
    const double sumLo = r - (hi - w);
    const double r2 = r * r;
    // ln(1 + r) - r to r^7: the first term left out is below 2^-67.
    const double tail =
        r2 * ((-0.5 + r * (1.0 / 3)) + r2 * ((-0.25 + r * 0.2) + r2 * (-1.0 / 6 + r * (1.0 / 7))));
    lo = ((wLo + sumLo) + (e.logLo + k * kLn2Lo)) + tail;
}

/// ln x = hi + lo for a positive, finite x: the table, or near 1 (where ln x is small and the
/// table's rounding of r would show) and for subnormal x the series of portable.
void FastLogParts(double x, double& hi, double& lo) noexcept {
    if (x > 0.9375 && x < 1.0625) {
        bermwise::engine::LogParts(x, hi, lo);
    } else if (x < std::numeric_limits<double>::min()) {
        bermwise::engine::LogParts(x, hi, lo);
    } else {
        TableLogParts(x, hi, lo);
    }
}

/// e^(hi + lo) by the table for |hi| < 708 (a normal result): e^x = 2^(n / 128) e^r with
/// |r| <= ln 2 / 256, 2^(j / 128) from the table, the power of two put into the exponent bits.
double TableExpParts(double hi, double lo) noexcept {
    const double shifted = hi * kInvLn2Times128 + kRoundShift;
    const auto n =
        static_cast<std::int64_t>(std::bit_cast<std::uint64_t>(shifted) - kRoundShiftBits);
    const double kd = shifted - kRoundShift;
    // hi - kd ln2/128 (high part) is exact: kd has at most 17 bits and the high part 36.
    const double r = ((hi - kd * kLn2By128Hi) - kd * kLn2By128Lo) + lo;
    const ExpEntry& e = kExpTable[n & 127];
    const std::uint64_t exponent = static_cast<std::uint64_t>(n >> 7) << 52;
    const double scale = std::bit_cast<double>(std::bit_cast<std::uint64_t>(e.value) + exponent);
    // e^r - 1 to r^5: the first term left out is below 2^-60 of the result.
    const double r2 = r * r;
    const double p = r + r2 * (0.5 + r * (1.0 / 6) + r2 * (1.0 / 24 + r * (1.0 / 120)));
    return scale + scale * (e.tail + p);
}

double FastExpParts(double hi, double lo) noexcept {
    if (std::fabs(hi) < 708.0) return TableExpParts(hi, lo);
    return bermwise::engine::ExpParts(hi, lo);  // overflow, underflow and subnormal results
}

double TableLog(double x) noexcept {
    double hi = 0;
    double lo = 0;
    TableLogParts(x, hi, lo);
    return hi + lo;
}

}  // namespace

double Exp(double x) noexcept {
    if (std::fabs(x) < 708.0) return TableExpParts(x, 0.0);
    return portable::Exp(x);  // NaN, overflow, underflow and subnormal results with their flags
}

double Log(double x) noexcept {
    if (x >= std::numeric_limits<double>::min() && x < 0.9375) return TableLog(x);
    if (x >= 1.0625 && x <= std::numeric_limits<double>::max()) return TableLog(x);
    return portable::Log(x);  // near 1, subnormal, zero, negative, infinite or NaN
}

double Pow(double x, double y) noexcept { return PowFrom(x, y, FastLogParts, FastExpParts); }

}  // namespace fast
}  // namespace bermwise::engine
