// tests/uncertainty/sample_run_test.cpp - the samples calculated on the engine: the same
// surfaces on any number of threads, and the statistics of a set of surfaces.
#include "uncertainty/sample_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::uncertainty {
namespace {

UncertainParameters ExampleParameters() {
    const std::vector<std::string> lines = {
        "compressibility = lognormal 0.25",
        "permeability = lognormal 0.5 1,3",
        "yield = lognormal 0.2",
        "boundary 2 = normal 0.3",
        "correlation = compressibility permeability 0.5",
    };
    return ParseUncertainParameters(lines).parameters.value();
}

TEST(SampleRun, SameSurfacesOnOneFourAndAllThreads) {
    test::RealPlatform os;
    test::TempDir dir;
    project::ProjectData project;
    ASSERT_TRUE(
        project::ReadProject(std::string(BERMWISE_EXAMPLES) + "/embankment.kvp", project, false));
    const UncertainParameters p = ExampleParameters();
    ASSERT_EQ(CheckAgainstProject(p, project), "");
    const SampleSet samples = DrawSamples(p, 48, 2027, SamplingMethod::LatinHypercube);
    const std::string csv = dir.File("embankment.csv");

    const SampleSurfaces one = CalculateSamples(project, p, samples, 0, 48, 1, csv);
    ASSERT_EQ(one.engineError, 0);
    ASSERT_EQ(one.surfaces.size(), 48U);
    for (unsigned threads : {4U, 0U}) {
        const SampleSurfaces many = CalculateSamples(project, p, samples, 0, 48, threads, csv);
        EXPECT_EQ(many.engineError, 0);
        EXPECT_EQ(many.surfaces, one.surfaces) << threads;
    }
    // A part of the samples gives the same surfaces as the whole run gave them.
    const SampleSurfaces part = CalculateSamples(project, p, samples, 10, 20, 3, csv);
    EXPECT_EQ(part.surfaces,
              std::vector<double>(one.surfaces.begin() + 10, one.surfaces.begin() + 20));
    // Each thread calculates sample after sample on one engine state: every surface is the one
    // a calculation of its own, on a state made for it, gives.
    for (std::size_t i = 0; i < 48; ++i) {
        project::ProjectData varied = project;
        ApplySample(varied, p, samples.Values(i));
        EXPECT_EQ(engine::CalculateProject(csv, varied, SampleCalculationOptions()).SurfaceLevel,
                  one.surfaces[i])
            << i;
    }
    // The samples differ, so their surfaces do; and no file was written.
    EXPECT_NE(LowerQuantile(one.surfaces, 0), LowerQuantile(one.surfaces, 1));
    EXPECT_FALSE(platform::Files().FileExists(csv));
}

TEST(SampleRun, AFailedSampleIsReportedByTheLowestNumber) {
    test::RealPlatform os;
    test::TempDir dir;
    project::ProjectData project;
    ASSERT_TRUE(
        project::ReadProject(std::string(BERMWISE_EXAMPLES) + "/embankment.kvp", project, false));
    // A negative compressibility factor makes the samples it is drawn for fail.
    const std::vector<std::string> lines = {"compressibility = lognormal 0.25"};
    const UncertainParameters p = ParseUncertainParameters(lines).parameters.value();
    SampleSet samples = DrawSamples(p, 6, 1, SamplingMethod::MonteCarlo);
    samples.values[3] = -1;
    samples.values[5] = -1;
    const SampleSurfaces run = CalculateSamples(project, p, samples, 1, 6, 0, dir.File("e.csv"));
    EXPECT_NE(run.engineError, 0);
    EXPECT_EQ(run.failedSample, 4U);
    // On one thread the samples after a failed one run on the state it left: they still give
    // what a state of their own gives.
    const SampleSurfaces oneThread =
        CalculateSamples(project, p, samples, 0, 6, 1, dir.File("e.csv"));
    EXPECT_EQ(oneThread.failedSample, 4U);
    for (std::size_t i : {0U, 1U, 2U, 4U}) {
        project::ProjectData varied = project;
        ApplySample(varied, p, samples.Values(i));
        engine::CalculationOptions inMemory;
        inMemory.WriteResultFile = false;
        const engine::CalculationOutcome fresh =
            engine::CalculateProject(dir.File("e.csv"), varied, inMemory);
        ASSERT_EQ(fresh.EngineError, 0);
        EXPECT_EQ(oneThread.surfaces[i], fresh.SurfaceLevel) << i;
    }
}

TEST(SampleRun, QuantilesJoinTheOrderStatistics) {
    const std::vector<double> values = {5, 1, 4, 2, 3};
    const struct {
        double level, quantile;
    } cases[] = {{0, 1}, {1, 5}, {0.5, 3}, {0.25, 2}, {0.125, 1.5}, {0.9, 4.6}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(LowerQuantile(values, c.level), c.quantile) << c.level;
    }
    EXPECT_EQ(LowerQuantile(std::vector<double>{7.25}, 0.3), 7.25);
    const std::vector<double> same(9, 12.345678901234567);
    EXPECT_EQ(LowerQuantile(same, 0.05), same[0]);
    // Reached with 90 %: the surface that nine in ten lie at or above.
    EXPECT_DOUBLE_EQ(SurfaceReachedWith(values, 0.9), LowerQuantile(values, 0.1));
}

TEST(SampleRun, SummaryGivesEachQuantityItsShare) {
    // Surface = 10 + 2 z0 + z1 with z2 no part of it: shares 0.8, 0.2 and 0 for independent
    // scores (here exactly uncorrelated ones).
    SampleSet samples;
    samples.count = 4;
    samples.dimension = 3;
    samples.scores = {1, 1, 1, -1, 1, -1, 1, -1, -1, -1, -1, 1};
    samples.values = samples.scores;
    std::vector<double> surfaces;
    for (std::size_t i = 0; i < 4; ++i) {
        surfaces.push_back(10 + 2 * samples.Scores(i)[0] + samples.Scores(i)[1]);
    }
    const SurfaceSummary s = Summarize(surfaces, 0.95, samples);
    EXPECT_DOUBLE_EQ(s.mean, 10);
    EXPECT_DOUBLE_EQ(s.standardDeviation, std::sqrt(5.0 * 4 / 3));
    ASSERT_EQ(s.shares.size(), 3U);
    EXPECT_DOUBLE_EQ(s.shares[0], 0.8);
    EXPECT_DOUBLE_EQ(s.shares[1], 0.2);
    EXPECT_DOUBLE_EQ(s.shares[2], 0);
    EXPECT_DOUBLE_EQ(s.quantile, SurfaceReachedWith(surfaces, 0.95));
}

}  // namespace
}  // namespace bermwise::uncertainty
