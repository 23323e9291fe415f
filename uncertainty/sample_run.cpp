// uncertainty/sample_run.cpp - the samples calculated on every core, and their statistics.
#include "uncertainty/sample_run.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "platform/parallel.h"

namespace bermwise::uncertainty {

unsigned AllThreads() noexcept { return std::max(1u, std::thread::hardware_concurrency()); }

engine::CalculationOptions SampleCalculationOptions() {
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    // A sample whose yield factor puts the yield stress below the overburden starts its
    // elements under-consolidated, with the host's initial excess pressure (the deficit times
    // the unit weight of water), which can exceed the stress the element has: the samples keep
    // the host's calculation through it rather than end there.
    options.TensionEndsCalculation = false;
    return options;
}

SampleSurfaces CalculateSamples(const project::ProjectData& project,
                                const UncertainParameters& parameters, const SampleSet& samples,
                                std::size_t first, std::size_t last, unsigned threads,
                                const std::string& csvPath) {
    // Results of an earlier calculation would only be copied for every sample and replaced.
    project::ProjectData base = project;
    base.Results = {};
    const std::size_t count = last - first;
    std::vector<double> surfaces(count, 0.0);
    std::vector<std::int16_t> errors(count, 0);
    const engine::CalculationOptions options = SampleCalculationOptions();

    // One engine state and one project per thread, used for sample after sample: a calculation
    // sets up every part of the state it reads, and a project assigned from the base keeps the
    // room of the one before, so the samples allocate little.
    const unsigned used = threads == 0 ? AllThreads() : threads;
    std::vector<std::unique_ptr<engine::EngineState>> states(used);
    std::vector<project::ProjectData> projects(used);
    platform::ForEachInParallel(count, used, [&](std::size_t k, unsigned t) {
        if (!states[t]) states[t] = std::make_unique<engine::EngineState>();
        project::ProjectData& varied = projects[t];
        varied = base;
        ApplySample(varied, parameters, samples.Values(first + k));
        engine::RunCalculation(csvPath, varied, *states[t], options);
        surfaces[k] = states[t]->SurfaceLevel;
        errors[k] = states[t]->EngineError;
    });

    SampleSurfaces result;
    result.surfaces = std::move(surfaces);
    for (std::size_t k = 0; k < count; ++k) {
        if (errors[k] != 0) {
            result.engineError = errors[k];
            result.failedSample = first + k + 1;
            break;
        }
    }
    return result;
}

double LowerQuantile(std::span<const double> values, double level) {
    std::vector<double> sorted(values.begin(), values.end());
    std::sort(sorted.begin(), sorted.end());
    const double position = level * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(position));
    if (below + 1 >= sorted.size()) return sorted.back();
    const double part = position - static_cast<double>(below);
    // On an order statistic: its value, even when the next is infinite (a sample that never
    // reaches a target needs an infinite height).
    if (part == 0) return sorted[below];
    // Equal neighbours give their value exactly, so samples that do not vary give the surface
    // of their one calculation.
    return sorted[below] + part * (sorted[below + 1] - sorted[below]);
}

double SurfaceReachedWith(std::span<const double> surfaces, double probability) {
    return LowerQuantile(surfaces, 1 - probability);
}

SurfaceSummary Summarize(std::span<const double> surfaces, double probability,
                         const SampleSet& samples) {
    SurfaceSummary summary;
    summary.quantile = SurfaceReachedWith(surfaces, probability);
    const auto n = static_cast<double>(surfaces.size());
    // Sums of the differences from the first surface: surfaces that do not vary give their
    // value as the mean and a spread of exactly 0, and no digits are lost to a large level.
    const double origin = surfaces.front();
    double sum = 0;
    for (double s : surfaces) sum += s - origin;
    summary.mean = origin + sum / n;
    double squares = 0;
    for (double s : surfaces) {
        const double d = (s - origin) - sum / n;
        squares += d * d;
    }
    summary.standardDeviation = surfaces.size() > 1 ? std::sqrt(squares / (n - 1)) : 0;

    summary.shares.assign(samples.dimension, 0.0);
    for (std::size_t j = 0; j < samples.dimension; ++j) {
        double zSum = 0;
        for (std::size_t i = 0; i < surfaces.size(); ++i) zSum += samples.Scores(i)[j];
        const double zMean = zSum / n;
        double zz = 0;
        double zs = 0;
        for (std::size_t i = 0; i < surfaces.size(); ++i) {
            const double dz = samples.Scores(i)[j] - zMean;
            zz += dz * dz;
            zs += dz * ((surfaces[i] - origin) - sum / n);
        }
        if (zz > 0 && squares > 0) summary.shares[j] = zs * zs / (zz * squares);
    }
    return summary;
}

}  // namespace bermwise::uncertainty
