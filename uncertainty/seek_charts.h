// uncertainty/seek_charts.h - the charts of a goal seek under uncertain ground, as chart
// descriptions for any painter (the SVG files of the console program, a printed report): the
// distribution of the surface at the height found, and the fill height against the probability
// of reaching the target.
#pragma once

#include <cstddef>

#include "plot/chart.h"
#include "uncertainty/seek_summary.h"

namespace bermwise::uncertainty {

/// The number of bars of a histogram of n samples: 2 n^(1/3) rounded up, between 5 and 40.
[[nodiscard]] std::size_t HistogramBins(std::size_t n) noexcept;

/// The samples' surfaces at the height found as a histogram (the outline of its bars over
/// HistogramBins equal spans from the lowest surface to the highest), with the target and the
/// surface reached with the probability as vertical rules.
[[nodiscard]] plot::Chart SurfaceDistributionChart(const UncertainSeekSummary& summary);

/// The fill height that reaches the target with each probability from 1 % to 99 % (by the
/// samples' needed heights), and the seek's own answer as a marker. Without needed heights (a
/// seek of one height) only the marker.
[[nodiscard]] plot::Chart HeightAgainstProbabilityChart(const UncertainSeekSummary& summary);

}  // namespace bermwise::uncertainty
