// monitoring/observe.cpp - Asaoka, hyperbolic and square-root-of-time predictions, the window of
// readings they use and their report.
#include "monitoring/observe.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>

#include "project/kinds.h"

namespace bermwise::monitoring {
namespace {

// Predicts final and later settlement from plate readings in time order. Observe cuts the readings
// to one window with SelectWindow, hands that same window to each method asked for, and collects
// quantities and warnings that FormatReport turns into tab-separated lines. The three fits share
// one pattern: transform the readings so that the method's curve becomes a straight line, fit it
// with FitLine, turn slope and intercept back into curve parameters, then measure the misfit. A
// fit that cannot be made is an empty optional, and undefined values travel on as NaN. The
// project, when given, supplies load changes and clay strata.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Fewer readings than this in the window leave each method to a handful of points.
constexpr int kFewReadings = 6;
// Below this degree of consolidation Asaoka's line under-predicts and the hyperbola
// over-predicts the final settlement.
constexpr double kEarlyDegree = 0.6;

double Interpolate(std::span<const Reading> readings, double day) {
    const auto after = std::lower_bound(readings.begin(), readings.end(), day,
                                        [](const Reading& r, double t) { return r.day < t; });
    if (after == readings.begin()) return after->settlement;
    if (after == readings.end()) return readings.back().settlement;
    const Reading& b = *after;
    const Reading& a = *(after - 1);
    return a.settlement + (b.settlement - a.settlement) * (day - a.day) / (b.day - a.day);
}

double Rms(double sumOfSquares, std::size_t count) {
    return count == 0 ? 0 : std::sqrt(sumOfSquares / static_cast<double>(count));
}

// Six significant digits without trailing zeros, for notes and warnings: 12.0 becomes "12" and
// 0.123456789 becomes "0.123457". to_chars ignores the locale, so the decimal sign is a point
// everywhere.
std::string Shortest(double value) {
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::general, 6);
    // to_chars writes no terminating zero; its end pointer sets the length of the string.
    return {digits.data(), result.ptr};
}

}  // namespace

std::optional<Line> FitLine(std::span<const double> x, std::span<const double> y) {
    // Surplus values in the longer span are ignored.
    const auto n = static_cast<Eigen::Index>(std::min(x.size(), y.size()));
    // With a single distinct x the two columns of the matrix are proportional and the slope is
    // undetermined, so this case is turned away before solving.
    if (n < 2 || std::all_of(x.begin(), x.begin() + n, [&](double v) { return v == x[0]; }))
        return std::nullopt;
    Eigen::MatrixXd a(n, 2);
    Eigen::VectorXd b(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        a(i, 0) = 1;
        a(i, 1) = x[static_cast<std::size_t>(i)];
        b(i) = y[static_cast<std::size_t>(i)];
    }
    // Solving by QR works on the matrix itself and avoids the normal equations, which would square
    // its condition number; that matters when x is large compared with its spread.
    const Eigen::Vector2d c = a.colPivHouseholderQr().solve(b);
    if (!std::isfinite(c(0)) || !std::isfinite(c(1))) return std::nullopt;
    return Line{c(0), c(1)};
}

// ---- Asaoka --------------------------------------------------------------------------------

double MedianSpacing(std::span<const Reading> readings) {
    // The 0 returned here makes FitAsaoka refuse the fit when Observe uses it as the default
    // interval.
    if (readings.size() < 2) return 0;
    std::vector<double> gaps;
    for (std::size_t i = 1; i < readings.size(); ++i)
        gaps.push_back(readings[i].day - readings[i - 1].day);
    std::sort(gaps.begin(), gaps.end());
    const std::size_t mid = gaps.size() / 2;
    // An even count averages the two middle gaps. Gaps of 7, 7 and 30 days give 7, so one long
    // pause does not stretch the interval; gaps of 7 and 9 give 8.
    return gaps.size() % 2 == 1 ? gaps[mid] : (gaps[mid - 1] + gaps[mid]) / 2;
}

