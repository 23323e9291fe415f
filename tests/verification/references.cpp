// tests/verification/references.cpp - series, closed forms and fine-mesh solutions for the
// verification record, independent of the engine's code.
#include "tests/verification/references.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <stdexcept>

namespace bermwise::verification {

namespace {

constexpr int kTerms = 2000;

double Eigen(int m) { return std::numbers::pi * (2 * m + 1) / 2; }

/// Solves the three-diagonal system lower(i) x(i-1) + diag(i) x(i) + upper(i) x(i+1) = rhs(i)
/// in place (rhs receives x); the matrices here are diagonally dominant.
void SolveTridiagonal(std::vector<double> lower, std::vector<double> diag,
                      const std::vector<double>& upper, std::vector<double>& rhs) {
    const std::size_t n = diag.size();
    for (std::size_t i = 1; i < n; ++i) {
        const double f = lower[i] / diag[i - 1];
        diag[i] -= f * upper[i - 1];
        rhs[i] -= f * rhs[i - 1];
    }
    rhs[n - 1] /= diag[n - 1];
    for (std::size_t i = n - 1; i-- > 0;) rhs[i] = (rhs[i] - upper[i] * rhs[i + 1]) / diag[i];
}

}  // namespace

double StepDegree(double tv) {
    if (tv <= 0) return 0;
    double remaining = 0;
    for (int m = 0; m < kTerms; ++m) {
        const double big = Eigen(m);
        remaining += 2 / (big * big) * std::exp(-big * big * tv);
    }
    return 1 - remaining;
}

double RampDegree(double tv, double tc) {
    if (tv <= 0) return 0;
    // The step answer superposed over the rise: U = (1 / tc) * integral of StepDegree over the
    // time since each part of the load came on.
    const double on = std::min(tv, tc);
    double sum = 0;
    for (int m = 0; m < kTerms; ++m) {
        const double b2 = Eigen(m) * Eigen(m);
        sum += 2 / (b2 * b2) * (std::exp(-b2 * (tv - on)) - std::exp(-b2 * tv));
    }
    return (on - sum) / tc;
}

double DepositDegree(double t, bool drainedBottom) {
    if (t <= 0) return 0;
    // u0 = w H zeta (zeta the depth over H); its mean w H / 2. Closed base: modes sin(M zeta),
    // M = (2m + 1) pi / 2, coefficient 2 w H (-1)^m / M², mean of the mode 1 / M. Drained
    // base: modes sin(k pi zeta), coefficient 2 w H (-1)^(k+1) / (k pi), mean (1 - (-1)^k) /
    // (k pi), so only the odd k remain.
    double remaining = 0;
    for (int m = 0; m < kTerms; ++m) {
        if (drainedBottom) {
            const double k = std::numbers::pi * (2 * m + 1);
            remaining += 8 / (k * k) * std::exp(-k * k * t);
        } else {
            const double big = Eigen(m);
            const double sign = m % 2 == 0 ? 1 : -1;
            remaining += 4 * sign / (big * big * big) * std::exp(-big * big * t);
        }
    }
    return 1 - remaining;
}

std::vector<double> LiftedSettlements(const std::vector<Lift>& lifts, double mv, double cv,
                                      double w, double nodesPerMetre, double dt,
                                      const std::vector<double>& times) {
    double total = 0;
    for (const Lift& l : lifts) total += l.thickness;
    const auto nodes = static_cast<std::size_t>(std::lround(total * nodesPerMetre)) + 1;
    const double h = total / static_cast<double>(nodes - 1);
    std::vector<double> u(nodes, 0.0);  // node j at j h above the base
    std::size_t top = 0;                // the drained node at the top; 0 before the first lift
    double height = 0;
    bool any = false;
    std::size_t next = 0;
    const auto deposit = [&](const Lift& l) {
        const double raised = height + l.thickness;
        const auto newTop = static_cast<std::size_t>(std::lround(raised / h));
        for (std::size_t j = 0; j <= newTop; ++j) {
            const double x = static_cast<double>(j) * h;
            // Below the old top the whole lift's weight; inside the lift its weight above x.
            u[j] += any && j < top ? w * l.thickness : w * (raised - x);
        }
        height = raised;
        top = newTop;
        u[top] = 0;
        any = true;
    };
    const auto step = [&](double length) {
        if (!any || top == 0) return;
        const double r = cv * length / (h * h);
        std::vector<double> lower(top, -r);
        std::vector<double> diag(top, 1 + 2 * r);
        std::vector<double> upper(top, -r);
        std::vector<double> rhs(u.begin(), u.begin() + static_cast<std::ptrdiff_t>(top));
        upper[0] = -2 * r;  // the closed base: a mirror node below it
        // The top node is held at 0, so it adds nothing to the last row's right side.
        SolveTridiagonal(lower, diag, upper, rhs);
        std::copy(rhs.begin(), rhs.end(), u.begin());
    };
    const auto settlement = [&] {
        // Trapezoidal rule over the nodes of the layer.
        double s = 0;
        for (std::size_t j = 0; j <= top && any; ++j) {
            const double x = static_cast<double>(j) * h;
            const double gained = w * (height - x) - u[j];
            s += (j == 0 || j == top ? 0.5 : 1.0) * gained * h;
        }
        return mv * s;
    };
    std::vector<double> out;
    double t = 0;
    for (const double target : times) {
        if (target < t) throw std::invalid_argument("times must increase");
        while (t < target - 1e-12) {
            while (next < lifts.size() && lifts[next].time <= t + 1e-12) deposit(lifts[next++]);
            double until = target;
            if (next < lifts.size()) until = std::min(until, lifts[next].time);
            const double length = std::min(dt, until - t);
            step(length);
            t += length;
        }
        out.push_back(settlement());
    }
    return out;
}

std::vector<double> ColumnSettlements(const std::vector<ColumnLayer>& layers, bool drainedBottom,
                                      double q, double gw, double nodesPerMetre, double dt,
                                      const std::vector<double>& times) {
    // Nodes 0..N from the top; interval i lies between nodes i and i + 1.
    std::vector<double> width;
    std::vector<double> mv;
    std::vector<double> perm;
    for (const ColumnLayer& l : layers) {
        const int n = std::max(2, static_cast<int>(std::lround(l.thickness * nodesPerMetre)));
        for (int i = 0; i < n; ++i) {
            width.push_back(l.thickness / n);
            mv.push_back(l.mv);
            perm.push_back(l.cv * l.mv * gw);
        }
    }
    const std::size_t intervals = width.size();
    const std::size_t nodes = intervals + 1;
    std::vector<double> storage(nodes, 0.0);  // gw * mv * length of the node's share
    std::vector<double> conductance(intervals);
    for (std::size_t i = 0; i < intervals; ++i) {
        storage[i] += gw * mv[i] * width[i] / 2;
        storage[i + 1] += gw * mv[i] * width[i] / 2;
        conductance[i] = perm[i] / width[i];
    }
    std::vector<bool> fixed(nodes, false);
    fixed.front() = true;
    fixed.back() = drainedBottom;
    std::vector<double> u(nodes, q);
    for (std::size_t i = 0; i < nodes; ++i) {
        if (fixed[i]) u[i] = 0;
    }
    const auto settlement = [&] {
        double s = 0;
        for (std::size_t i = 0; i < nodes; ++i) s += storage[i] / gw * (q - u[i]);
        return s;
    };
    // One step of length h: theta 1 backward Euler, 0.5 Crank-Nicolson.
    const auto step = [&](double h, double theta) {
        std::vector<double> lower(nodes, 0.0);
        std::vector<double> diag(nodes, 1.0);
        std::vector<double> upper(nodes, 0.0);
        std::vector<double> rhs(nodes, 0.0);
        for (std::size_t i = 0; i < nodes; ++i) {
            if (fixed[i]) continue;  // rhs 0: drained
            const double up = i > 0 ? conductance[i - 1] : 0.0;
            const double down = i + 1 < nodes ? conductance[i] : 0.0;
            const double flow = (i > 0 ? up * (u[i - 1] - u[i]) : 0.0) +
                                (i + 1 < nodes ? down * (u[i + 1] - u[i]) : 0.0);
            lower[i] = -theta * h * up;
            upper[i] = -theta * h * down;
            diag[i] = storage[i] + theta * h * (up + down);
            rhs[i] = storage[i] * u[i] + (1 - theta) * h * flow;
        }
        SolveTridiagonal(lower, diag, upper, rhs);
        u = rhs;
    };
    std::vector<double> out;
    double t = 0;
    bool started = false;
    for (const double target : times) {
        if (target < t) throw std::invalid_argument("times must increase");
        if (!started && target > 0) {
            const double h = std::min(dt, target) / 8;
            for (int k = 0; k < 4; ++k) step(h, 1.0);
            t += 4 * h;
            started = true;
        }
        while (t < target - 1e-12) {
            const double h = std::min(dt, target - t);
            step(h, 0.5);
            t += h;
        }
        out.push_back(settlement());
    }
    return out;
}

double DrainCellDegree(double tau) {
    if (tau <= 0) return 0;
    // Points j = 2..30 at x = (j - 1.5) w, the no-flow face at 29 w: with lengths in cell
    // widths, u / u0 = sum 4 / (pi (2m + 1)) sin(M x / 29) exp(-M² tau / 29²).
    constexpr double length = 29.0;
    double mean = 0;
    for (int j = 2; j <= 30; ++j) {
        const double x = j - 1.5;
        double u = 0;
        for (int m = 0; m < kTerms; ++m) {
            const double big = Eigen(m);
            u += 2 / big * std::sin(big * x / length) *
                 std::exp(-big * big * tau / (length * length));
        }
        mean += (j - 1) * u;
    }
    return 1 - mean / 435.0;
}

double BarronDrainFunction(double n) {
    return n * n / (n * n - 1.0) * std::log(n) - (3.0 * n * n - 1.0) / (4.0 * n * n);
}

double HostSpacingRatio(double n) {
    static const double x[] = {1.2, 1.27, 1.35, 1.5, 1.75, 2, 3, 4, 5, 7.5, 10, 50};
    static const double v[] = {65, 40, 25, 15, 11, 8, 5.5, 5, 5.3, 5.8, 6.2, 15};
    if (n <= x[0]) return v[0] * 100;
    for (int s = 1; s < 12; ++s) {
        if (n <= x[s])
            return (v[s - 1] + (n - x[s - 1]) * (v[s] - v[s - 1]) / (x[s] - x[s - 1])) * 100;
    }
    return v[11] * 100;
}

double CcClay::Strain(double stress) const {
    const double kappa = cs / (1 + e0);
    if (stress <= pc) return kappa * std::log10(stress / s0);
    return kappa * std::log10(pc / s0) + cc / (1 + e0) * std::log10(stress / pc);
}

std::vector<double> CcClaySettlements(const CcClay& clay, double q, int intervals,
                                      const std::vector<double>& times) {
    const double atYield = clay.Strain(std::max(clay.pc, clay.s0));
    const auto phi = [&](double strain) {
        return strain <= atYield ? clay.cvs * strain
                                 : clay.cvs * atYield + clay.cvc * (strain - atYield);
    };
    const double h = clay.thickness / intervals;
    const double fastest = std::max(clay.cvc, clay.cvs);
    const double dtLimit = 0.4 * h * h / fastest;
    std::vector<double> strain(static_cast<std::size_t>(intervals) + 1, 0.0);
    strain.front() = strain.back() = clay.Strain(clay.s0 + q);
    std::vector<double> flux(strain.size());
    std::vector<double> out;
    double t = 0;
    for (const double target : times) {
        while (t < target - 1e-12) {
            const double dt = std::min(dtLimit, target - t);
            for (std::size_t i = 0; i < strain.size(); ++i) flux[i] = phi(strain[i]);
            for (std::size_t i = 1; i + 1 < strain.size(); ++i)
                strain[i] += dt / (h * h) * (flux[i + 1] - 2 * flux[i] + flux[i - 1]);
            t += dt;
        }
        double s = (strain.front() + strain.back()) / 2;
        for (std::size_t i = 1; i + 1 < strain.size(); ++i) s += strain[i];
        out.push_back(s * h);
    }
    return out;
}

double OsterbergFactor(double a, double b, double z) {
    const double alpha2 = std::atan(b / z);
    const double alpha1 = std::atan((a + b) / z) - alpha2;
    return ((a + b) / a * (alpha1 + alpha2) - b / a * alpha2) / std::numbers::pi;
}

double LogLoadIntegral(double h, double a) {
    return h * std::log(1 + a / h) + a * std::log(1 + h / a);
}

namespace {

/// Simpson's rule for f over [a, b] on n (even) intervals.
double Simpson(double a, double b, int n, const std::function<double(double)>& f) {
    const double w = (b - a) / n;
    double sum = f(a) + f(b);
    for (int i = 1; i < n; ++i) sum += (i % 2 == 1 ? 4 : 2) * f(a + i * w);
    return sum * w / 3;
}

/// The integral over y of 3 / (2 pi (a2 + y²)^(5/2)) from 0 to y (signed), a2 = x² + 1; y
/// beyond 1e4 counts as unbounded.
double StripIntegral(double a2, double y) {
    const double c = 3 / (2 * std::numbers::pi);
    if (std::fabs(y) >= 1e4) return std::copysign(c * 2 / (3 * a2 * a2), y);
    return c * y * (2 * y * y + 3 * a2) / (3 * a2 * a2 * std::pow(a2 + y * y, 1.5));
}

}  // namespace

double GradedIntegral(double h, const std::function<double(double)>& f) {
    return Simpson(0, 1, 20000, [&](double s) {
        if (s == 0) return 0.0;  // s² f(h s³) vanishes there for the singularities met here
        return 3 * h * s * s * f(h * s * s * s);
    });
}

double RectangleStress(double x1, double x2, double y1, double y2) {
    const auto clip = [](double v) { return std::clamp(v, -1e4, 1e4); };
    // x = tan t keeps the integrand smooth out to an unbounded side.
    return Simpson(std::atan(clip(x1)), std::atan(clip(x2)), 20000, [&](double t) {
        const double x = std::tan(t);
        const double a2 = x * x + 1;
        return (StripIntegral(a2, y2) - StripIntegral(a2, y1)) * a2;  // dx = (1 + x²) dt
    });
}

}  // namespace bermwise::verification
