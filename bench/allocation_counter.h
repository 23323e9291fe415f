// bench/allocation_counter.h - the number of allocations the program has made, counted by a
// replaced global operator new, so that a benchmark can show what one calculation allocates.
#pragma once

namespace bermwise::bench {

/// Allocations through operator new since the program started.
[[nodiscard]] long long AllocationCount() noexcept;

}  // namespace bermwise::bench
