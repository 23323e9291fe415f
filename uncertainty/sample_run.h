// uncertainty/sample_run.h - the calculations of the samples at one fill height, on every core,
// and what their surfaces say: the quantile, the mean, the spread and where the spread comes
// from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "project/project.h"
#include "uncertainty/sampling.h"
#include "uncertainty/uncertain_parameters.h"

namespace bermwise::uncertainty {

/// The processors of the machine, 1 when it cannot tell.
[[nodiscard]] unsigned AllThreads() noexcept;

/// The surfaces of a run of samples.
struct SampleSurfaces {
    /// Sample by sample, from the first of the run; after a failure the ones calculated.
    std::vector<double> surfaces;
    /// The engine's code of the lowest-numbered sample that failed; 0 when none did.
    std::int16_t engineError = 0;
    /// That sample's number, from 1; 0 when none failed.
    std::size_t failedSample = 0;
};

/// The options every sample is calculated with: in memory, and through a tension rather than
/// ending there (see sample_run.cpp).
[[nodiscard]] engine::CalculationOptions SampleCalculationOptions();

/// Calculates samples [first, last) (from 0) of samples, each on a copy of project varied by
/// ApplySample, in memory (no result file; the definitions file is looked for in csvPath's
/// folder), on up to threads threads (0: AllThreads()). The surfaces are those of the last
/// calculation day, the same bit for bit whatever the number of threads.
[[nodiscard]] SampleSurfaces CalculateSamples(const project::ProjectData& project,
                                              const UncertainParameters& parameters,
                                              const SampleSet& samples, std::size_t first,
                                              std::size_t last, unsigned threads,
                                              const std::string& csvPath);

/// The value that a share `level` (0..1) of values lies at or below: the order statistics
/// joined by straight lines, value k (from 0) of n sorted at level k / (n - 1), so that it moves
/// smoothly with the values. values must not be empty.
[[nodiscard]] double LowerQuantile(std::span<const double> values, double level);

/// The surface that the surface on the last day reaches or exceeds with probability
/// `probability`: LowerQuantile at 1 - probability.
[[nodiscard]] double SurfaceReachedWith(std::span<const double> surfaces, double probability);

/// The surfaces of every sample at one height, summed up.
struct SurfaceSummary {
    double quantile = 0;           ///< SurfaceReachedWith the probability [m]
    double mean = 0;               ///< [m]
    double standardDeviation = 0;  ///< of the samples (divided by n - 1) [m]
    /// For each quantity of the file: the share of the surface's variance that goes with its
    /// normal score alone (the squared correlation of the two over the samples); 0 for a quantity
    /// that does not vary or a surface that does not.
    std::vector<double> shares;
};

/// Sums up the surfaces of all samples of `samples` (surfaces.size() == samples.count), in the
/// order of the samples.
[[nodiscard]] SurfaceSummary Summarize(std::span<const double> surfaces, double probability,
                                       const SampleSet& samples);

}  // namespace bermwise::uncertainty