std::optional<AsaokaFit> FitAsaoka(std::span<const Reading> readings, double interval) {
    // Written as a negated comparison so that a NaN interval is refused too. A zero interval would
    // keep the sampling loop below from ever ending.
    if (!(interval > 0) || readings.size() < 2) return std::nullopt;
    AsaokaFit fit;
    fit.interval = interval;
    const double first = readings.front().day;
    const double last = readings.back().day;
    // A sample within a millionth of an interval of the last reading still counts as inside.
    for (int k = 0;; ++k) {
        // Each time is computed from the first reading, not by adding to the previous one, so
        // rounding does not build up over many intervals. Readings at days 0 to 35 with an
        // interval of 10 are sampled at 0, 10, 20 and 30.
        const double t = first + k * interval;
        if (t > last + interval * 1e-6) break;
        // Clamping brings a sample that the tolerance let through back onto the last reading.
        fit.times.push_back(std::min(t, last));
        fit.samples.push_back(Interpolate(readings, std::min(t, last)));
    }
    if (fit.samples.size() < 3) return std::nullopt;
    const std::span<const double> s(fit.samples);
    // Pairs each sample with its successor: x is all samples but the last, y all but the first.
    // Samples 0.10, 0.16 and 0.196 give the pairs (0.10, 0.16) and (0.16, 0.196), hence b1 = 0.6
    // and b0 = 0.10.
    const std::optional<Line> line = FitLine(s.first(s.size() - 1), s.subspan(1));
    if (!line) return std::nullopt;
    fit.b0 = line->intercept;
    fit.b1 = line->slope;
    // The final settlement is the point where s = b0 + b1 s; with b0 = 0.10 and b1 = 0.6 it is
    // 0.10 / 0.4 = 0.25 m. Only b1 == 1 is caught here. Other values outside (0, 1) still yield a
    // number that is no limit of the settlement, which is why Observe warns about them.
    fit.finalSettlement = fit.b1 == 1 ? kNaN : fit.b0 / (1 - fit.b1);
    double squares = 0;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const double misfit = s[i] - (fit.b0 + fit.b1 * s[i - 1]);
        squares += misfit * misfit;
    }
    fit.residual = Rms(squares, s.size() - 1);
    return fit;
}

// Relies on FitAsaoka having filled the samples. From a last sample of 0.196 m with a final 0.25 m
// and b1 = 0.6, one interval later gives 0.25 - 0.054 * 0.6 = 0.2176 m, the same as b0 + b1 *
// 0.196. A day before the last sample runs the curve backwards and need not meet the readings.
double AsaokaFit::SettlementAt(double day) const {
    const double tn = times.back();
    const double sn = samples.back();
    // Outside (0, 1) the remaining settlement does not decay steadily, and a negative b1 has no
    // real fractional power.
    if (!(b1 > 0 && b1 < 1)) return kNaN;
    return finalSettlement - (finalSettlement - sn) * std::pow(b1, (day - tn) / interval);
}

// Late in consolidation the first term of Terzaghi's series dominates and decays as exp(-π² cv t /
// (4 H²)); setting that decay over one interval equal to b1 and solving for cv gives this formula.
// H = 5 m, b1 = 0.6 and an interval of 10 days give about 0.52 m²/day. The length enters squared,
// so an H twice too long makes cv four times too large.
double AsaokaFit::ConsolidationCoefficient(double drainageLength) const {
    if (!(b1 > 0 && b1 < 1)) return kNaN;
    return -4 * drainageLength * drainageLength * std::log(b1) /
           (std::numbers::pi * std::numbers::pi * interval);
}

// ---- hyperbolic and square root of time ----------------------------------------------------

namespace {

// The line of a transform y(t - t0, s - s0) against t - t0 over the readings after the first
// (t0, s0); a reading that has not settled since the first forms no ratio.
template <class Transform>
std::optional<Line> LineFromFirst(std::span<const Reading> readings, Transform y) {
    const Reading& first = readings.front();
    std::vector<double> xs, ys;
    for (const Reading& r : readings.subspan(1)) {
        const double ds = r.settlement - first.settlement;
        // Both transforms divide by ds, so a zero would put an infinity into the fit.
        if (ds == 0) continue;
        xs.push_back(r.day - first.day);
        ys.push_back(y(r.day - first.day, ds));
    }
    return FitLine(xs, ys);
}

// RMS of the settlement misfit of a fitted curve at the readings after the first.
template <class Fit>
double CurveResidual(const Fit& fit, std::span<const Reading> readings) {
    // Measured in metres of settlement, not in the transformed ratio, so that the residuals of the
    // methods can be compared. It also counts readings that LineFromFirst skipped. The first
    // reading is left out because the curve passes through it by construction.
    double squares = 0;
    for (const Reading& r : readings.subspan(1)) {
        const double misfit = fit.SettlementAt(r.day) - r.settlement;
        squares += misfit * misfit;
    }
    return Rms(squares, readings.size() - 1);
}

}  // namespace

