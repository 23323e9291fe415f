// engine/core/elementary.h - the logarithm, exponential and power the engine's models use, and
// one implementation of them that gives the same bits on every target.
//
// The system's libraries disagree in the last bit: MinGW-w64's log/exp/pow (x87) differ from
// glibc's in about 3, 8 and 18 of 10 000 arguments, and glibc's own differ between processors
// with and without FMA (exp: 7 in 10 000). Each such bit can move a printed digit of a long
// calculation. The portable functions below use nothing but IEEE double arithmetic (+, -, *, /,
// exact scaling), no fused multiply-add, so every target computes them alike. They are within
// about one unit in the last place of the exact value.
//
// MinGW-w64's own functions are also slow (x87 instructions: a calculation took twice the time
// it takes on Linux, half of it in log). The fast functions are the same arithmetic by tables
// (128 intervals each, made by scripts/elementary_tables.py), as fast as glibc's and as close to
// the exact value; the Windows build uses them. The Linux build keeps glibc's, so that its
// results stay what they were to the last bit; BERMWISE_PORTABLE_MATH makes every build use
// the portable series instead.
#pragma once

#include <cmath>

namespace bermwise::engine {

namespace portable {
/// e^x. Overflow gives +inf with FE_OVERFLOW, a result below the smallest subnormal 0.
[[nodiscard]] double Exp(double x) noexcept;
/// The natural logarithm. 0 gives -inf with FE_DIVBYZERO, a negative x NaN with FE_INVALID.
[[nodiscard]] double Log(double x) noexcept;
/// x^y. For x > 0 and finite x, y it is e^(y ln x) with the logarithm carried to extra
/// precision. A negative x with a y that is not an integer gives NaN with FE_INVALID, zero to a
/// negative power infinity with FE_DIVBYZERO; the other cases of zero, negative and non-finite
/// arguments take the system's pow (the models never reach them).
[[nodiscard]] double Pow(double x, double y) noexcept;
}  // namespace portable

namespace fast {
/// e^x as portable::Exp, by a table; the same special values and flags.
[[nodiscard]] double Exp(double x) noexcept;
/// ln x as portable::Log, by a table (within 1/16 of 1 and for subnormal x the series); the
/// same special values and flags.
[[nodiscard]] double Log(double x) noexcept;
/// x^y as portable::Pow, from the fast logarithm and exponential.
[[nodiscard]] double Pow(double x, double y) noexcept;
}  // namespace fast

#if defined(BERMWISE_PORTABLE_MATH) && BERMWISE_PORTABLE_MATH
[[nodiscard]] inline double Exp(double x) noexcept { return portable::Exp(x); }
[[nodiscard]] inline double Log(double x) noexcept { return portable::Log(x); }
[[nodiscard]] inline double Pow(double x, double y) noexcept { return portable::Pow(x, y); }
#elif defined(_WIN32)
[[nodiscard]] inline double Exp(double x) noexcept { return fast::Exp(x); }
[[nodiscard]] inline double Log(double x) noexcept { return fast::Log(x); }
[[nodiscard]] inline double Pow(double x, double y) noexcept { return fast::Pow(x, y); }
#else
[[nodiscard]] inline double Exp(double x) noexcept { return std::exp(x); }
[[nodiscard]] inline double Log(double x) noexcept { return std::log(x); }
[[nodiscard]] inline double Pow(double x, double y) noexcept { return std::pow(x, y); }
#endif

}  // namespace bermwise::engine
