// tests/uncertainty/sampling_test.cpp - the samples: the mapping of the generator's output,
// the strata of the Latin hypercube, the distributions and correlations they give, and a project
// varied by one of them.
#include "uncertainty/sampling.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace bermwise::uncertainty {
namespace {

// Follows samples from parameter lines to a varied project. Parameters() reads the lines,
// DrawSamples() turns a seed into normal scores and the values made from them, and ApplySample()
// puts one sample's values into a project such as Column() makes. Values stand in the order of the
// parameter lines, and the tests index them by that order. Where a result can be derived step by
// step it is compared exactly; spreads and correlations, which hold only over many samples, are
// compared within a tolerance.
UncertainParameters Parameters(std::vector<std::string> lines) {
    const ParametersOutcome read = ParseUncertainParameters(lines);
    EXPECT_TRUE(read.parameters) << read.error;
    return read.parameters.value_or(UncertainParameters{});
}

// Mean of quantity j, counted from 0, over the scores or over the values; an empty set would
// divide by zero.
double Mean(const SampleSet& s, std::size_t j, bool scores) {
    double sum = 0;
    for (std::size_t i = 0; i < s.count; ++i) sum += scores ? s.Scores(i)[j] : s.Values(i)[j];
    return sum / static_cast<double>(s.count);
}

// Pearson's coefficient of the scores, not of the values. The two differ for lognormal factors:
// scores correlated by 0.5 with spreads 0.25 and 0.5 give factors correlated by about 0.48. A
// quantity without any variation would give 0 / 0.
double Correlation(const SampleSet& s, std::size_t a, std::size_t b) {
    const double ma = Mean(s, a, true);
    const double mb = Mean(s, b, true);
    double aa = 0, bb = 0, ab = 0;
    for (std::size_t i = 0; i < s.count; ++i) {
        const double da = s.Scores(i)[a] - ma;
        const double db = s.Scores(i)[b] - mb;
        aa += da * da;
        bb += db * db;
        ab += da * db;
    }
    return ab / std::sqrt(aa * bb);
}

TEST(Sampling, UniformsLieInsideTheOpenInterval) {
    // The ends 0 and 1 must not occur, as the inverse normal is infinite there. The expected
    // numbers are those of (top 52 bits + 0.5) / 2^52: 0 gives 2^-53, and the largest input gives
    // 1 - 2^-53, the largest double below 1.
    EXPECT_EQ(OpenUnitInterval(0), 0x1p-53);
    EXPECT_EQ(OpenUnitInterval(std::numeric_limits<std::uint64_t>::max()), 1 - 0x1p-53);
    EXPECT_LT(OpenUnitInterval(std::numeric_limits<std::uint64_t>::max()), 1.0);
    // Only the top 52 bits count.
    EXPECT_EQ(OpenUnitInterval(0x8000000000000000ULL), OpenUnitInterval(0x8000000000000fffULL));
    EXPECT_EQ(OpenUnitInterval(0x8000000000000000ULL), 0.5 + 0x1p-53);
    EXPECT_NE(OpenUnitInterval(0x8000000000000000ULL), OpenUnitInterval(0x8000000000001000ULL));
}

TEST(Sampling, WholeNumbersBelowABoundCoverItEvenly) {
    std::mt19937_64 generator(7);
    for (std::uint64_t n : {1ULL, 2ULL, 3ULL, 10ULL}) {
        std::vector<int> seen(n, 0);
        for (int k = 0; k < 3000; ++k) {
            const std::uint64_t x = UniformBelow(generator, n);
            ASSERT_LT(x, n);
            ++seen[x];
        }
        // The margin of 150 is wide: for n = 2 the count has a standard deviation of about 27. The
        // seed is fixed, so the outcome does not change from run to run.
        for (int count : seen) EXPECT_NEAR(count, 3000.0 / static_cast<double>(n), 150.0) << n;
    }
}

TEST(Sampling, MonteCarloScoresAreTheInverseNormalOfTheGenerator) {
    const UncertainParameters p =
        Parameters({"compressibility = lognormal 0.3", "boundary 2 = normal 0.4"});
    const SampleSet s = DrawSamples(p, 3, 42, SamplingMethod::MonteCarlo);
    std::mt19937_64 generator(42);
    const boost::math::normal_distribution<double> standard;
    // The order of the loops is part of what is checked: the generator is drawn from sample by
    // sample, and within a sample quantity by quantity. Drawing in another order would change the
    // samples a seed gives.
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 2; ++j) {
            EXPECT_EQ(s.Scores(i)[j],
                      boost::math::quantile(standard, OpenUnitInterval(generator())));
        }
        EXPECT_EQ(s.Values(i)[1], 0.4 * s.Scores(i)[1]);
        // For a coefficient of variation of 0.3 the variance of the logarithm is ln(1 + 0.09),
        // about 0.086. Taking half of it off the exponent makes the mean of the factor 1.
        const double s2 = std::log1p(0.09);
        EXPECT_EQ(s.Values(i)[0], std::exp(-s2 / 2 + std::sqrt(s2) * s.Scores(i)[0]));
    }
}