std::optional<HyperbolicFit> FitHyperbolic(std::span<const Reading> readings) {
    // The first reading only serves as the origin, so three readings leave the two points a line
    // needs.
    if (readings.size() < 3) return std::nullopt;
    HyperbolicFit fit;
    fit.t0 = readings.front().day;
    fit.s0 = readings.front().settlement;
    const std::optional<Line> line =
        LineFromFirst(readings, [](double dt, double ds) { return dt / ds; });
    // 1 / beta is the settlement still to come after t0, so a zero or negative slope means no
    // finite limit above s0.
    if (!line || !(line->slope > 0)) return std::nullopt;
    fit.alpha = line->intercept;
    fit.beta = line->slope;
    // For large t the hyperbola's rise t / (alpha + beta t) tends to 1 / beta. From s0 = 0.05 m,
    // rises of 0.10 m after 10 days and 0.15 m after 20 give ratios of 100 and 133.3, so beta =
    // 3.33 and the final settlement is 0.05 + 0.30 = 0.35 m.
    fit.finalSettlement = fit.s0 + 1 / fit.beta;
    fit.residual = CurveResidual(fit, readings);
    return fit;
}

double HyperbolicFit::SettlementAt(double day) const {
    const double t = day - t0;
    return t <= 0 ? s0 : s0 + t / (alpha + beta * t);
}

std::optional<RootTimeFit> FitRootTime(std::span<const Reading> readings) {
    if (readings.size() < 3) return std::nullopt;
    RootTimeFit fit;
    fit.t0 = readings.front().day;
    fit.s0 = readings.front().settlement;
    const std::optional<Line> line =
        LineFromFirst(readings, [](double dt, double ds) { return dt / (ds * ds); });
    // Both must be positive because both go under a square root and the intercept is a divisor.
    if (!line || !(line->slope > 0) || !(line->intercept > 0)) return std::nullopt;
    // The slope is 1 / A² and the intercept 1 / (A² K²), so their quotient is K². A slope of 25
    // and an intercept of 400 give A = 0.2 m and K = 0.25; after 16 days the rise is 0.2 / √2 =
    // 0.141 m.
    fit.a = 1 / std::sqrt(line->slope);
    fit.k = std::sqrt(line->slope / line->intercept);
    fit.finalSettlement = fit.s0 + fit.a;
    fit.residual = CurveResidual(fit, readings);
    return fit;
}

double RootTimeFit::SettlementAt(double day) const {
    const double t = day - t0;
    if (t <= 0) return s0;
    return s0 + a * k * std::sqrt(t) / std::sqrt(1 + k * k * t);
}

// ---- the project around the readings -------------------------------------------------------

std::vector<LoadChange> LoadChanges(const project::ProjectData& project) {
    std::vector<LoadChange> changes;
    double elapsed = 0;
    for (const project::StageRecord& stage : project.Process.Stages) {
        const double start = elapsed;
        elapsed += static_cast<double>(stage.Days);
        const bool changesLoad =
            std::any_of(stage.Loads.begin(), stage.Loads.end(),
                        [](const project::LoadRecord& l) { return project::MovesFill(l.Kind); });
        if (changesLoad) changes.push_back({start, elapsed, stage.Label});
    }
    return changes;
}

std::vector<ClayStratum> ClayStrata(const project::ProjectData& project) {
    const project::LayerSection& layers = project.Layers;
    const int count = layers.Models.Count();
    std::vector<ClayStratum> strata;
    // A layer stores only its top, so its bottom is the top of the next one, or the bottom of the
    // whole profile for the last layer.
    const auto bottomOf = [&](int b) {
        return static_cast<double>(b < count ? layers.Models(b + 1).TopElevation
                                             : layers.BottomElevation);
    };
    int b = 1;
    while (b <= count) {
        if (project::IsDrainageLayer(layers.Models(b).ModelType)) {
            ++b;
            continue;
        }
        ClayStratum stratum;
        stratum.firstLayer = b;
        // Joins adjoining consolidating layers into one stratum and leaves b on the drainage layer
        // below it, or past the last layer, so the outer loop always moves on.
        while (b <= count && !project::IsDrainageLayer(layers.Models(b).ModelType)) {
            stratum.drains = stratum.drains || layers.Models(b).Drains != 0;
            ++b;
        }
        stratum.lastLayer = b - 1;
        stratum.thickness = static_cast<double>(layers.Models(stratum.firstLayer).TopElevation) -
                            bottomOf(stratum.lastLayer);
        // A stratum that does not start at layer 1 has a drainage layer directly above it,
        // otherwise the layer above would have joined the run. Only at the edge of the profile
        // does the project's own drainage setting decide; the bottom face works the same way.
        const bool top = stratum.firstLayer > 1 || layers.TopDrainage != 0;
        const bool bottom = stratum.lastLayer < count || layers.BottomDrainage != 0;
        // With both faces closed there is no vertical drainage length, so the stratum is left out.
        if (!top && !bottom) continue;
        // Water leaves by the nearer open face: an 8 m stratum has a length of 4 m when drained on
        // both sides and 8 m on one. Vertical drains do not shorten it; they only set the flag
        // that Observe mentions in the cv note.
        stratum.drainageLength = top && bottom ? stratum.thickness / 2 : stratum.thickness;
        strata.push_back(stratum);
    }
    return strata;
}

