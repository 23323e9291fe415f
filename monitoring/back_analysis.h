// monitoring/back_analysis.h - the back-analysis of a project from settlement-plate readings:
// factors on the soil's permeability and compressibility (engine/models/parameter_factors.h
// says what a factor means for each compression model) fitted so that the calculated surface
// settlement passes through the readings in least squares.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/step_history.h"
#include "monitoring/readings.h"
#include "project/project.h"

namespace bermwise::monitoring {

enum class FitParameter { Permeability, Compressibility };

/// "permeability", "compressibility".
const char* ParameterName(FitParameter parameter);

/// The factors of a fit are held to this range on either side of 1.
inline constexpr double kSmallestFactor = 0.1;
inline constexpr double kLargestFactor = 10;

struct FitOptions {
    std::vector<FitParameter> vary{FitParameter::Permeability, FitParameter::Compressibility};
    /// Layers from 1; empty: every layer that consolidates (every model but the drainage layer).
    std::vector<int> layers;
    /// One factor per parameter and layer instead of one per parameter for all the layers.
    bool perLayer = false;
    /// Calculations the fit may make, the Jacobian's included.
    int maxCalculations = 200;
    /// Threads for the Jacobian's calculations; 0: as many as the machine has.
    int threads = 0;
};

/// One fitted factor with its 95 % band, from the covariance of the log factor.
struct FactorEstimate {
    FitParameter parameter = FitParameter::Permeability;
    std::vector<int> layers;
    double factor = 1;
    double low = 1, high = 1;
    bool atBound = false;  ///< within 1 % of a bound of the range
};

struct ReadingMisfit {
    Reading reading;
    double calculated = 0;  ///< [m]
    double misfit = 0;      ///< calculated - read [m]
};

enum class FitStatus { Converged, NotConverged, Failed };

struct FitResult {
    FitStatus status = FitStatus::Failed;
    std::string message;           ///< why it failed or did not converge (Japanese)
    std::int16_t engineError = 0;  ///< the calculation's code when one failed, else 0
    int calculations = 0;
    int iterations = 0;
    std::vector<FactorEstimate> factors;
    double rms = 0;  ///< [m]
    double rSquared = 0;
    std::vector<ReadingMisfit> misfits;
    /// The project with the factors applied and the results of its calculation.
    project::ProjectData fitted;
};

/// The surface settlement of a calculation at day t, linear between its time steps (0 at day
/// 0); NaN after its last step.
double SettlementAtDay(const engine::StepHistory& history, double day);

/// The project with the factors applied to the layers they belong to.
project::ProjectData ApplyFactors(const project::ProjectData& project,
                                  std::span<const FactorEstimate> factors);

/// Fits the factors from 1 by Levenberg-Marquardt in the logarithm of the factors (held in
/// range by a sine transform), the Jacobian by forward differences whose calculations run on
/// several threads. csvPath names the result file the calculations would have (none is
/// written; the definitions file is looked for beside it). Fails, before any calculation, when
/// there are fewer readings than factors, a layer is out of range or does not consolidate, or a
/// reading lies after the last calculation day; and when a calculation gives an engine error.
FitResult FitToReadings(const project::ProjectData& project, const std::string& csvPath,
                        std::span<const Reading> readings, const FitOptions& options);

}  // namespace bermwise::monitoring
