// shell/goal_seek_strategy.cpp - the seek, the full correction and the safeguarded secant.
#include "shell/goal_seek_strategy.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace bermwise::shell {
namespace {

constexpr double kLargestFloat = std::numeric_limits<float>::max();

double Difference(const SeekPoint& point, double target) { return point.surface - target; }

// Which side of the target a calculation ended on; a surface on the target counts as above,
// so that two calculations are on opposite sides only when one of them is really below.
bool Above(const SeekPoint& point, double target) { return point.surface >= target; }

// The height the fill load would hold: the nearest 32-bit float, within the float range.
double AsFloat(double height) {
    return static_cast<float>(std::clamp(height, -kLargestFloat, kLargestFloat));
}

// The smallest 32-bit float greater than x.
double FloatAbove(double x) {
    float f = static_cast<float>(std::clamp(x, -kLargestFloat, kLargestFloat));
    if (static_cast<double>(f) <= x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}

// The last calculation and the latest one on the other side of the target; `kept` is how many
// calculations in a row (the last one included) have ended on the last one's side since then.
struct Bracket {
    const SeekPoint* other = nullptr;
    std::size_t kept = 0;
    double low = 0;
    double high = 0;
    [[nodiscard]] bool Inside(double height) const { return height > low && height < high; }
};

std::optional<Bracket> FindBracket(std::span<const SeekPoint> history, double target) {
    const SeekPoint& last = history.back();
    const bool side = Above(last, target);
    for (std::size_t k = history.size() - 1; k-- > 0;) {
        if (Above(history[k], target) == side) continue;
        Bracket bracket;
        bracket.other = &history[k];
        bracket.kept = history.size() - 1 - k;
        bracket.low = std::min(last.height, history[k].height);
        bracket.high = std::max(last.height, history[k].height);
        return bracket;
    }
    return std::nullopt;
}

// The surface no longer follows the fill: the last height lies well away from an earlier one
// whose surface it reproduced.
bool SurfaceStopped(std::span<const SeekPoint> history) {
    const SeekPoint& last = history.back();
    return std::any_of(history.begin(), history.end() - 1, [&](const SeekPoint& earlier) {
        return std::fabs(last.height - earlier.height) >= SafeguardedSecant::kLeastHeightChange &&
               std::fabs(last.surface - earlier.surface) <= SafeguardedSecant::kLeastSurfaceChange;
    });
}

// Regula falsi between the bracket's ends, with the Illinois rule: the difference of an end that
// has been kept while the other end moved is halved for every calculation it was kept for, so
// that the kept end cannot hold the steps on one side for ever.
double IllinoisStep(const SeekPoint& last, const Bracket& bracket, double target) {
    const double lastDifference = Difference(last, target);
    const double keptDifference =
        Difference(*bracket.other, target) * std::ldexp(1.0, -static_cast<int>(bracket.kept - 1));
    return last.height - lastDifference * (last.height - bracket.other->height) /
                             (lastDifference - keptDifference);
}

}  // namespace

SeekStep FullCorrection::NextHeight(std::span<const SeekPoint> history,
                                    double target) const noexcept {
    // The original correction exactly: the sum in 64 bits, the remaining difference undamped.
    // The surface rises by somewhat less than the fill added, so the corrections approach the
    // target from one side.
    const SeekPoint& last = history.back();
    return {true, last.height + (target - last.surface)};
}

SeekStep SafeguardedSecant::NextHeight(std::span<const SeekPoint> history,
                                       double target) const noexcept {
    const SeekPoint& last = history.back();
    const double full = last.height + (target - last.surface);
    // One calculation gives no slope: the first correction is the original one.
    if (history.size() == 1) return {true, full};

    if (SurfaceStopped(history)) return {false, 0};
    const std::optional<Bracket> bracket = FindBracket(history, target);
    // Between two neighbouring floats the fill load can hold no height that lies closer.
    if (bracket && FloatAbove(bracket->low) >= bracket->high) return {false, 0};

    double next = full;
    const SeekPoint& before = history[history.size() - 2];
    const double heightChange = last.height - before.height;
    if (heightChange != 0) {
        const double slope = (last.surface - before.surface) / heightChange;
        // Fill raises the surface by somewhat less than its own height: a slope outside these
        // bounds comes from a noisy or kinked response, and a step along it would be a guess.
        if (std::isfinite(slope) && slope >= kLeastSlope && slope <= kLargestSlope) {
            const double secant = last.height + (target - last.surface) / slope;
            if (std::isfinite(secant)) next = secant;
        }
    }
    next = AsFloat(next);

    if (bracket) {
        if (!bracket->Inside(next)) next = AsFloat(IllinoisStep(last, *bracket, target));
        if (!bracket->Inside(next)) {
            // Rounding to a float put the step on an end: take the middle, or the first float
            // inside when the middle rounds onto an end too.
            next = AsFloat(0.5 * (bracket->low + bracket->high));
            if (!bracket->Inside(next)) next = FloatAbove(bracket->low);
        }
    } else if (next == AsFloat(last.height)) {
        // A step below the float spacing would calculate the same height again.
        const float from = static_cast<float>(AsFloat(last.height));
        const float towards = last.surface < target ? std::numeric_limits<float>::infinity()
                                                    : -std::numeric_limits<float>::infinity();
        next = std::nextafter(from, towards);
    }
    return {true, next};
}

const SeekStrategy& StrategyFor(SeekMethod method) noexcept {
    static const FullCorrection fixed;
    static const SafeguardedSecant secant;
    return method == SeekMethod::Secant ? static_cast<const SeekStrategy&>(secant) : fixed;
}

std::size_t BestPoint(std::span<const SeekPoint> history, double target) noexcept {
    std::size_t best = 0;
    for (std::size_t i = 1; i < history.size(); ++i) {
        if (std::fabs(Difference(history[i], target)) <
            std::fabs(Difference(history[best], target))) {
            best = i;
        }
    }
    return best;
}

SeekVerdict JudgeCalculation(std::span<const SeekPoint> history, const SeekLimits& limits,
                             const SeekStrategy& strategy) {
    const SeekPoint& last = history.back();
    const auto miss = static_cast<float>(std::fabs(last.surface - limits.target));
    if (miss <= limits.allowedError) return {SeekStop::Converged, last.height};
    const SeekStep step = strategy.NextHeight(history, limits.target);
    // The last height is no better than any other: keep the one that came closest.
    if (!step.reachable) {
        return {SeekStop::Unreachable, history[BestPoint(history, limits.target)].height};
    }
    return {std::nullopt, static_cast<float>(step.height)};
}

namespace {

constexpr double kLeastGap = 0.001;  // [m]

// The middle between the highest height known too low and the lowest calculated height above
// it, as a 32-bit float; without a calculated height above, the height that loads nothing when
// it lies above; nullopt when there is none, or when the two lie less than a millimetre apart
// (a fill is not built finer, and the project keeps its height to a few decimals).
std::optional<double> StepBackFrom(double tooLow, std::span<const SeekPoint> history,
                                   std::optional<double> unloaded) {
    std::optional<double> above;
    for (const SeekPoint& point : history) {
        if (point.height > tooLow && (!above || point.height < *above)) above = point.height;
    }
    if (!above) {
        if (unloaded && *unloaded > tooLow) return unloaded;
        return std::nullopt;
    }
    if (*above - tooLow < kLeastGap) return std::nullopt;
    return AsFloat(0.5 * (tooLow + *above));
}

}  // namespace

SeekResult SeekTarget(double start, const SeekLimits& limits, const SeekStrategy& strategy,
                      const SurfaceAt& surfaceAt, const std::function<void(int k)>& calculated) {
    SeekResult result;
    result.height = start;
    std::optional<double> tooLow;    // the highest height that left soil in tension
    std::optional<double> unloaded;  // the height that loads nothing, as the trials gave it
    for (int k = 1; k <= limits.maxCalculations; ++k) {
        result.calculations = k;
        const SurfaceTrial trial = surfaceAt(result.height);
        if (trial.tooLow) {
            ++result.tooLow;
            if (trial.unloaded) unloaded = trial.unloaded;
            tooLow = tooLow ? std::max(*tooLow, result.height) : result.height;
            const std::optional<double> back = StepBackFrom(*tooLow, result.history, unloaded);
            if (!back || k == limits.maxCalculations) {
                result.stop = SeekStop::TooLow;
                return result;
            }
            result.height = *back;
            if (calculated) calculated(k);
            continue;
        }
        if (!trial.surface) {
            result.stop = SeekStop::Failed;
            return result;
        }
        result.history.push_back({result.height, *trial.surface});
        const SeekVerdict verdict = JudgeCalculation(result.history, limits, strategy);
        result.height = verdict.height;
        // A height the strategy proposes where soil was in tension is no better a second time.
        if (!verdict.stop && tooLow && result.height <= *tooLow) {
            const std::optional<double> back = StepBackFrom(*tooLow, result.history, unloaded);
            if (!back) {
                result.stop = SeekStop::TooLow;
                return result;
            }
            result.height = *back;
        }
        if (verdict.stop == SeekStop::Converged) {
            result.stop = SeekStop::Converged;
            return result;
        }
        if (calculated) calculated(k);
        if (verdict.stop == SeekStop::Unreachable) {
            result.stop = SeekStop::Unreachable;
            return result;
        }
    }
    result.stop = SeekStop::Exhausted;
    return result;
}

}  // namespace bermwise::shell
