// tests/shell/goal_seek_strategy_test.cpp - the two ways of choosing the next fill height, on
// histories made by hand and on responses given as functions, and the seek that drives them.
#include "shell/goal_seek_strategy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bermwise::shell {
namespace {

constexpr double kTarget = 12.0;

double FloatOf(double x) { return static_cast<float>(x); }
double NextFloat(double x) {
    return std::nextafter(static_cast<float>(x), std::numeric_limits<float>::infinity());
}

SeekStep Secant(const std::vector<SeekPoint>& history) {
    return SafeguardedSecant().NextHeight(history, kTarget);
}

TEST(FullCorrection, ShiftsTheLastHeightByTheWholeDifference) {
    const FullCorrection fixed;
    // The earlier calculations play no part; removals are negative heights.
    const struct {
        std::vector<SeekPoint> history;
        double next;
    } cases[] = {
        {{{2.0, 11.5}}, 2.0 + (kTarget - 11.5)},
        {{{9.0, 3.0}, {2.0, 12.5}}, 2.0 + (kTarget - 12.5)},
        {{{-0.3, 11.6}}, -0.3 + (kTarget - 11.6)},
        {{{1.3f, 11.983}}, static_cast<double>(1.3f) + (kTarget - 11.983)},
    };
    for (const auto& c : cases) {
        const SeekStep step = fixed.NextHeight(c.history, kTarget);
        EXPECT_TRUE(step.reachable);
        EXPECT_EQ(step.height, c.next);  // exactly: the default's heights must not move a bit
    }
}

TEST(SafeguardedSecant, FirstCorrectionIsTheFullOne) {
    const std::vector<SeekPoint> history = {{2.0f, 10.871234567}};
    const SeekStep secant = Secant(history);
    const SeekStep fixed = FullCorrection().NextHeight(history, kTarget);
    EXPECT_TRUE(secant.reachable);
    EXPECT_EQ(secant.height, fixed.height);
}

TEST(SafeguardedSecant, LandsOnTheRootOfALinearResponse) {
    // Surface = target + s (h - 3.25): two calculations below the target give the slope, and
    // the step goes straight to 3.25, for every slope within the believable range.
    for (const double s : {0.021, 0.2, 0.5, 0.9, 1.49}) {
        SCOPED_TRACE(s);
        auto at = [&](double h) { return SeekPoint{h, kTarget + s * (h - 3.25)}; };
        const SeekStep step = Secant({at(1.0), at(2.0)});
        EXPECT_TRUE(step.reachable);
        EXPECT_NEAR(step.height, 3.25, 1e-6);
        EXPECT_EQ(step.height, FloatOf(step.height));
    }
}

TEST(SafeguardedSecant, UntrustedSlopeFallsBackToTheFullCorrection) {
    // All below the target, so no bracket bends the step.
    const struct {
        const char* name;
        SeekPoint before;
        SeekPoint last;
    } cases[] = {
        {"negative", {1.0, 11.5}, {2.0, 11.2}},
        {"zero, heights too close to call the surface stopped", {2.0, 11.5}, {2.0005, 11.5}},
        {"just below 0.02", {1.0, 11.5}, {2.0, 11.5 + 0.0199}},
        {"just above 1.5", {1.0, 10.0}, {2.0, 10.0 + 1.5001}},
        {"same height twice: no slope at all", {2.0, 11.4}, {2.0, 11.5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SeekStep step = Secant({c.before, c.last});
        EXPECT_TRUE(step.reachable);
        EXPECT_EQ(step.height, FloatOf(c.last.height + (kTarget - c.last.surface)));
    }
}

TEST(SafeguardedSecant, StepsThatLeaveTheBracketAreReplaced) {
    const struct {
        const char* name;
        std::vector<SeekPoint> history;
        double next;
    } cases[] = {
        // The secant through the last two (slope 0.03) would go to -4.2; the end below the
        // target was kept for two calculations, so its difference counts half: regula falsi
        // between (0, -0.5) and (2.5, +0.2).
        {"Illinois", {{0.0, 11.0}, {3.0, 12.215}, {2.5, 12.2}}, 2.5 - 0.2 * 2.5 / (0.2 + 0.5)},
        // Slope 2 is not believed; the full correction would go to -2, outside [0, 3]: plain
        // regula falsi, the other end having just been crossed.
        {"regula falsi", {{0.0, 11.0}, {3.0, 17.0}}, 3.0 - 5.0 * 3.0 / (5.0 + 1.0)},
        // Regula falsi lands within half a float of the lower end: the middle of the bracket,
        // four floats wide, is taken instead.
        {"middle", {{1.0, kTarget - 1e-9}, {1.0 + 4 * 0x1p-23, kTarget + 1.0}}, 1.0 + 2 * 0x1p-23},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SeekStep step = Secant(c.history);
        EXPECT_TRUE(step.reachable);
        EXPECT_EQ(step.height, FloatOf(c.next));
    }
}

TEST(SafeguardedSecant, NoReachableHeight) {
    const struct {
        const char* name;
        std::vector<SeekPoint> history;
        bool reachable;
    } cases[] = {
        {"the surface stopped", {{2.0, 10.0000001}, {4.0, 10.0000006}}, false},
        {"an earlier calculation reproduced", {{2.0, 10.0}, {4.0, 10.5}, {2.5, 10.0000009}}, false},
        {"heights 0.001 apart are far enough", {{0.0, 10.0}, {0.001, 10.0000005}}, false},
        {"heights closer than 0.001", {{0.0, 10.0}, {0.0009, 10.0}}, true},
        {"a surface that still moves", {{2.0, 10.0}, {4.0, 10.0000021}}, true},
        {"a bracket of two neighbouring floats",
         {{1.0, kTarget - 0.01}, {NextFloat(1.0), kTarget + 0.01}},
         false},
        {"one float inside the bracket",
         {{1.0, kTarget - 0.01}, {1.0 + 0x1p-22, kTarget + 0.01}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Secant(c.history).reachable, c.reachable);
    }
}

TEST(SafeguardedSecant, AStepBelowTheFloatSpacingMovesOneFloat) {
    // Slope 2 is not believed; the full correction, 1e-8, rounds back to the last height.
    const SeekStep up = Secant({{1.0, kTarget - 2.0}, {2.0, kTarget - 1e-8}});
    EXPECT_EQ(up.height, NextFloat(2.0));
    const SeekStep down = Secant({{3.0, kTarget + 2.0}, {2.0, kTarget + 1e-8}});
    EXPECT_EQ(down.height, std::nextafter(2.0f, 0.0f));
}

// A strategy that checks every height the strategy it wraps proposes: a height inside a bracket
// stays inside it, and the secant proposes what the fill load can hold (a float), so that its
// bracket test is exact.
class Checked final : public SeekStrategy {
public:
    explicit Checked(const SeekStrategy& strategy) noexcept : strategy_(strategy) {}
    [[nodiscard]] SeekStep NextHeight(std::span<const SeekPoint> history,
                                      double target) const noexcept override {
        const SeekStep step = strategy_.NextHeight(history, target);
        if (!step.reachable) return step;
        const std::size_t k = history.size();
        double low = -std::numeric_limits<double>::infinity();
        double high = std::numeric_limits<double>::infinity();
        for (const SeekPoint& p : history) {
            if (p.surface < target) low = std::max(low, p.height);
            if (p.surface >= target) high = std::min(high, p.height);
        }
        if (low < high && std::isfinite(low) && std::isfinite(high)) {
            EXPECT_GT(step.height, low) << "calculation " << k;
            EXPECT_LT(step.height, high) << "calculation " << k;
        }
        if (k > 1 && dynamic_cast<const SafeguardedSecant*>(&strategy_) != nullptr) {
            EXPECT_EQ(step.height, FloatOf(step.height)) << "calculation " << k;
        }
        return step;
    }

private:
    const SeekStrategy& strategy_;
};

// A goal seek over a response given as a function, every proposed height checked.
struct Drive {
    std::vector<SeekPoint> history;
    bool converged = false;
    bool reachable = true;
};

Drive DriveToTarget(const SeekStrategy& strategy, const std::function<double(double)>& surface,
                    double start, float allowed, int limit) {
    const SeekResult result =
        SeekTarget(start, {kTarget, allowed, limit}, Checked(strategy),
                   [&](double height) -> std::optional<double> { return surface(height); });
    return {result.history, result.stop == SeekStop::Converged,
            result.stop != SeekStop::Unreachable};
}

TEST(SafeguardedSecant, ConvergesWhereTheFullCorrectionDoesAndNoSlower) {
    const struct {
        const char* name;
        std::function<double(double)> surface;
        double start;
    } cases[] = {
        {"linear, s 0.3", [](double h) { return 10.0 + 0.3 * h; }, 0.0},
        {"stiffening, s from 0.35 to 0.9", [](double h) { return 10.0 + h - 0.65 * std::log1p(h); },
         0.5},
        {"a bend at 2 m, s 0.47 then 0.85",
         [](double h) { return h < 2.0 ? 10.0 + 0.47 * h : 10.94 + 0.85 * (h - 2.0); }, 1.0},
        {"softening, s from 0.9 to 0.3", [](double h) { return 10.0 + 0.9 * h - 0.06 * h * h; },
         0.0},
        {"a removal needed", [](double h) { return 14.0 + 0.5 * h; }, 1.0},
    };
    for (const auto& c : cases) {
        for (const float allowed : {0.01F, 0.001F, 0.0001F}) {
            SCOPED_TRACE(std::string(c.name) + ", allowed " + std::to_string(allowed));
            const Drive fixed = DriveToTarget(FullCorrection(), c.surface, c.start, allowed, 200);
            const Drive secant =
                DriveToTarget(SafeguardedSecant(), c.surface, c.start, allowed, 200);
            ASSERT_TRUE(fixed.converged);
            EXPECT_TRUE(secant.converged);
            EXPECT_LE(secant.history.size(), fixed.history.size());
            EXPECT_LE(secant.history.size(), 8U);
        }
    }
}

TEST(SafeguardedSecant, AllowedErrorBelowTheFloatSpacingEndsUnreachable) {
    // No float height meets a zero allowed error here: the bracket closes on two neighbours.
    const Drive drive = DriveToTarget(
        SafeguardedSecant(), [](double h) { return 10.0 + 0.5 * h + 1e-9; }, 0.0, 0.0F, 200);
    EXPECT_FALSE(drive.converged);
    EXPECT_FALSE(drive.reachable);
    EXPECT_LT(drive.history.size(), 60U);
    const SeekPoint& best = drive.history[BestPoint(drive.history, kTarget)];
    EXPECT_NEAR(best.height, 4.0, 1e-6);
}

TEST(SeekTarget, StopsAtEachOfItsEnds) {
    // Target 12, allowed 0.01, start 0. surfaces: what each calculation reaches, nullopt for a
    // failed one, kTension for one that left soil in tension; a calculation beyond them is a
    // test failure.
    const SurfaceTrial kTension = SurfaceTrial::TooLow();
    const struct {
        const char* name;
        SeekMethod method;
        int limit;
        std::vector<SurfaceTrial> surfaces;
        SeekStop stop;
        std::vector<double> heightsCalculated;
        double height;  // the one to keep
        std::vector<int> calculated;
    } cases[] = {
        {"no calculation", SeekMethod::Fixed, 0, {}, SeekStop::Exhausted, {}, 0.0, {}},
        {"negative limit", SeekMethod::Fixed, -2, {}, SeekStop::Exhausted, {}, 0.0, {}},
        {"converged at once", SeekMethod::Fixed, 5, {12.005}, SeekStop::Converged, {0.0}, 0.0, {}},
        // The corrected height after the last calculation, never calculated, is kept; heights
        // are 32-bit floats from the first correction on.
        {"exhausted",
         SeekMethod::Fixed,
         2,
         {10.0, 11.9},
         SeekStop::Exhausted,
         {0.0, 2.0},
         FloatOf(2.0 + (12.0 - 11.9)),
         {1, 2}},
        {"converged at the third",
         SeekMethod::Fixed,
         5,
         {10.0, 11.9, 12.0},
         SeekStop::Converged,
         {0.0, 2.0, FloatOf(2.1)},
         FloatOf(2.1),
         {1, 2}},
        // Nothing after a failed calculation is tested or corrected.
        {"failed",
         SeekMethod::Fixed,
         5,
         {10.0, std::nullopt},
         SeekStop::Failed,
         {0.0, 2.0},
         2.0,
         {1}},
        // The surface does not follow the fill: the earliest of the equally close is kept.
        {"unreachable",
         SeekMethod::Secant,
         5,
         {11.0, 11.0},
         SeekStop::Unreachable,
         {0.0, 1.0},
         0.0,
         {1, 2}},
        // A height that leaves soil in tension bounds the seek from below: the next height is
        // the middle between it and the lowest one that calculated.
        {"in tension, then the middle",
         SeekMethod::Fixed,
         5,
         {13.0, kTension, 12.005},
         SeekStop::Converged,
         {0.0, -1.0, -0.5},
         -0.5,
         {1, 2}},
        {"in tension, the secant alike",
         SeekMethod::Secant,
         5,
         {13.0, kTension, 12.005},
         SeekStop::Converged,
         {0.0, -1.0, -0.5},
         -0.5,
         {1, 2}},
        // Above the bound the strategy's own heights are calculated again.
        {"in tension, then the strategy's height above the bound",
         SeekMethod::Fixed,
         4,
         {13.0, kTension, 12.4, 12.0},
         SeekStop::Converged,
         {0.0, -1.0, -0.5, FloatOf(-0.9)},
         FloatOf(-0.9),
         {1, 2, 3}},
        // Nothing calculated above the bound: nothing to step back to, nothing kept.
        {"in tension at once", SeekMethod::Fixed, 5, {kTension}, SeekStop::TooLow, {0.0}, 0.0, {}},
        // The last calculation allowed left soil in tension: its height is not kept.
        {"in tension at the last",
         SeekMethod::Fixed,
         2,
         {13.0, kTension},
         SeekStop::TooLow,
         {0.0, -1.0},
         -1.0,
         {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> heights;
        std::vector<int> calculated;
        const SurfaceAt surfaceAt = [&](double height) -> SurfaceTrial {
            heights.push_back(height);
            if (heights.size() > c.surfaces.size()) {
                ADD_FAILURE() << "calculation " << heights.size() << " was not expected";
                return std::nullopt;
            }
            return c.surfaces[heights.size() - 1];
        };
        const SeekResult result = SeekTarget(0.0, {12.0, 0.01F, c.limit}, StrategyFor(c.method),
                                             surfaceAt, [&](int k) { calculated.push_back(k); });
        EXPECT_EQ(result.stop, c.stop);
        EXPECT_EQ(heights, c.heightsCalculated);
        EXPECT_EQ(result.calculations, static_cast<int>(c.heightsCalculated.size()));
        EXPECT_EQ(result.height, c.height);
        EXPECT_EQ(calculated, c.calculated);
        // The history: every calculation that did not fail, with what it reached.
        std::vector<SeekPoint> reached;
        int tension = 0;
        for (std::size_t i = 0; i < heights.size(); ++i) {
            if (c.surfaces[i].surface) reached.push_back({heights[i], *c.surfaces[i].surface});
            if (c.surfaces[i].tooLow) ++tension;
        }
        EXPECT_EQ(result.history, reached);
        EXPECT_EQ(result.tooLow, tension);
    }
}

TEST(BestPoint, SmallestDifferenceTheEarliestOfEquals) {
    const struct {
        std::vector<SeekPoint> history;
        std::size_t best;
    } cases[] = {
        {{}, 0},
        {{{1.0, 11.0}}, 0},
        {{{1.0, 11.0}, {2.0, 11.9}, {3.0, 12.2}}, 1},
        {{{1.0, 12.1}, {2.0, 11.9}}, 0},  // the same distance above and below
        {{{1.0, 11.0}, {2.0, 12.05}, {3.0, 11.96}}, 2},
    };
    for (const auto& c : cases) EXPECT_EQ(BestPoint(c.history, kTarget), c.best);
}

TEST(StrategyFor, EachMethodItsOwn) {
    const std::vector<SeekPoint> history = {{1.0, 11.0}, {2.0, 11.5}};  // s 0.5, root at 3
    EXPECT_EQ(StrategyFor(SeekMethod::Fixed).NextHeight(history, kTarget).height, 2.5);
    EXPECT_EQ(StrategyFor(SeekMethod::Secant).NextHeight(history, kTarget).height, 3.0);
}

}  // namespace
}  // namespace bermwise::shell
