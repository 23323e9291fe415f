// uncertainty/seek_summary.h - what a goal seek under uncertain ground found, gathered for a
// printed report or a chart: the height, the quantile, the spread and its sources, and the
// fill height each sample needs, from which the height for any probability follows.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "uncertainty/sample_slices.h"

namespace bermwise::uncertainty {

struct UncertainSeekSummary {
    double height = 0;         ///< the signed fill height found (or the last one tried) [m]
    bool byElevation = false;  ///< the height is an elevation, else a thickness
    int stage = 0;             ///< the fill load's stage
    double probability = 0;    ///< of reaching the target
    double target = 0;         ///< [m]
    double quantile = 0;       ///< the surface reached with the probability at height [m]
    double mean = 0;           ///< of the surface at height [m]
    double standardDeviation = 0;
    std::vector<std::string> names;  ///< the uncertain quantities, in the file's order
    std::vector<double> shares;      ///< their shares of the surface's variance
    std::size_t samples = 0;
    std::size_t heightsTried = 0;
    std::size_t calculations = 0;
    double seconds = 0;
    std::vector<double> surfaces;  ///< every sample's surface at height [m]
    /// Every sample's fill height to reach the target (NeededHeights), ascending; empty when
    /// the seek calculated a single height.
    std::vector<double> neededHeights;
};

/// The fill height at which each sample's surface reaches target: on the straight line through
/// its surfaces at the two calculated heights nearest `near` (the seek's answer) that differ.
/// A sample whose surface does not change between them never reaches it (+infinity). Ascending;
/// empty with fewer than two distinct heights.
[[nodiscard]] std::vector<double> NeededHeights(std::span<const HeightSurfaces> calculated,
                                                double target, double near);

/// The fill height that reaches the target with probability p (0..1) by the samples' needed
/// heights (ascending): a share p of them need it or less.
[[nodiscard]] double HeightForProbability(std::span<const double> neededHeights, double p);

}  // namespace bermwise::uncertainty
