// monitoring/back_analysis.cpp - factors fitted to settlement-plate readings: the calculations
// in memory, the residuals at the reading times, the Levenberg-Marquardt solve and its
// statistics.
#include "monitoring/back_analysis.h"

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <thread>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "engine/models/parameter_factors.h"
#include "project/kinds.h"

namespace bermwise::monitoring {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Half the width of the range in the logarithm: factors from 1 / 10 to 10.
const double kLogRange = std::log(kLargestFactor);
// Step of a forward difference in the transformed unknown: a factor changes by about 0.2 %,
// far above the rounding of the scaled parameters to 32 bits (6e-8) and small beside the
// curvature of the settlement in the factors.
constexpr double kDifferenceStep = 1e-3;
// How far the solves after the first start from where it stopped, in the transformed unknown
// (0.05 moves a factor by about 12 %).
constexpr double kRestartDistance = 0.05;
// The two-sided 95 % point of the normal distribution.
constexpr double kNormal95 = 1.959963984540054;

std::string Shortest(double value) {
    std::array<char, 32> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    return {digits.data(), end.ptr};
}

double FactorOf(double unknown) { return std::exp(kLogRange * std::sin(unknown)); }

// The calculated settlement at the reading times for one set of factors; nullopt after an
// engine error, whose code is left in error.
struct Evaluation {
    std::vector<double> settlement;
    std::int16_t error = 0;
    project::ProjectData project;
};

class Problem {
public:
    Problem(const project::ProjectData& project, std::string csvPath,
            std::span<const Reading> readings, std::vector<FactorEstimate> factors)
        : project_(project),
          csvPath_(std::move(csvPath)),
          readings_(readings),
          factors_(std::move(factors)) {}

    [[nodiscard]] int Unknowns() const { return static_cast<int>(factors_.size()); }
    [[nodiscard]] int Values() const { return static_cast<int>(readings_.size()); }

    [[nodiscard]] std::vector<FactorEstimate> FactorsAt(const Eigen::VectorXd& unknowns) const {
        std::vector<FactorEstimate> factors = factors_;
        for (std::size_t i = 0; i < factors.size(); ++i)
            factors[i].factor = FactorOf(unknowns(static_cast<Eigen::Index>(i)));
        return factors;
    }

    [[nodiscard]] Evaluation Evaluate(const Eigen::VectorXd& unknowns) const {
        Evaluation e;
        e.project = ApplyFactors(project_, FactorsAt(unknowns));
        engine::StepHistory history;
        engine::CalculationOptions options;
        options.WriteResultFile = false;
        options.History = &history;
        const engine::CalculationOutcome outcome =
            engine::CalculateProject(csvPath_, e.project, options);
        e.error = outcome.EngineError;
        if (e.error != 0) return e;
        for (const Reading& r : readings_) e.settlement.push_back(SettlementAtDay(history, r.day));
        return e;
    }

    [[nodiscard]] double Read(int i) const {
        return readings_[static_cast<std::size_t>(i)].settlement;
    }

private:
    const project::ProjectData& project_;
    std::string csvPath_;
    std::span<const Reading> readings_;
    std::vector<FactorEstimate> factors_;
};

// The functor the solver calls: residuals (calculated - read) and their forward-difference
// Jacobian, each column one calculation, the columns on several threads. It counts the
// calculations and stops the solver (a negative return) at the limit or an engine error.
struct Residuals : Eigen::DenseFunctor<double> {
    Residuals(const Problem& problem, int limitIn, int threads)
        : Eigen::DenseFunctor<double>(problem.Unknowns(), problem.Values()),
          limit(limitIn),
          problem_(problem),
          threads_(threads) {}

    int operator()(const InputType& x, ValueType& f) {
        if (calculations + 1 > limit) return Stop(false);
        ++calculations;
        Evaluation e = problem_.Evaluate(x);
        if (e.error != 0) return Fail(e.error);
        Fill(e, f);
        last_ = x;
        lastValues_ = f;
        if (best.size() == 0 || f.squaredNorm() < bestSquares) {
            best = x;
            bestSquares = f.squaredNorm();
        }
        return 0;
    }

    int df(const InputType& x, JacobianType& jacobian) {
        const int n = problem_.Unknowns();
        if (calculations + n > limit) return Stop(false);
        ValueType base;
        if (last_.size() == x.size() && last_ == x) {
            base = lastValues_;
        } else {
            if (calculations + n + 1 > limit) return Stop(false);
            if ((*this)(x, base) < 0) return -1;
        }
        std::vector<Evaluation> columns(static_cast<std::size_t>(n));
        const auto column = [&](int j) {
            InputType moved = x;
            moved(j) += kDifferenceStep;
            columns[static_cast<std::size_t>(j)] = problem_.Evaluate(moved);
        };
        const int threads = std::max(1, std::min(threads_, n));
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t) {
            pool.emplace_back([&, t] {
                for (int j = t; j < n; j += threads) column(j);
            });
        }
        for (int j = 0; j < n; j += threads) column(j);
        for (std::thread& thread : pool) thread.join();
        calculations += n;
        jacobian.resize(problem_.Values(), n);
        for (int j = 0; j < n; ++j) {
            const Evaluation& e = columns[static_cast<std::size_t>(j)];
            if (e.error != 0) return Fail(e.error);
            ValueType moved;
            Fill(e, moved);
            jacobian.col(j) = (moved - base) / kDifferenceStep;
        }
        jacobianAt = x;
        lastJacobian = jacobian;
        ++jacobians;
        return 0;
    }