// ---- all of it ------------------------------------------------------------------------------

const char* MethodName(Method method) {
    switch (method) {
        case Method::Asaoka:
            return "asaoka";
        case Method::Hyperbolic:
            return "hyperbolic";
        case Method::RootTime:
            return "root-t";
    }
    return "";
}

ObserveWindow SelectWindow(std::span<const Reading> readings, const ObserveOptions& options) {
    ObserveWindow window;
    // Without readings both limits stay 0, even when the options set them.
    if (readings.empty()) return window;
    window.from = readings.front().day;
    window.to = options.to.value_or(readings.back().day);
    // A start given by the caller takes precedence over the project's load changes.
    if (options.from) {
        window.from = *options.from;
    } else if (options.project != nullptr) {
        const double lastReading = std::min(window.to, readings.back().day);
        for (const LoadChange& change : LoadChanges(*options.project)) {
            // Changes that end after the last usable reading are passed over, since starting there
            // would leave nothing to fit. The start only ever moves later: for readings from day 0
            // to 100 and changes ending on days 10, 45 and 120, it becomes day 45.
            if (change.end <= lastReading && change.end > window.from) {
                window.from = change.end;
                window.fromLoadChange = true;
            }
        }
    }
    for (const Reading& r : readings)
        if (r.day >= window.from && r.day <= window.to) window.readings.push_back(r);
    return window;
}

namespace {

// Before about 60 % consolidation a layer settles in proportion to the square root of the
// time since its load (Terzaghi's curve is U = 2 sqrt(Tv / pi) there), and every method's own
// degree of consolidation is biased towards hiding it. So the readings themselves are asked
// whether they still lie on a line s - s0 = c sqrt(t - t0) from the first one: within 2 % of
// their range on the whole. A window that starts after its load settles nearly linearly at
// first and bends later, far from that line.
bool StillOnRootTimeLine(std::span<const Reading> readings) {
    // A few points lie close to almost any smooth curve, so the test would say little.
    if (readings.size() < 5) return false;
    const Reading& first = readings.front();
    double across = 0, along = 0;
    for (const Reading& r : readings.subspan(1)) {
        across += (r.settlement - first.settlement) * std::sqrt(r.day - first.day);
        along += r.day - first.day;
    }
    const double range = readings.back().settlement - first.settlement;
    // Guards the division below and turns away readings that do not settle overall, for which a
    // share of the range has no meaning.
    if (!(along > 0) || !(across > 0) || !(range > 0)) return false;
    // The least-squares slope of a line through the origin is Σxy / Σx²; with x = √(t - t0), Σx²
    // is simply the sum of the elapsed times.
    const double c = across / along;
    double squares = 0;
    for (const Reading& r : readings.subspan(1)) {
        const double misfit = r.settlement - first.settlement - c * std::sqrt(r.day - first.day);
        squares += misfit * misfit;
    }
    // For a range of 0.5 m the RMS misfit must stay below 0.01 m.
    return Rms(squares, readings.size() - 1) < 0.02 * range;
}

// Expects report.method, from, to and readings to be set already. finalSettlement is the value
// reported to the user, so for the hyperbola it includes the correction when one was asked for.
void AddCommonWarnings(MethodReport& report, double finalSettlement, double lastSettlement,
                       std::span<const Reading> used, const ObserveOptions& options) {
    if (report.readings < kFewReadings) {
        report.warnings.push_back("窓内の読みが" + std::to_string(report.readings) +
                                  "個で、6個より少なく予測は不確かです。");
    }
    const double degree = lastSettlement / finalSettlement;
    // Anything but Asaoka gets the hyperbola's sentence; the check on RootTime below keeps that
    // method from ever using it.
    const char* consequence = report.method == Method::Asaoka
                                  ? "浅岡法は最終沈下量を過小に予測します。"
                                  : "双曲線法は最終沈下量を過大に予測します。";
    if (report.method != Method::RootTime) {
        // No degree without a final settlement (b1 outside (0, 1) says so on its own).
        if (std::isfinite(degree) && degree > 0 && degree < kEarlyDegree) {
            report.warnings.push_back(std::string("圧密度が") + Shortest(degree * 100) +
                                      "%で60%未満です。" + consequence);
        } else if (StillOnRootTimeLine(used)) {
            report.warnings.push_back(
                std::string("読みがまだ経過時間の平方根に比例して増えており、圧密度は60%未満と"
                            "みられます。") +
                consequence);
        }
    }
    if (options.project != nullptr) {
        for (const LoadChange& change : LoadChanges(*options.project)) {
            // Strict comparisons let a change that only touches the window pass. SelectWindow
            // often starts the window exactly where a change ends, and that change must not be
            // reported as lying inside it.
            if (change.end > report.from && change.start < report.to) {
                report.warnings.push_back("窓内で荷重が変化しています(" + change.label + " " +
                                          Shortest(change.start) + "-" + Shortest(change.end) +
                                          "日)。");
            }
        }
    }
}

// The curve comes in as a callable so that the hyperbolic method can pass its corrected version. A
// NaN prediction is still listed.
void AddPredictions(MethodReport& report, const ObserveOptions& options, auto settlementAt) {
    for (const double day : options.at) {
        report.quantities.push_back(
            {"settlement_at", settlementAt(day), "m", "day " + Shortest(day)});
    }
}

}  // namespace

