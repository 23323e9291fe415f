// monitoring/readings_charts.h - settlement-plate readings on the charts: as points on the
// settlement charts of a project's results, and the charts of Asaoka's method (s(i) against
// s(i-1)) and of the hyperbolic method ((t - t0) / (s - s0) against t - t0), in Japanese or
// English like the other charts.
#pragma once

#include <span>
#include <string>

#include "monitoring/observe.h"
#include "monitoring/readings.h"
#include "plot/chart.h"
#include "plot/result_charts.h"

namespace bermwise::monitoring {

/// Adds the readings of one plate (named in the legend when it has a name) as markers without a
/// line to the first panel of a settlement chart (settlement positive downwards against time);
/// on a log-time chart the reading at day 0 is left out as every point there is. `index` picks
/// the marker and colour, so that several plates are told apart.
void AddReadings(plot::Chart& chart, const PlateReadings& plate, plot::Language language,
                 int index = 0);

/// Asaoka's chart: the resampled readings as points s(i) against s(i-1), the fitted line, the
/// 45° line and, when b1 lies in (0, 1), the final settlement where the two cross.
plot::Chart AsaokaChart(const AsaokaFit& fit, plot::Language language, const std::string& plate);

/// The hyperbolic chart: the readings after the first as points (t - t0) / (s - s0) against
/// t - t0, and the fitted line α + β (t - t0) with its final settlement s0 + 1 / β.
plot::Chart HyperbolicChart(const HyperbolicFit& fit, std::span<const Reading> readings,
                            plot::Language language, const std::string& plate);

}  // namespace bermwise::monitoring