    void Fill(const Evaluation& e, ValueType& f) const {
        f.resize(problem_.Values());
        for (int i = 0; i < problem_.Values(); ++i)
            f(i) = e.settlement[static_cast<std::size_t>(i)] - problem_.Read(i);
    }

    int Stop(bool failed) {
        limitReached = !failed;
        return -1;
    }
    int Fail(std::int16_t code) {
        engineError = code;
        return Stop(true);
    }

    int limit;  ///< calculations the solves may make
    int calculations = 0;
    int jacobians = 0;  ///< one per iteration of a solve
    bool limitReached = false;
    InputType best;  ///< the point of the smallest misfit calculated so far
    double bestSquares = 0;
    std::int16_t engineError = 0;
    InputType jacobianAt;
    JacobianType lastJacobian;

private:
    const Problem& problem_;
    int threads_;
    InputType last_;
    ValueType lastValues_;
};

bool Consolidates(const project::ModelRecord& layer) {
    return !project::IsDrainageLayer(layer.ModelType);
}

}  // namespace

const char* ParameterName(FitParameter parameter) {
    return parameter == FitParameter::Permeability ? "permeability" : "compressibility";
}

double SettlementAtDay(const engine::StepHistory& history, double day) {
    const std::vector<double>& t = history.Time;
    if (t.empty() || day > t.back()) return kNaN;
    const auto after = std::lower_bound(t.begin(), t.end(), day);
    const auto k = static_cast<std::size_t>(after - t.begin());
    const double t0 = k == 0 ? 0 : t[k - 1];
    const double s0 = k == 0 ? 0 : history.Settlement[k - 1];
    if (t[k] == t0) return history.Settlement[k];
    return s0 + (history.Settlement[k] - s0) * (day - t0) / (t[k] - t0);
}

project::ProjectData ApplyFactors(const project::ProjectData& project,
                                  std::span<const FactorEstimate> factors) {
    project::ProjectData scaled = project;
    for (const FactorEstimate& f : factors) {
        engine::ParameterFactors one;
        (f.parameter == FitParameter::Permeability ? one.permeability : one.compressibility) =
            f.factor;
        for (const int layer : f.layers)
            engine::ApplyParameterFactors(scaled.Layers.Models(layer), one);
    }
    return scaled;
}

