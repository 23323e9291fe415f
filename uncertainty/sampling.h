// uncertainty/sampling.h - the samples of the uncertain parameters: Latin hypercube or plain
// Monte Carlo from one seed, and a project varied by one sample.
//
// The numbers come from std::mt19937_64, whose output the C++ standard fixes, mapped to
// uniforms and integers here (not by the library's distributions, whose results differ between
// standard libraries), and are drawn one after the other before any calculation: the sample set
// is the same on every target and for every number of threads. Normal scores are the inverse
// normal of those uniforms; correlated scores are the lower Cholesky factor of the correlation
// times independent ones. A factor of coefficient of variation c is the lognormal of mean 1,
// exp(-s^2 / 2 + s z) with s^2 = ln(1 + c^2), so c = 0 gives exactly 1; a shift is its standard
// deviation times z.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "project/project.h"
#include "uncertainty/uncertain_parameters.h"

namespace bermwise::uncertainty {

enum class SamplingMethod {
    /// Each quantity's range of probability cut into as many equal strata as there are samples,
    /// one sample in each, the strata paired at random.
    LatinHypercube,
    /// Independent uniforms.
    MonteCarlo,
};

/// The values of every sample: for sample i (from 0) and quantity j of the file, its normal
/// score and its factor or shift [m].
struct SampleSet {
    std::size_t count = 0;
    std::size_t dimension = 0;
    std::vector<double> scores;  ///< count * dimension, sample by sample
    std::vector<double> values;  ///< count * dimension, sample by sample

    [[nodiscard]] std::span<const double> Scores(std::size_t i) const {
        return std::span(scores).subspan(i * dimension, dimension);
    }
    [[nodiscard]] std::span<const double> Values(std::size_t i) const {
        return std::span(values).subspan(i * dimension, dimension);
    }
};

/// A uniform in the open interval (0, 1) from the top 52 bits of one output: the centre of one
/// of 2^52 equal cells, never 0 or 1.
[[nodiscard]] double OpenUnitInterval(std::uint64_t bits) noexcept;

/// A whole number uniform in [0, n) (n at least 1), by rejecting the few outputs that would
/// favour small numbers.
[[nodiscard]] std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t n);

/// The count samples of parameters from seed by method.
[[nodiscard]] SampleSet DrawSamples(const UncertainParameters& parameters, std::size_t count,
                                    std::uint64_t seed, SamplingMethod method);

/// The largest part of a neighbouring layer's thickness that a boundary may move into: a shift
/// beyond it stops there, so each layer keeps at least a tenth of its thickness however its two
/// boundaries move, and the layers keep their order.
inline constexpr double kLargestShiftShare = 0.45;

/// Varies project by one sample's values (SampleSet::Values): every layer's factors (the
/// product of the lines that cover it) through the one definition of a factor per compression
/// model, then every shifted top elevation, each limited by kLargestShiftShare of the layer it
/// moves into, taken from the tops as they were. Values of exactly 1 and 0 leave the project as
/// it was, bit for bit. The parameters must have passed CheckAgainstProject.
void ApplySample(project::ProjectData& project, const UncertainParameters& parameters,
                 std::span<const double> values);

}  // namespace bermwise::uncertainty