TEST(Sampling, LatinHypercubeHasOneSampleInEveryStratum) {
    const UncertainParameters p =
        Parameters({"compressibility = lognormal 0.3", "permeability = lognormal 0.5",
                    "yield = lognormal 0.1"});
    const boost::math::normal_distribution<double> standard;
    for (std::size_t count : {1U, 2U, 17U, 500U}) {
        const SampleSet s = DrawSamples(p, count, 3, SamplingMethod::LatinHypercube);
        ASSERT_EQ(s.count, count);
        for (std::size_t j = 0; j < 3; ++j) {
            std::set<long> strata;
            for (std::size_t i = 0; i < count; ++i) {
                const double u = boost::math::cdf(standard, s.Scores(i)[j]);
                // The score is taken back to its probability u, and floor(u * count) is the number
                // of its stratum: with two samples, 0.3 lies in stratum 0 and 0.8 in stratum 1. As
                // many different numbers as samples, from 0 to count - 1, means one sample in
                // each.
                strata.insert(std::lround(std::floor(u * static_cast<double>(count))));
            }
            EXPECT_EQ(strata.size(), count) << j;
            EXPECT_EQ(*strata.begin(), 0);
            EXPECT_EQ(*strata.rbegin(), static_cast<long>(count) - 1);
        }
    }
}

TEST(Sampling, SameSeedSameSamplesOtherSeedOthers) {
    const UncertainParameters p =
        Parameters({"compressibility = lognormal 0.3", "permeability = lognormal 0.5",
                    "correlation = compressibility permeability 0.6"});
    // The correlation line is there so that repeatability is also checked for correlated
    // quantities, with both methods.
    for (SamplingMethod method : {SamplingMethod::LatinHypercube, SamplingMethod::MonteCarlo}) {
        const SampleSet a = DrawSamples(p, 200, 11, method);
        const SampleSet b = DrawSamples(p, 200, 11, method);
        const SampleSet c = DrawSamples(p, 200, 12, method);
        EXPECT_EQ(a.values, b.values);
        EXPECT_EQ(a.scores, b.scores);
        EXPECT_NE(a.values, c.values);
    }
}

TEST(Sampling, FactorsHaveMeanOneAndTheirSpreadAndCorrelation) {
    const UncertainParameters p = Parameters({
        "compressibility = lognormal 0.25",
        "permeability = lognormal 0.5",
        "boundary 2 = normal 0.3",
        "correlation = compressibility permeability 0.5",
    });
    const SampleSet s = DrawSamples(p, 20000, 5, SamplingMethod::LatinHypercube);
    const double spreads[] = {0.25, 0.5};
    for (std::size_t j = 0; j < 2; ++j) {
        const double mean = Mean(s, j, false);
        double squares = 0;
        for (std::size_t i = 0; i < s.count; ++i) {
            squares += (s.Values(i)[j] - mean) * (s.Values(i)[j] - mean);
        }
        // Standard deviation over mean, with count - 1 as the divisor: this is the number written
        // after "lognormal".
        const double cov = std::sqrt(squares / static_cast<double>(s.count - 1)) / mean;
        EXPECT_NEAR(mean, 1.0, 0.01) << j;
        EXPECT_NEAR(cov, spreads[j], 0.02) << j;
        for (std::size_t i = 0; i < s.count; ++i) ASSERT_GT(s.Values(i)[j], 0.0);
    }
    EXPECT_NEAR(Mean(s, 2, false), 0.0, 0.01);
    EXPECT_NEAR(Correlation(s, 0, 1), 0.5, 0.03);
    EXPECT_NEAR(Correlation(s, 0, 2), 0.0, 0.03);
}

// With a spread of 0 the exponent is exactly 0 and exp(0) is exactly 1, while a shift is 0 times
// its score. No rounding is involved, so the comparison is exact.
TEST(Sampling, NoSpreadGivesExactlyTheUnchangedValues) {
    const UncertainParameters p = Parameters(
        {"compressibility = lognormal 0", "yield = lognormal 0", "boundary 2 = normal 0"});
    const SampleSet s = DrawSamples(p, 50, 9, SamplingMethod::LatinHypercube);
    for (std::size_t i = 0; i < s.count; ++i) {
        EXPECT_EQ(s.Values(i)[0], 1.0);
        EXPECT_EQ(s.Values(i)[1], 1.0);
        EXPECT_EQ(s.Values(i)[2], 0.0);
    }
}

