// uncertainty/seek_summary.cpp - each sample's needed fill height, and the height for a
// probability.
#include "uncertainty/seek_summary.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "uncertainty/sample_run.h"

namespace bermwise::uncertainty {

// Turns the surfaces calculated at a few fill heights into the height each sample needs, by a
// straight line per sample through two of those heights, then reads the height for a probability
// from the sorted result. Surface i must belong to the same sample at both heights.
std::vector<double> NeededHeights(std::span<const HeightSurfaces> calculated, double target,
                                  double near) {
    // The calculated heights by their distance from near, the earliest of equals first.
    std::vector<std::size_t> order(calculated.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::fabs(calculated[a].height - near) < std::fabs(calculated[b].height - near);
    });
    if (order.empty()) return {};
    const HeightSurfaces& a = calculated[order[0]];
    const HeightSurfaces* b = nullptr;
    // Repeats of the nearest height are passed over, since two equal heights define no line: with
    // heights 2.0, 3.0, 2.0 and near 2.1, the pair is 2.0 and 3.0.
    for (std::size_t k = 1; k < order.size() && b == nullptr; ++k) {
        if (calculated[order[k]].height != a.height) b = &calculated[order[k]];
    }
    if (b == nullptr) return {};

    std::vector<double> needed(a.surfaces.size());
    for (std::size_t i = 0; i < needed.size(); ++i) {
        const double rise = b->surfaces[i] - a.surfaces[i];
        // With surfaces 10.0 at height 2.0 and 10.8 at 3.0, a target of 10.4 needs 2.0 + 0.4 * 1.0
        // / 0.8 = 2.5. Targets outside the pair are extrapolated.
        needed[i] = rise == 0 ? std::numeric_limits<double>::infinity()
                              : a.height + (target - a.surfaces[i]) * (b->height - a.height) / rise;
    }
    // Sorting puts the infinities last and drops the link between position and sample.
    std::sort(needed.begin(), needed.end());
    return needed;
}

double HeightForProbability(std::span<const double> neededHeights, double p) {
    return LowerQuantile(neededHeights, p);
}

}  // namespace bermwise::uncertainty
