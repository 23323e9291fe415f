// bench/floor.h - the floor of one calculation: per time step a tridiagonal (Thomas) solve of
// the element column and one log and one exp per element, the work no consolidation step can do
// without. The benchmarks time it in the same run as the calculation, so the ratio of the two
// holds on a busy machine too.
#pragma once

#include <cmath>
#include <vector>

namespace bermwise::bench {

/// Runs `steps` steps over `elements` elements and returns a value that depends on every one of
/// them, so that nothing can be left out.
inline double RunFloor(int elements, int steps) {
    const auto n = static_cast<std::size_t>(elements);
    std::vector<double> lower(n, -1.0), diagonal(n, 2.5), upper(n, -1.0), rhs(n), scratch(n);
    std::vector<double> pressure(n, 100.0), voidRatio(n, 1.8);
    double sum = 0;
    for (int s = 0; s < steps; ++s) {
        // One log and one exp per element: the void ratio from the stress, as an e-log p law.
        for (std::size_t i = 0; i < n; ++i) {
            voidRatio[i] = 2.2 - 0.5 * std::log(pressure[i] * 0.1);
            rhs[i] = pressure[i] + std::exp(-voidRatio[i]);
        }
        // Thomas algorithm: forward elimination, then back substitution.
        scratch[0] = upper[0] / diagonal[0];
        rhs[0] = rhs[0] / diagonal[0];
        for (std::size_t i = 1; i < n; ++i) {
            const double m = diagonal[i] - lower[i] * scratch[i - 1];
            scratch[i] = upper[i] / m;
            rhs[i] = (rhs[i] - lower[i] * rhs[i - 1]) / m;
        }
        for (std::size_t i = n - 1; i-- > 0;) rhs[i] -= scratch[i] * rhs[i + 1];
        for (std::size_t i = 0; i < n; ++i) pressure[i] = 10.0 + std::fabs(rhs[i]) * 0.01;
        sum += rhs[n / 2];
    }
    return sum;
}

}  // namespace bermwise::bench