std::vector<MethodReport> Observe(std::span<const Reading> readings,
                                  std::span<const Method> methods, const ObserveOptions& options) {
    // The window is chosen once, so the methods are compared on the same readings.
    const ObserveWindow window = SelectWindow(readings, options);
    const std::span<const Reading> used(window.readings);
    std::vector<MethodReport> reports;
    for (const Method method : methods) {
        MethodReport report;
        report.method = method;
        report.from = window.from;
        report.to = window.to;
        report.readings = static_cast<int>(used.size());
        if (window.fromLoadChange) {
            report.quantities.push_back({"from", window.from, "day", "最後の荷重変化の終わり"});
        }
        const double last = used.empty() ? kNaN : used.back().settlement;
        if (method == Method::Asaoka) {
            // With fewer than two readings the median spacing is 0 and FitAsaoka returns no fit.
            const double interval = options.interval.value_or(MedianSpacing(used));
            report.asaoka = FitAsaoka(used, interval);
            if (report.asaoka) {
                const AsaokaFit& fit = *report.asaoka;
                report.fitted = true;
                report.quantities.push_back({"interval", fit.interval, "day", ""});
                report.quantities.push_back({"b0", fit.b0, "m", ""});
                report.quantities.push_back({"b1", fit.b1, "", ""});
                report.quantities.push_back({"final_settlement", fit.finalSettlement, "m", ""});
                // Settlement at the last reading over the final settlement, both counted from the
                // plate's zero and not from the window's start. used cannot be empty here, since a
                // fit needs readings.
                report.quantities.push_back({"degree_now", last / fit.finalSettlement, "",
                                             "day " + Shortest(used.back().day)});
                AddPredictions(report, options, [&](double d) { return fit.SettlementAt(d); });
                if (options.project != nullptr) {
                    // The plate gives a single b1, so each stratum's cv is what would follow if
                    // the whole decay came from that stratum alone.
                    for (const ClayStratum& stratum : ClayStrata(*options.project)) {
                        report.quantities.push_back(
                            {"cv", fit.ConsolidationCoefficient(stratum.drainageLength), "m2/day",
                             "layers " + std::to_string(stratum.firstLayer) + "-" +
                                 std::to_string(stratum.lastLayer) +
                                 " H=" + Shortest(stratum.drainageLength) + " m" +
                                 (stratum.drains ? " (ドレーンの水平排水を含む)" : "")});
                    }
                }
                report.quantities.push_back({"residual_rms", fit.residual, "m", ""});
                if (!(fit.b1 > 0 && fit.b1 < 1)) {
                    report.warnings.push_back("b1が" + Shortest(fit.b1) +
                                              "で(0, 1)の外にあり、最終沈下量は求まりません。");
                }
                AddCommonWarnings(report, fit.finalSettlement, last, used, options);
            }
        } else if (method == Method::Hyperbolic) {
            report.hyperbolic = FitHyperbolic(used);
            if (report.hyperbolic) {
                const HyperbolicFit& fit = *report.hyperbolic;
                report.fitted = true;
                const double factor = options.correctHyperbolic ? kHyperbolicTerzaghiFactor : 1;
                // The factor scales only the settlement after s0, the part already measured stays.
                // With s0 = 0.05 and beta = 2 the final settlement falls from 0.55 m to 0.05 +
                // 0.8212 / 2 = 0.4606 m.
                const double final = fit.s0 + factor / fit.beta;
                report.quantities.push_back({"t0", fit.t0, "day", ""});
                report.quantities.push_back({"s0", fit.s0, "m", ""});
                report.quantities.push_back({"alpha", fit.alpha, "day/m", ""});
                report.quantities.push_back({"beta", fit.beta, "1/m", ""});
                report.quantities.push_back(
                    {"final_settlement", final, "m",
                     options.correctHyperbolic ? "補正係数 " + Shortest(factor) + " を適用" : ""});
                // Listed whether or not it was applied; the note tells which, so a reader can
                // still make the correction by hand.
                report.quantities.push_back({"correction_factor", kHyperbolicTerzaghiFactor, "",
                                             options.correctHyperbolic ? "適用" : "未適用"});
                report.quantities.push_back(
                    {"degree_now", last / final, "", "day " + Shortest(used.back().day)});
                AddPredictions(report, options, [&](double d) {
                    // Scales the rise after s0 by the same factor as the final settlement, so that
                    // the predictions approach the reported final value.
                    return fit.s0 + factor * (fit.SettlementAt(d) - fit.s0);
                });
                // This is the misfit of the uncorrected hyperbola, also when the correction is
                // applied.
                report.quantities.push_back({"residual_rms", fit.residual, "m", ""});
                AddCommonWarnings(report, final, last, used, options);
            }
        } else {
            report.rootTime = FitRootTime(used);
            if (report.rootTime) {
                const RootTimeFit& fit = *report.rootTime;
                report.fitted = true;
                report.quantities.push_back({"t0", fit.t0, "day", ""});
                report.quantities.push_back({"s0", fit.s0, "m", ""});
                report.quantities.push_back({"A", fit.a, "m", ""});
                report.quantities.push_back({"K", fit.k, "1/sqrt(day)", ""});
                report.quantities.push_back({"final_settlement", fit.finalSettlement, "m", ""});
                report.quantities.push_back({"degree_now", last / fit.finalSettlement, "",
                                             "day " + Shortest(used.back().day)});
                AddPredictions(report, options, [&](double d) { return fit.SettlementAt(d); });
                report.quantities.push_back({"residual_rms", fit.residual, "m", ""});
                AddCommonWarnings(report, fit.finalSettlement, last, used, options);
            }
        }
        // AddCommonWarnings runs only after a successful fit, so a failed one gets its own
        // sentence about too few readings.
        if (!report.fitted && report.readings < kFewReadings) {
            report.warnings.push_back("窓内の読みが" + std::to_string(report.readings) +
                                      "個で6個より少なく、当てはめられません。");
        }
        reports.push_back(std::move(report));
    }
    return reports;
}

