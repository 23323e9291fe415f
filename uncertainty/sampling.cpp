// uncertainty/sampling.cpp - drawing the samples and varying a project by one of them.
#include "uncertainty/sampling.h"

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <numeric>

#include "engine/models/parameter_factors.h"

namespace bermwise::uncertainty {
namespace {

// The uniforms of the samples, sample by sample.
std::vector<double> Uniforms(std::size_t count, std::size_t dimension, std::uint64_t seed,
                             SamplingMethod method) {
    std::mt19937_64 generator(seed);
    std::vector<double> u(count * dimension);
    if (method == SamplingMethod::MonteCarlo) {
        for (double& x : u) x = OpenUnitInterval(generator());
        return u;
    }
    // Quantity by quantity: a random order of the strata, then a point inside each.
    std::vector<std::size_t> strata(count);
    for (std::size_t j = 0; j < dimension; ++j) {
        std::iota(strata.begin(), strata.end(), std::size_t{0});
        for (std::size_t k = count; k > 1; --k) {
            std::swap(strata[k - 1], strata[UniformBelow(generator, k)]);
        }
        for (std::size_t i = 0; i < count; ++i) {
            const double inside = OpenUnitInterval(generator());
            u[i * dimension + j] =
                (static_cast<double>(strata[i]) + inside) / static_cast<double>(count);
        }
    }
    return u;
}

double Value(const UncertainParameter& p, double z) {
    if (p.kind == ParameterKind::Boundary) return p.spread * z;
    const double s2 = std::log1p(p.spread * p.spread);
    return std::exp(-s2 / 2 + std::sqrt(s2) * z);
}

}  // namespace

double OpenUnitInterval(std::uint64_t bits) noexcept {
    // 52 bits, so that the cell's centre k + 1/2 still fits a double's 53 bits: with 53 the
    // top cell's centre would round up to 1.
    return (static_cast<double>(bits >> 12) + 0.5) * 0x1p-52;
}

std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t n) {
    // 2^64 mod n outputs at the bottom would make the remainders below it more likely.
    const std::uint64_t threshold = (0 - n) % n;
    std::uint64_t x = generator();
    while (x < threshold) x = generator();
    return x % n;
}

SampleSet DrawSamples(const UncertainParameters& parameters, std::size_t count, std::uint64_t seed,
                      SamplingMethod method) {
    SampleSet set;
    set.count = count;
    set.dimension = parameters.Count();
    const std::size_t d = set.dimension;
    const std::vector<double> u = Uniforms(count, d, seed, method);

    const boost::math::normal_distribution<double> standard;
    std::vector<double> independent(u.size());
    for (std::size_t k = 0; k < u.size(); ++k) {
        independent[k] = boost::math::quantile(standard, u[k]);
    }
    // Independent quantities keep their scores as they are; the factor is the identity then,
    // and multiplying by it would change nothing anyway.
    const std::vector<double> l = CholeskyFactor(parameters.correlation, d).value();
    set.scores.assign(u.size(), 0.0);
    set.values.assign(u.size(), 0.0);
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = 0; j < d; ++j) {
            double z = 0;
            for (std::size_t k = 0; k <= j; ++k) z += l[j * d + k] * independent[i * d + k];
            set.scores[i * d + j] = z;
            set.values[i * d + j] = Value(parameters.parameters[j], z);
        }
    }
    return set;
}

void ApplySample(project::ProjectData& project, const UncertainParameters& parameters,
                 std::span<const double> values) {
    auto& models = project.Layers.Models;
    const int count = project.Layers.ModelCount;
    for (int n = 1; n <= count; ++n) {
        engine::ParameterFactors factors;
        for (std::size_t j = 0; j < parameters.Count(); ++j) {
            const UncertainParameter& p = parameters.parameters[j];
            if (p.kind == ParameterKind::Boundary || !p.Covers(n)) continue;
            double& factor = p.kind == ParameterKind::Compressibility ? factors.compressibility
                             : p.kind == ParameterKind::Permeability  ? factors.permeability
                                                                      : factors.yield;
            factor *= values[j];
        }
        if (!factors.IsIdentity()) engine::ApplyParameterFactors(models(n), factors);
    }

    // The limits come from the tops as the project gives them, so the order of the lines does
    // not matter and two boundaries moving towards each other never meet.
    std::vector<double> tops(static_cast<std::size_t>(count) + 2);
    for (int n = 1; n <= count; ++n) tops[n] = models(n).TopElevation;
    tops[static_cast<std::size_t>(count) + 1] = project.Layers.BottomElevation;
    for (std::size_t j = 0; j < parameters.Count(); ++j) {
        const UncertainParameter& p = parameters.parameters[j];
        if (p.kind != ParameterKind::Boundary || values[j] == 0) continue;
        const auto n = static_cast<std::size_t>(p.boundary);
        const double up = kLargestShiftShare * (tops[n - 1] - tops[n]);
        const double down = kLargestShiftShare * (tops[n] - tops[n + 1]);
        const double shift = std::min(up, std::max(-down, values[j]));
        models(p.boundary).TopElevation = static_cast<float>(tops[n] + shift);
    }
}

}  // namespace bermwise::uncertainty
