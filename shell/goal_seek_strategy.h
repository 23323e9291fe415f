// shell/goal_seek_strategy.h - the goal seek over a "surface at height" function, and how it
// chooses the next fill height to calculate.
//
// The run of one entry calculates, tests and, while the surface misses the target, asks a
// strategy for the next fill height from the calculations so far. The strategies work in one
// variable, the signed height: an elevation load's elevation as it is, a thickness load's
// thickness with a removal counted as negative. Storing that height in the fill load, fixing its
// kind and writing the project back are the caller's, so every method shares them.
//
// The seek itself (SeekTarget) knows nothing of projects: it calculates the surface at a signed
// height through a function it is given, so the same iteration serves the run of an entry (a
// consolidation calculation of the project with that fill height) and any other "surface at
// height" a caller has.
//
// Two methods:
// - the full correction (the default, the add-in's original): the next height is the last one
//   shifted by the whole remaining difference. When a metre of fill raises the surface by only
//   s metres (settlement takes the rest), the difference shrinks by the factor 1 - s per
//   calculation.
// - the safeguarded secant: the first correction is the full one; after that the step follows
//   the slope of surface over height of the last two calculations, and once two calculations lie
//   on opposite sides of the target every later height stays strictly inside that bracket
//   (Illinois steps where the secant would leave it). A slope that is not finite or not
//   plausible falls back to the full correction. It reports when no height reaches the target.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace bermwise::shell {

/// One calculation of a goal seek.
struct SeekPoint {
    double height = 0;   ///< the signed fill height it calculated [m]
    double surface = 0;  ///< the final surface elevation it reached [m]
    friend bool operator==(const SeekPoint&, const SeekPoint&) = default;
};

/// How the fill height is corrected between calculations.
enum class SeekMethod {
    Fixed,   ///< the full remaining difference after every calculation
    Secant,  ///< the safeguarded secant
};

/// A strategy's answer: the next signed height to calculate, or that none reaches the target.
struct SeekStep {
    bool reachable = true;
    double height = 0;  ///< [m]; meaningless when !reachable
};

/// Chooses the next fill height from the calculations of one goal seek. Strategies keep no
/// state: the history is all they know, so one strategy serves any number of runs at once.
class SeekStrategy {
public:
    virtual ~SeekStrategy() = default;
    /// history: the calculations so far, oldest first; at least one, and the last one missed
    /// the target [m] by more than the allowed error. Heights and surfaces are finite.
    [[nodiscard]] virtual SeekStep NextHeight(std::span<const SeekPoint> history,
                                              double target) const noexcept = 0;
};

/// The last height shifted by target - surface of the last calculation, in 64-bit precision;
/// the earlier calculations play no part. Always reachable.
class FullCorrection final : public SeekStrategy {
public:
    [[nodiscard]] SeekStep NextHeight(std::span<const SeekPoint> history,
                                      double target) const noexcept override;
};

/// The safeguarded secant. Heights it returns after the first calculation are 32-bit floats,
/// so what it proposes is what the fill load can hold:
/// - after one calculation: the full correction;
/// - unreachable when the last calculation's height lies at least kLeastHeightChange from an
///   earlier one and its surface within kLeastSurfaceChange of that one's (the surface stops
///   responding), or when the bracket has no 32-bit float left strictly inside it;
/// - otherwise the secant step through the last two calculations when their slope is finite and
///   within [kLeastSlope, kLargestSlope], else the full correction;
/// - inside a bracket (the last calculation and the latest one on the other side of the target)
///   a step that does not land strictly inside is replaced by an Illinois step (regula falsi with
///   the difference of an end kept twice or more in a row halved each time), and that, should
///   rounding put it on an end, by the float nearest the middle;
/// - without a bracket a step that rounds to the last height moves one float towards the target.
class SafeguardedSecant final : public SeekStrategy {
public:
    /// Bounds of a believable slope [m of surface per m of fill].
    static constexpr double kLeastSlope = 0.02;
    static constexpr double kLargestSlope = 1.5;
    /// Two heights this far apart [m] whose surfaces lie within kLeastSurfaceChange [m] of each
    /// other: the surface no longer follows the fill.
    static constexpr double kLeastHeightChange = 0.001;
    static constexpr double kLeastSurfaceChange = 1e-6;

    [[nodiscard]] SeekStep NextHeight(std::span<const SeekPoint> history,
                                      double target) const noexcept override;
};

/// The strategy of a method; it lives as long as the program.
[[nodiscard]] const SeekStrategy& StrategyFor(SeekMethod method) noexcept;

