// monitoring/observe.h - the final settlement and the settlement to come, predicted from
// settlement-plate readings alone: Asaoka's method, the hyperbolic method and Hoshino's
// square-root-of-time method, each with what it used, how well it fitted and where it is known
// to mislead.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "monitoring/readings.h"
#include "project/project.h"

namespace bermwise::monitoring {

/// A straight line y = intercept + slope x fitted by least squares.
struct Line {
    double intercept = 0;
    double slope = 0;
};

/// The least-squares line through the points; nullopt with fewer than two distinct x.
std::optional<Line> FitLine(std::span<const double> x, std::span<const double> y);

// ---- Asaoka --------------------------------------------------------------------------------

/// Asaoka's line s(i) = b0 + b1 s(i-1) through the readings resampled at a constant interval.
struct AsaokaFit {
    double interval = 0;          ///< Δt [days]
    std::vector<double> times;    ///< the resampled times, from the window's first reading
    std::vector<double> samples;  ///< s at those times, linear between readings [m]
    double b0 = 0;                ///< [m]
    double b1 = 0;
    double finalSettlement = 0;  ///< b0 / (1 - b1) [m]
    double residual = 0;         ///< RMS of s(i) - (b0 + b1 s(i-1)) [m]

    /// s at day t on the fitted curve: the final settlement approached from the last sample
    /// by b1 per interval, s_f - (s_f - s_n) b1^((t - t_n) / Δt).
    [[nodiscard]] double SettlementAt(double day) const;
    /// The coefficient of consolidation [m²/day] the decay implies for drainage length H [m]:
    /// -4 H² ln b1 / (π² Δt); NaN when b1 is not in (0, 1).
    [[nodiscard]] double ConsolidationCoefficient(double drainageLength) const;
};

/// The median spacing of successive readings [days]; 0 with fewer than two readings.
double MedianSpacing(std::span<const Reading> readings);

/// Asaoka's fit of the readings (in time order) at the given interval; nullopt when the
/// interval is not positive or fewer than three resampled points (two pairs) fit in.
std::optional<AsaokaFit> FitAsaoka(std::span<const Reading> readings, double interval);

// ---- hyperbolic ----------------------------------------------------------------------------

/// The hyperbola (t - t0) / (s - s0) = α + β (t - t0) from the first reading (t0, s0).
struct HyperbolicFit {
    double t0 = 0, s0 = 0;
    double alpha = 0;            ///< [days/m]
    double beta = 0;             ///< [1/m]
    double finalSettlement = 0;  ///< s0 + 1 / β [m]
    double residual = 0;         ///< RMS of the settlement misfit of the readings after the first
    [[nodiscard]] double SettlementAt(double day) const;
};

/// The factor that brings the hyperbolic line's final settlement back onto a Terzaghi curve:
/// the line fitted to (t / U) against t, at evenly spaced times between 60 % and 90 %
/// consolidation of a layer loaded at once, has the slope 0.8212 instead of 1, so its final
/// settlement is 1.218 times too large. Derived from Terzaghi's series (the tests derive it
/// again); applied to 1 / β only when asked, and true only for readings from the load on.
inline constexpr double kHyperbolicTerzaghiFactor = 0.8212;

/// The hyperbolic fit; nullopt with fewer than three readings or a slope β that is not positive.
std::optional<HyperbolicFit> FitHyperbolic(std::span<const Reading> readings);

// ---- square root of time (Hoshino) ---------------------------------------------------------

/// s = s0 + A K √(t - t0) / √(1 + K² (t - t0)), fitted on the line
/// (t - t0) / (s - s0)² = 1 / (A² K²) + (t - t0) / A² from the first reading (t0, s0).
struct RootTimeFit {
    double t0 = 0, s0 = 0;
    double a = 0;                ///< A [m]: the settlement still to come after t0
    double k = 0;                ///< K [1/√day]
    double finalSettlement = 0;  ///< s0 + A [m]
    double residual = 0;         ///< RMS of the settlement misfit of the readings after the first
    [[nodiscard]] double SettlementAt(double day) const;
};

/// Hoshino's fit; nullopt with fewer than three readings or a line whose slope or intercept is
/// not positive.
std::optional<RootTimeFit> FitRootTime(std::span<const Reading> readings);

// ---- the project around the readings -------------------------------------------------------

/// A stage that changes the load: a fill or removal, placed evenly over the stage.
struct LoadChange {
    double start = 0, end = 0;  ///< [days]
    std::string label;
};

/// The project's fill and removal stages on its time axis.
std::vector<LoadChange> LoadChanges(const project::ProjectData& project);

/// A run of consolidating layers between drainage layers or the boundaries.
struct ClayStratum {
    int firstLayer = 0, lastLayer = 0;  ///< from 1, the top first
    double thickness = 0;               ///< [m]
    double drainageLength = 0;          ///< [m]: half the thickness when drained on both faces
    bool drains = false;                ///< a layer of it has vertical drains
};

/// The project's clay strata that drain on at least one face.
std::vector<ClayStratum> ClayStrata(const project::ProjectData& project);

// ---- all of it ------------------------------------------------------------------------------

enum class Method { Asaoka, Hyperbolic, RootTime };

/// "asaoka", "hyperbolic", "root-t".
const char* MethodName(Method method);

struct ObserveOptions {
    std::optional<double> from, to;  ///< the window [days]; default every reading
    std::optional<double> interval;  ///< Asaoka's Δt; default the window's median spacing
    std::vector<double> at;          ///< days to predict the settlement at
    bool correctHyperbolic = false;  ///< apply kHyperbolicTerzaghiFactor
    const project::ProjectData* project = nullptr;  ///< for the load changes and the strata
};

/// One line of the report: a quantity of a method.
struct Quantity {
    std::string name;
    double value = 0;
    std::string unit;
    std::string note;
};

struct MethodReport {
    Method method = Method::Asaoka;
    bool fitted = false;
    double from = 0, to = 0;  ///< the window used [days]
    int readings = 0;         ///< readings in the window
    std::vector<Quantity> quantities;
    std::vector<std::string> warnings;  ///< plain Japanese sentences
    std::optional<AsaokaFit> asaoka;
    std::optional<HyperbolicFit> hyperbolic;
    std::optional<RootTimeFit> rootTime;
};

/// The readings of the window: [from, to], where from defaults to the first reading or, with a
/// project, to the end of its last load change at or before the last reading.
struct ObserveWindow {
    double from = 0, to = 0;
    std::vector<Reading> readings;
    bool fromLoadChange = false;  ///< from was set by the project's last load change
};
ObserveWindow SelectWindow(std::span<const Reading> readings, const ObserveOptions& options);

/// Each method on the window, in the order asked.
std::vector<MethodReport> Observe(std::span<const Reading> readings,
                                  std::span<const Method> methods, const ObserveOptions& options);

/// The report as tab-separated lines: method, quantity, value, unit, note (warnings as the
/// quantity "warning" with the sentence as the note; a method without a fit as "no-fit").
std::vector<std::string> FormatReport(std::span<const MethodReport> reports,
                                      const std::string& plate);

}  // namespace bermwise::monitoring
