// plot/axis_scale.cpp - nice steps, decades and tick labels.
#include "plot/axis_scale.h"

#include <charconv>
#include <cmath>
#include <utility>

namespace bermwise::plot {
namespace {

// The smallest of 1, 2, 2.5, 5 and 10 times a power of ten that is at least rough.
double NiceStep(double rough) {
    const double decade = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        // A little slack, so that 0.2 / 1e-1 computed as 2.0000000000000004 still takes 2.
        if (factor * decade >= rough * (1 - 1e-9)) return factor * decade;
    }
    return 10 * decade;
}

std::string Fixed(double value, int decimals) {
    if (value == 0 || std::fabs(value) < 0.5 * std::pow(10.0, -decimals)) value = 0;
    char digits[64];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    return {digits, result.ptr};
}

}  // namespace

AxisScale LinearScale(double lo, double hi, int targetTicks) {
    AxisScale scale;
    if (!std::isfinite(lo) || !std::isfinite(hi)) {
        lo = 0;
        hi = 1;
    }
    if (lo > hi) std::swap(lo, hi);
    if (hi - lo <= std::fabs(hi) * 1e-12) {
        const double widen = lo == 0 ? 1.0 : std::fabs(lo) * 0.1;
        lo -= widen;
        hi += widen;
    }
    if (targetTicks < 2) targetTicks = 2;
    const double step = NiceStep((hi - lo) / (targetTicks - 1));
    // Ends as whole multiples of the step, with slack so that a value a rounding step above a
    // tick does not add a whole step.
    const double first = std::floor(lo / step + 1e-9);
    const double last = std::ceil(hi / step - 1e-9);
    scale.min = first * step;
    scale.max = last * step;
    for (double k = first; k <= last + 0.5; k += 1) scale.ticks.push_back(k * step);
    // The fewest decimals that show the step exactly: 0.25 needs two, 0.5 one, 5 none.
    while (scale.decimals < 12) {
        const double shifted = step * std::pow(10.0, scale.decimals);
        if (std::fabs(shifted - std::round(shifted)) <= 1e-6 * shifted) break;
        ++scale.decimals;
    }
    return scale;
}

AxisScale LogScale(double lo, double hi) {
    AxisScale scale;
    scale.log = true;
    if (!std::isfinite(hi) || hi <= 0) hi = 10;
    if (!std::isfinite(lo) || lo <= 0 || lo > hi) lo = hi;
    double first = std::floor(std::log10(lo) + 1e-9);
    double last = std::ceil(std::log10(hi) - 1e-9);
    if (last <= first) last = first + 1;
    scale.min = std::pow(10.0, first);
    scale.max = std::pow(10.0, last);
    for (double k = first; k <= last + 0.5; k += 1) scale.ticks.push_back(std::pow(10.0, k));
    return scale;
}

std::string TickLabel(const AxisScale& scale, double tick) {
    if (!scale.log) return Fixed(tick, scale.decimals);
    const int exponent = static_cast<int>(std::lround(std::log10(tick)));
    if (exponent >= 0 && exponent <= 6) return Fixed(tick, 0);
    if (exponent < 0 && exponent >= -4) return Fixed(tick, -exponent);
    return "1e" + std::to_string(exponent);
}

double AxisFraction(const AxisScale& scale, double value) {
    if (scale.log) {
        const double lo = std::log10(scale.min);
        const double hi = std::log10(scale.max);
        return (std::log10(value) - lo) / (hi - lo);
    }
    return (value - scale.min) / (scale.max - scale.min);
}

}  // namespace bermwise::plot