/// Index of the calculation with the smallest |surface - target|, the earliest of equals; 0 for
/// an empty history.
[[nodiscard]] std::size_t BestPoint(std::span<const SeekPoint> history, double target) noexcept;

/// What a calculation at a signed fill height gave: the surface elevation [m] it reached, or
/// none when it failed; tooLow when it failed because the height takes so much off the ground
/// that soil is left in tension, which a higher height (less taken off) may not. A load that
/// has a height that puts nothing on the ground (a thickness of 0) gives it as unloaded: where
/// the seek steps back to when no height above has calculated yet.
struct SurfaceTrial {
    std::optional<double> surface;
    bool tooLow = false;
    std::optional<double> unloaded;

    SurfaceTrial(std::optional<double> reached = std::nullopt) : surface(reached) {}  // NOLINT
    SurfaceTrial(double reached) : surface(reached) {}                                // NOLINT
    SurfaceTrial(std::nullopt_t) {}                                                   // NOLINT
    [[nodiscard]] static SurfaceTrial TooLow(std::optional<double> unloaded = std::nullopt) {
        SurfaceTrial trial;
        trial.tooLow = true;
        trial.unloaded = unloaded;
        return trial;
    }
};

/// The calculation of the surface at a signed fill height [m].
using SurfaceAt = std::function<SurfaceTrial(double height)>;

/// The bounds of one seek.
struct SeekLimits {
    double target = 0;        ///< [m]
    float allowedError = 0;   ///< largest accepted |surface - target| [m], compared in 32 bits
    int maxCalculations = 0;  ///< 0 or less: nothing is calculated
};

/// Why a seek ended.
enum class SeekStop {
    Converged,    ///< a calculation came within the allowed error
    Exhausted,    ///< maxCalculations calculations without convergence (or none at all)
    Unreachable,  ///< the strategy found that no height reaches the target
    Failed,       ///< a calculation failed; nothing after it was tested or corrected
    /// A height left soil in tension, and the seek ended without a height that calculated and
    /// reached the target: no height is kept.
    TooLow,
};

struct SeekResult {
    SeekStop stop = SeekStop::Exhausted;
    int calculations = 0;            ///< calls of the surface function, a failed one included
    std::vector<SeekPoint> history;  ///< every calculation that did not fail, oldest first
    int tooLow = 0;                  ///< calculations that failed with soil in tension
    /// The height to keep: the converged one; after Exhausted the one corrected after the last
    /// calculation (never calculated), or the start when nothing was calculated; after
    /// Unreachable the history's BestPoint; after Failed the height that failed.
    double height = 0;
};

/// What a seek does after a calculation: stop, keeping height (Converged: the height of the
/// last calculation; Unreachable: the history's BestPoint), or go on (no stop) and calculate
/// height next, the strategy's height rounded to a 32-bit float as a fill load holds it.
struct SeekVerdict {
    std::optional<SeekStop> stop;
    double height = 0;
};

/// The goal seek's test of the last calculation of history (at least one): converged when
/// |surface - target| rounded to a 32-bit float is not greater than allowedError; otherwise the
/// strategy's next height. A caller that replays calculations made elsewhere judges each with it
/// as SeekTarget does.
[[nodiscard]] SeekVerdict JudgeCalculation(std::span<const SeekPoint> history,
                                           const SeekLimits& limits, const SeekStrategy& strategy);

/// The goal seek: calculates the surface at start, and while it misses the target by more than
/// the allowed error (|surface - target| rounded to a 32-bit float, greater than allowedError)
/// asks strategy for the next height, rounded to a 32-bit float as a fill load holds it, and
/// calculates again, up to maxCalculations times. calculated(k) is called after each
/// calculation k (from 1) that neither converged nor failed, the next height already chosen.
///
/// A calculation that leaves soil in tension (SurfaceTrial::TooLow) is no end of the seek but a
/// bound: that height and every lower one are too low. The next height is the middle between
/// the highest such height and the lowest calculated one above it (the trial's unloaded height
/// when none has calculated and it lies above the bound), and so is any height the strategy
/// proposes at or below the bound. The seek ends TooLow, keeping nothing, when there is no height
/// to step back to, when the two lie less than a millimetre apart, or when the calculations run
/// out with the last one too low.
[[nodiscard]] SeekResult SeekTarget(double start, const SeekLimits& limits,
                                    const SeekStrategy& strategy, const SurfaceAt& surfaceAt,
                                    const std::function<void(int k)>& calculated = {});

}  // namespace bermwise::shell
