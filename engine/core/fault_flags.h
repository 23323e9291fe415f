// engine/core/fault_flags.h - the floating-point fault flags a phase is judged by: overflow,
// division by zero and invalid operation, cleared when a phase starts and tested when it ends.
//
// The standard's fetestexcept/feclearexcept are right but, on MinGW-w64, execute CPUID on every
// call to learn whether the processor has SSE (microseconds under a virtual machine); the result
// writer tests the flags once a line. Every x86-64 processor has SSE, so on MinGW the two status
// registers are read directly through compiler intrinsics: the SSE unit's MXCSR (our own
// arithmetic) and the x87 status word (MinGW's mathematical functions run on the x87 unit).
// glibc's feclearexcept saves and reloads the whole x87 environment, several times the cost of
// clearing its flags, and a step clears them once per phase; the same two registers serve there.
#pragma once

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

namespace bermwise::engine {

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)

namespace fault_flags_detail {
// Invalid operation (bit 0), division by zero (bit 2) and overflow (bit 3): the same bits in
// MXCSR and in the x87 status word.
inline constexpr unsigned kFaultBits = 0x1u | 0x4u | 0x8u;
}  // namespace fault_flags_detail

/// True when an overflow, a division by zero or an invalid operation was raised since the last
/// ClearFaultFlags, by SSE or by x87 arithmetic.
[[nodiscard]] inline bool FaultFlagsRaised() noexcept {
    const unsigned sse = _mm_getcsr();
    const unsigned x87 = __builtin_ia32_fnstsw();
    return ((sse | x87) & fault_flags_detail::kFaultBits) != 0;
}

/// Clears the three fault flags (the x87 unit's exception flags all at once: it has no
/// instruction that clears some of them).
inline void ClearFaultFlags() noexcept {
    _mm_setcsr(_mm_getcsr() & ~fault_flags_detail::kFaultBits);
    __builtin_ia32_fnclex();
}

#else

/// True when an overflow, a division by zero or an invalid operation was raised since the last
/// ClearFaultFlags.
[[nodiscard]] inline bool FaultFlagsRaised() noexcept {
    return std::fetestexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID) != 0;
}

/// Clears the three fault flags.
inline void ClearFaultFlags() noexcept {
    std::feclearexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
}

#endif

}  // namespace bermwise::engine
