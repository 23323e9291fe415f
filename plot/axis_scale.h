// plot/axis_scale.h - the range and tick values of a chart axis: "nice" linear steps (1, 2, 2.5
// or 5 times a power of ten) and decades on a logarithmic axis, with their labels.
#pragma once

#include <string>
#include <vector>

namespace bermwise::plot {

/// An axis from min to max with labelled ticks inside it (min and max included when they are
/// ticks). decimals is the number of decimals every tick label of a linear axis shows.
struct AxisScale {
    double min = 0;
    double max = 1;
    bool log = false;
    std::vector<double> ticks;
    int decimals = 0;
};

/// A linear axis covering [lo, hi] with about targetTicks ticks (at least 2): the step is the
/// nice number nearest above (hi - lo) / (targetTicks - 1), the ends are the multiples of the
/// step at or outside lo and hi. An empty range (lo == hi) is widened to a unit around it (or
/// by a tenth of |lo|); lo > hi is taken the other way round; non-finite bounds give 0 to 1.
[[nodiscard]] AxisScale LinearScale(double lo, double hi, int targetTicks = 6);

/// A logarithmic axis from the decade at or below lo to the decade at or above hi (at least
/// one decade), ticks at every decade. lo must be > 0; a lo <= 0 or non-finite bound gives the
/// decade around hi, and a hi <= 0 gives 1 to 10.
[[nodiscard]] AxisScale LogScale(double lo, double hi);

/// The label of a tick: a linear axis shows decimals decimals (no "-0"); a log axis the decade
/// in plain digits ("0.01", "1", "1000") up to 1e6 and down to 1e-4, "1e7" beyond.
[[nodiscard]] std::string TickLabel(const AxisScale& scale, double tick);

/// Where value lies along the axis, 0 at min and 1 at max (log10 of both on a log axis).
[[nodiscard]] double AxisFraction(const AxisScale& scale, double value);

}  // namespace bermwise::plot
