// apps/bermwise-cli/probabilistic_seek.h - the goal seek under uncertain ground: the fill height
// at which the surface on the last day reaches the target with a chosen probability.
//
// Every sample of the uncertain parameters is calculated at every height tried (the same
// samples each time, so that the quantile moves smoothly with the height); the height follows
// the safeguarded secant on the quantile, with the goal seek's convergence test, its 32-bit
// heights and its choice and kind of the fill load. With every spread 0 the samples are the
// project itself, and the heights are those of the goal seek's secant method, bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "shell/goal_seek_strategy.h"
#include "uncertainty/sample_run.h"
#include "uncertainty/sample_slices.h"
#include "uncertainty/sampling.h"
#include "uncertainty/seek_summary.h"

namespace bermwise::cli {

struct ProbabilisticSeekRequest {
    std::string project;        ///< the project file
    std::string uncertainFile;  ///< the file of uncertain parameters
    float target = 20.0F;       ///< [m]
    float allow = 0.1F;         ///< largest accepted |quantile - target| [m]
    std::int16_t max = 10;      ///< largest number of heights calculated
    double probability = 0.95;  ///< of the surface reaching the target, in (0, 1)
    std::size_t samples = 200;
    std::uint64_t seed = 1;
    uncertainty::SamplingMethod sampling = uncertainty::SamplingMethod::LatinHypercube;
    unsigned threads = 0;  ///< 0: every processor
    bool write = false;    ///< store the height in the project as the goal seek does
};

/// The options of the seek under uncertain ground as the command line gives them.
struct UncertainSeekOptions {
    ProbabilisticSeekRequest request;
    std::string sampling = "latin";
    std::string slice;    ///< FIRST:LAST
    std::string heights;  ///< H,H,...
    std::string out;
    std::vector<std::string> merge;
    bool charts = false;
};

/// The request of options for the project and the seek's target, allowed error and largest
/// number of heights.
[[nodiscard]] ProbabilisticSeekRequest UncertainRequestOf(const UncertainSeekOptions& options,
                                                          const std::string& projectPath,
                                                          float target, float allow,
                                                          std::int16_t max);

enum class SeekEnd { Converged, NotConverged, Unreachable, Failed };

struct ProbabilisticSeekOutcome {
    SeekEnd end = SeekEnd::Failed;
    std::string message;  ///< the failure's text (or kTargetUnreachable); empty otherwise
    /// Where the input fault lies that failed a sample's calculation (engine::InputFaultPlace
    /// of the project's own values), empty when none of them is at fault.
    std::string place;
    /// Every height calculated and the surface reached there with the probability.
    std::vector<shell::SeekPoint> history;
    /// Every height calculated with the surface of every sample there.
    std::vector<uncertainty::HeightSurfaces> calculated;
    /// The surfaces of every sample at the last height calculated, and their summary.
    std::vector<double> surfaces;
    uncertainty::SurfaceSummary summary;
    std::vector<std::string> parameterNames;  ///< the quantities, in the file's order
    std::size_t calculations = 0;             ///< sample calculations made
    double seconds = 0;
    bool byElevation = false;  ///< the fill load's height is an elevation (else a thickness)
    std::int16_t stage = 0;    ///< the fill load's stage
};

/// The samples of a run split over machines: samples first .. last (from 1) calculated at each
/// height (signed, as the goal seek's history gives them; none: the project's own) and written
/// to the slice file out. Reads the project without its update lock, so that slices may run
/// side by side on one project. Empty on success, else the failure's text (out not written).
struct SliceRequest {
    ProbabilisticSeekRequest run;  ///< project, uncertainFile, samples, seed, sampling, threads
    std::size_t first = 1;
    std::size_t last = 0;
    std::vector<double> heights;
    std::string out;
};
[[nodiscard]] std::string RunSampleSlice(const SliceRequest& request);

/// The slices of one run merged (in the order of files), their heights taken as the goal seek's
/// calculations in the order the files first hold them: the outcome of the one run that
/// calculated them, bit for bit (samples, seed and sampling from the files, the fingerprint
/// checked against request.uncertainFile). Converged and Unreachable as for the one run, with
/// write storing the height; NotConverged when no height has met the target yet, with the
/// height to calculate next in *next.
[[nodiscard]] ProbabilisticSeekOutcome MergeSampleSlices(const ProbabilisticSeekRequest& request,
                                                         std::span<const std::string> files,
                                                         double* next);

/// The outcome of a seek (not a failed one) for a report or a chart.
[[nodiscard]] uncertainty::UncertainSeekSummary SummaryOf(const ProbabilisticSeekOutcome& outcome,
                                                          const ProbabilisticSeekRequest& request);

/// Runs the probabilistic goal seek. Without write the project file is only read (under its
/// update lock); with it the height the run ended at is stored as the goal seek stores it, with
/// one calculation of the project's own parameters at that height for its results and result
/// file, unless the run failed or tried no height (max 0 or less).
[[nodiscard]] ProbabilisticSeekOutcome RunProbabilisticSeek(
    const ProbabilisticSeekRequest& request);

}  // namespace bermwise::cli