std::vector<std::string> FormatReport(std::span<const MethodReport> reports,
                                      const std::string& plate) {
    std::vector<std::string> lines;
    // A plate name adds a leading column; without one the lines start with the method.
    const std::string prefix = plate.empty() ? "" : plate + "\t";
    for (const MethodReport& report : reports) {
        const std::string method = prefix + MethodName(report.method);
        lines.push_back(method + "\treadings\t" + std::to_string(report.readings) + "\t\tday " +
                        Shortest(report.from) + "-" + Shortest(report.to));
        for (const Quantity& q : report.quantities) {
            std::array<char, 40> digits{};
            // Ten significant digits here against six in the notes, so that values read back from
            // the report lose little.
            const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), q.value,
                                           std::chars_format::general, 10);
            lines.push_back(method + "\t" + q.name + "\t" + std::string(digits.data(), end.ptr) +
                            "\t" + q.unit + "\t" + q.note);
        }
        // The empty value and unit fields keep the note in the same column as on the quantity
        // lines.
        if (!report.fitted) lines.push_back(method + "\tno-fit\t\t\t当てはめられません。");
        for (const std::string& w : report.warnings)
            lines.push_back(method + "\twarning\t\t\t" + w);
    }
    return lines;
}

}  // namespace bermwise::monitoring
