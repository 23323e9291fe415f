// text/flag.h - a flag as the host stores it.
#pragma once

#include <cstdint>

namespace bermwise::text {

/// A flag as the host stores it: -1 for true, 0 for false.
using Flag = std::int16_t;
inline constexpr Flag kTrue = -1;
inline constexpr Flag kFalse = 0;

template <class T>
constexpr Flag ToFlag(T n) {
    return n != T{} ? kTrue : kFalse;
}

}  // namespace bermwise::text