FitResult FitToReadings(const project::ProjectData& project, const std::string& csvPath,
                        std::span<const Reading> readings, const FitOptions& options) {
    FitResult result;
    const int layerCount = project.Layers.Models.Count();
    std::vector<int> layers = options.layers;
    if (layers.empty()) {
        for (int b = 1; b <= layerCount; ++b)
            if (Consolidates(project.Layers.Models(b))) layers.push_back(b);
    }
    for (const int b : layers) {
        if (b < 1 || b > layerCount) {
            result.message = "土層番号が範囲外です。: " + std::to_string(b);
            return result;
        }
        if (!Consolidates(project.Layers.Models(b))) {
            result.message = "排水層には係数を掛けられません。: 土層 " + std::to_string(b);
            return result;
        }
    }
    std::vector<FactorEstimate> factors;
    for (const FitParameter parameter : options.vary) {
        if (options.perLayer) {
            for (const int b : layers) factors.push_back({parameter, {b}});
        } else {
            factors.push_back({parameter, layers});
        }
    }
    if (factors.empty() || layers.empty()) {
        result.message = "当てはめる係数がありません。";
        return result;
    }
    if (readings.size() < factors.size()) {
        result.message = "読みの数(" + std::to_string(readings.size()) + ")が当てはめる係数の数(" +
                         std::to_string(factors.size()) + ")より少ないです。";
        return result;
    }
    double lastDay = 0;
    for (const project::StageRecord& stage : project.Process.Stages)
        lastDay += static_cast<double>(stage.Days);
    for (const Reading& r : readings) {
        if (r.day > lastDay) {
            result.message = "計算期間(" + Shortest(lastDay) +
                             "日)の後の読みがあります。: " + std::to_string(r.line) + "行目";
            return result;
        }
    }

    const Problem problem(project, csvPath, readings, factors);
    const int threads = options.threads > 0
                            ? options.threads
                            : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    Residuals residuals(problem, options.maxCalculations, threads);
    const auto solve = [&](Eigen::VectorXd& x) {
        Eigen::LevenbergMarquardt<Residuals> solver(residuals);
        solver.setMaxfev(std::numeric_limits<int>::max() / 2);  // the functor counts and stops
        solver.setFtol(1e-10);
        solver.setXtol(1e-8);
        solver.setGtol(0);
        const Eigen::LevenbergMarquardtSpace::Status status = solver.minimize(x);
        using enum Eigen::LevenbergMarquardtSpace::Status;
        return status == RelativeReductionTooSmall || status == RelativeErrorTooSmall ||
               status == RelativeErrorAndReductionTooSmall || status == CosinusTooSmall ||
               status == XtolTooSmall || status == FtolTooSmall || status == GtolTooSmall;
    };
    Eigen::VectorXd x = Eigen::VectorXd::Zero(problem.Unknowns());
    bool converged = solve(x);
    // The calculated settlement jumps a little where an element yields one time step earlier,
    // and in the valley that readings before the end of consolidation leave, a solve can stop
    // on such a step. Two more solves start from either side of where it stopped, along the
    // direction the readings determine least, and the best point of all is kept.
    if (converged && residuals.lastJacobian.size() > 0) {
        const Eigen::MatrixXd normal = residuals.lastJacobian.transpose() * residuals.lastJacobian;
        const Eigen::VectorXd valley =
            Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(normal).eigenvectors().col(0);
        // They refine an answer already found: they may use the calculations left but for the
        // fitted calculation and its Jacobian, and stop when those are used up.
        const Eigen::VectorXd stopped = x;
        residuals.limit = options.maxCalculations - problem.Unknowns() - 1;
        for (const double side : {kRestartDistance, -kRestartDistance}) {
            Eigen::VectorXd start = stopped + side * valley;
            solve(start);
            if (residuals.engineError != 0 || residuals.limitReached) break;
        }
        residuals.limit = options.maxCalculations;
        residuals.limitReached = false;
        x = residuals.best;
    }
    result.calculations = residuals.calculations;
    result.iterations = residuals.jacobians;
    if (residuals.engineError != 0) {
        result.engineError = residuals.engineError;
        result.message =
            "計算でエラーが発生しました。: " + engine::ErrorMessage(residuals.engineError);
        return result;
    }
    if (!converged) {
        result.status = FitStatus::NotConverged;
        result.message = "計算回数の上限(" + std::to_string(options.maxCalculations) +
                         "回)までに収束しませんでした。";
        return result;
    }

    // The fitted calculation itself, with its results for the fitted project.
    Evaluation best = problem.Evaluate(x);
    ++result.calculations;
    if (best.error != 0) {
        result.engineError = best.error;
        result.message = "計算でエラーが発生しました。: " + engine::ErrorMessage(best.error);
        return result;
    }
    result.factors = problem.FactorsAt(x);
    for (FactorEstimate& f : result.factors) f.low = f.high = kNaN;  // until the covariance
    double squares = 0, mean = 0;
    for (const Reading& r : readings) mean += r.settlement;
    mean /= static_cast<double>(readings.size());
    double spread = 0;
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const double misfit = best.settlement[i] - readings[i].settlement;
        result.misfits.push_back({readings[i], best.settlement[i], misfit});
        squares += misfit * misfit;
        spread += (readings[i].settlement - mean) * (readings[i].settlement - mean);
    }
    result.rms = std::sqrt(squares / static_cast<double>(readings.size()));
    result.rSquared = spread > 0 ? 1 - squares / spread : kNaN;

    // The covariance of the log factors, s² (JᵀJ)⁻¹, from the Jacobian at the solution (made
    // again when the last one belongs to an earlier point).
    if (residuals.jacobianAt.size() != x.size() || residuals.jacobianAt != x) {
        Eigen::MatrixXd j;
        if (residuals.df(x, j) == 0) result.calculations = residuals.calculations + 1;
    }
    const auto m = static_cast<double>(readings.size());
    const auto n = static_cast<double>(factors.size());
    if (residuals.jacobianAt.size() == x.size() && residuals.jacobianAt == x && m > n) {
        Eigen::MatrixXd j = residuals.lastJacobian;
        for (Eigen::Index c = 0; c < j.cols(); ++c) {
            // d unknown = d log f / (L cos unknown)
            j.col(c) /= kLogRange * std::cos(x(c));
        }
        const Eigen::MatrixXd normal = j.transpose() * j;
        const Eigen::FullPivLU<Eigen::MatrixXd> lu(normal);
        if (lu.isInvertible()) {
            const Eigen::MatrixXd covariance = lu.inverse() * (squares / (m - n));
            for (std::size_t i = 0; i < result.factors.size(); ++i) {
                const double se = std::sqrt(std::max(
                    0.0, covariance(static_cast<Eigen::Index>(i), static_cast<Eigen::Index>(i))));
                result.factors[i].low = result.factors[i].factor * std::exp(-kNormal95 * se);
                result.factors[i].high = result.factors[i].factor * std::exp(kNormal95 * se);
            }
        }
    }
    for (FactorEstimate& f : result.factors)
        f.atBound = f.factor < kSmallestFactor * 1.01 || f.factor > kLargestFactor / 1.01;
    result.fitted = std::move(best.project);
    result.status = FitStatus::Converged;
    return result;
}

}  // namespace bermwise::monitoring