// Three layers: 0 to -4, -4 to -10, -10 to -12, bottom -20... the last one from -12 to -20.
project::ProjectData Column() {
    project::ProjectData project;
    project.Layers.BottomElevation = -20;
    const float tops[] = {0, -4, -10, -12};
    for (float top : tops) {
        project::ModelRecord layer;
        layer.ModelType = 1;
        layer.TopElevation = top;
        layer.Mv = 0.001F;
        layer.Cv = 50;
        project.Layers.Models.Append(layer);
    }
    // The count is set by hand beside the appended records, so it has to change with the number of
    // tops.
    project.Layers.ModelCount = 4;
    return project;
}

TEST(Sampling, UnitValuesLeaveTheProjectAsItWas) {
    const UncertainParameters p =
        Parameters({"compressibility = lognormal 0.2", "permeability = lognormal 0.2 2",
                    "boundary 3 = normal 0.5"});
    project::ProjectData project = Column();
    const project::ProjectData before = project;
    // One for each factor and zero for the shift, in the order of the parameter lines. The whole
    // project is compared, so a change to an unrelated field would show too.
    const std::vector<double> identity = {1, 1, 0};
    ApplySample(project, p, identity);
    EXPECT_TRUE(project == before);
}

TEST(Sampling, FactorsReachTheLayersTheyCover) {
    const UncertainParameters p =
        Parameters({"compressibility = lognormal 0.2 1,3", "compressibility = lognormal 0.2 2",
                    "permeability = lognormal 0.2 2"});
    project::ProjectData project = Column();
    // Factor 2 goes to layers 1 and 3, factor 4 to layer 2, and 0.5 to the permeability of layer
    // 2. "1,3" is a list and not a range, or layer 2 would be multiplied by 2 as well. The factors
    // are powers of two, so the float results are exact.
    const std::vector<double> values = {2, 4, 0.5};
    ApplySample(project, p, values);
    const auto& m = project.Layers.Models;
    EXPECT_EQ(m(1).Mv, 0.002F);
    EXPECT_EQ(m(2).Mv, 0.004F);
    EXPECT_EQ(m(3).Mv, 0.002F);
    EXPECT_EQ(m(4).Mv, 0.001F);
    // Doubling the compressibility of layer 1 leaves its Cv alone; Cv follows the permeability
    // factor, as in layer 2 with 50 * 0.5 = 25.
    EXPECT_EQ(m(1).Cv, 50.0F);
    EXPECT_EQ(m(2).Cv, 25.0F);
}

TEST(Sampling, BoundaryShiftsStopBeforeTheLayersChangeOrder) {
    // Layer 2 is 6 m thick, layer 3 2 m, layer 4 8 m.
    const struct {
        double shift2, shift3, shift4;
        float top2, top3, top4;
    } cases[] = {
        {0.5, 0, 0, -3.5F, -10, -12},
        {-0.5, 0.25, 0, -4.5F, -9.75F, -12},
        {10, 0, 0, static_cast<float>(-4 + 0.45 * 4), -10, -12},   // up into layer 1
        {-10, 0, 0, static_cast<float>(-4 - 0.45 * 6), -10, -12},  // down into layer 2
        // Layer 3 squeezed from both sides keeps a tenth of its 2 m.
        {0, -10, 10, -4, static_cast<float>(-10 - 0.45 * 2), static_cast<float>(-12 + 0.45 * 2)},
        {0, 0, -100, -4, -10, static_cast<float>(-12 - 0.45 * 8)},  // down to the bottom
    };
    const UncertainParameters p =
        Parameters({"boundary 2 = normal 1", "boundary 3 = normal 1", "boundary 4 = normal 1"});
    for (const auto& c : cases) {
        project::ProjectData project = Column();
        // A shift is cut to 0.45 of the thickness of the layer the boundary moves into, measured
        // before any shift. Boundary 2 raised by 10 m stops after 0.45 * 4 = 1.8 m, at -2.2;
        // lowered by 10 m it stops after 0.45 * 6 = 2.7 m, at -6.7. Two boundaries closing on one
        // layer take at most 0.9 of it together, so they cannot meet.
        const std::vector<double> values = {c.shift2, c.shift3, c.shift4};
        ApplySample(project, p, values);
        const auto& m = project.Layers.Models;
        EXPECT_EQ(m(1).TopElevation, 0.0F);
        EXPECT_EQ(m(2).TopElevation, c.top2) << c.shift2;
        EXPECT_EQ(m(3).TopElevation, c.top3) << c.shift3;
        EXPECT_EQ(m(4).TopElevation, c.top4) << c.shift4;
        for (int n = 1; n < 4; ++n) {
            EXPECT_GT(m(n).TopElevation, m(n + 1).TopElevation);
        }
        // The lowest boundary has no layer top below it, so it is held against the bottom: -12 -
        // 0.45 * 8 = -15.6 stays above -20.
        EXPECT_GT(m(4).TopElevation, project.Layers.BottomElevation);
    }
}

}  // namespace
}  // namespace bermwise::uncertainty
