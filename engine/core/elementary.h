// engine/core/elementary.h - the logarithm, exponential and power the engine's models use, and
// one implementation of them that gives the same bits on every target.
//
// The system's libraries disagree in the last bit: MinGW-w64's log/exp/pow (x87) differ from
// glibc's in about 3, 8 and 18 of 10 000 arguments, and glibc's own differ between processors
// with and without FMA (exp: 7 in 10 000). Each such bit can move a printed digit of a long
// calculation. The portable functions below use nothing but IEEE double arithmetic (+, -, *, /,
// exact scaling), no fused multiply-add and no tables, so every target computes them alike.
// They are within about one unit in the last place of the exact value; the engine uses them
// when the build sets BERMWISE_PORTABLE_MATH, else the system's functions.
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

#if defined(BERMWISE_PORTABLE_MATH) && BERMWISE_PORTABLE_MATH
[[nodiscard]] inline double Exp(double x) noexcept { return portable::Exp(x); }
[[nodiscard]] inline double Log(double x) noexcept { return portable::Log(x); }
[[nodiscard]] inline double Pow(double x, double y) noexcept { return portable::Pow(x, y); }
#else
[[nodiscard]] inline double Exp(double x) noexcept { return std::exp(x); }
[[nodiscard]] inline double Log(double x) noexcept { return std::log(x); }
[[nodiscard]] inline double Pow(double x, double y) noexcept { return std::pow(x, y); }
#endif

}  // namespace bermwise::engine
