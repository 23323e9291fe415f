// tests/apps/bermwise-cli/probabilistic_seek_test.cpp - the goal seek under uncertain ground on
// the real engine: against the closed form of a layer whose settlement is linear in mv, against
// the deterministic seek when nothing varies, on any number of threads, and what it writes.
#include "apps/bermwise-cli/probabilistic_seek.h"

#include <gtest/gtest.h>

#include <boost/math/distributions/lognormal.hpp>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "engine/control/calculation.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::cli {
namespace {

// One clay layer of 10 m (top 10, bottom 0) of constant mv 0.001 under a fill of unit weight
// 18, drained at both ends, with cv 100 m2/day for 100 days: a time factor of 400, consolidated
// to the end, so that the settlement is c h with c proportional to mv, and a factor f on mv
// makes the surface 10 + (1 - c f) h.
constexpr char kClay[] =
    "KVP12# a test project\n"
    "[property]\ngw=9.8\n"
    "[layer]\nlower=0\n[model]\nlabel=clay\nupper=10\ndiv=10\ngt=16\nmdl=1\nmv=0.001\n"
    "cv=100\n"
    "[process]\n[stage]\nlabel=fill\ndays=100\ndivd=10\n[bank]\ngt=18\nh=2.0\n";

std::string ExampleFile() { return std::string(BERMWISE_EXAMPLES) + "/embankment.kvp"; }

struct Site {
    test::RealPlatform os;
    test::TempDir dir;
    std::string project = dir.File("site.kvp");
    std::string ground = dir.File("ground.txt");

    Site(const std::string& projectText, const std::string& groundText) {
        test::WriteBytes(project, projectText);
        test::WriteBytes(ground, groundText);
    }
    [[nodiscard]] std::string Bytes() const { return test::ReadBytes(project); }
};

ProbabilisticSeekRequest Request(const Site& site, float target) {
    ProbabilisticSeekRequest r;
    r.project = site.project;
    r.uncertainFile = site.ground;
    r.target = target;
    r.allow = 0.0005F;
    r.max = 20;
    return r;
}

TEST(ProbabilisticSeek, MatchesTheClosedFormOfALayerLinearInMv) {
    Site site(kClay, "compressibility = lognormal 0.3\n");

    // The engine's settlement per metre of fill at the mean mv and at twice it: the layer is
    // consolidated and linear, so the second is twice the first (the surface counts the
    // settlement from the end of the first step on, so c is 0.162 rather than mv 18 10 = 0.18).
    project::ProjectData clay;
    ASSERT_TRUE(project::ReadProject(site.project, clay, false));
    engine::CalculationOptions inMemory;
    inMemory.WriteResultFile = false;
    project::ProjectData twice = clay;
    twice.Layers.Models(1).Mv = 0.002F;
    const double c =
        (12 - engine::CalculateProject(site.dir.File("a.csv"), clay, inMemory).SurfaceLevel) / 2;
    const double c2 =
        (12 - engine::CalculateProject(site.dir.File("a.csv"), twice, inMemory).SurfaceLevel) / 2;
    EXPECT_GT(c, 0.1);
    EXPECT_NEAR(c2, 2 * c, 1e-9);

    // The surface reached with probability p is 10 + (1 - c F) h with F the factor's
    // p-quantile; the height that puts it on the target follows.
    const double p = 0.9;
    const double s = std::sqrt(std::log1p(0.09));
    const boost::math::lognormal_distribution<double> factor(-s * s / 2, s);
    const double fp = boost::math::quantile(factor, p);
    const double target = 12.5;
    const double height = (target - 10) / (1 - c * fp);

    const struct {
        std::size_t n;
        uncertainty::SamplingMethod sampling;
    } runs[] = {{100, uncertainty::SamplingMethod::LatinHypercube},
                {1000, uncertainty::SamplingMethod::LatinHypercube},
                {1000, uncertainty::SamplingMethod::MonteCarlo}};
    for (const auto& [n, sampling] : runs) {
        ProbabilisticSeekRequest r = Request(site, static_cast<float>(target));
        r.probability = p;
        r.samples = n;
        r.sampling = sampling;
        const ProbabilisticSeekOutcome outcome = RunProbabilisticSeek(r);
        ASSERT_EQ(outcome.end, SeekEnd::Converged) << outcome.message;
        const shell::SeekPoint found = outcome.history.back();
        EXPECT_LE(std::fabs(found.surface - target), 0.0005 + 1e-7);

        // The sampling error of a p-quantile of n samples: sqrt(p (1 - p) / n) over the
        // density there, for plain Monte Carlo; the Latin hypercube does better. Three of it.
        const double se =
            std::sqrt(p * (1 - p) / static_cast<double>(n)) / boost::math::pdf(factor, fp);
        const double fTolerance = 3 * se;
        // The factor the run found, read back from its height: the quantile is on the target.
        const double fFound = (1 - (found.surface - 10) / found.height) / c;
        EXPECT_NEAR(fFound, fp, fTolerance) << n;
        const double hTolerance =
            height * c * fTolerance / (1 - c * (fp + fTolerance)) + 0.0005 / (1 - c * fp);
        EXPECT_NEAR(found.height, height, hTolerance) << n;
        // The mean surface at that height is that of the mean factor, 1.
        EXPECT_NEAR(outcome.summary.mean, 10 + (1 - c) * found.height,
                    3 * c * found.height * 0.3 / std::sqrt(double(n)));
        // The surface is linear in the factor exp(-s^2 / 2 + s z), not in its score z: the
        // squared correlation of z and exp(s z) is s^2 / (exp(s^2) - 1).
        ASSERT_EQ(outcome.summary.shares.size(), 1U);
        EXPECT_NEAR(outcome.summary.shares[0], s * s / std::expm1(s * s), 0.02);
        EXPECT_EQ(outcome.calculations, n * outcome.history.size());

        // Each sample's surface is a straight line in the height, so the height it needs is
        // (target - 10) / (1 - c f) exactly, and the height for any probability is that of the
        // factor's quantile, within the same sampling error.
        const uncertainty::UncertainSeekSummary summary = SummaryOf(outcome, r);
        ASSERT_EQ(summary.neededHeights.size(), n);
        EXPECT_EQ(summary.height, found.height);
        EXPECT_EQ(summary.quantile, found.surface);
        for (double q : {0.1, 0.5, 0.9, 0.95}) {
            const double f = boost::math::quantile(factor, q);
            const double tolerance =
                3 * std::sqrt(q * (1 - q) / static_cast<double>(n)) / boost::math::pdf(factor, f);
            const double h = uncertainty::HeightForProbability(summary.neededHeights, q);
            EXPECT_GT(h, (target - 10) / (1 - c * (f - tolerance))) << q;
            EXPECT_LT(h, (target - 10) / (1 - c * (f + tolerance))) << q;
        }
        // At the seek's own probability the curve passes through its answer.
        EXPECT_NEAR(uncertainty::HeightForProbability(summary.neededHeights, p), found.height,
                    0.001 / (1 - c * fp));
    }
}

TEST(ProbabilisticSeek, WithoutSpreadItFollowsTheDeterministicSecantToTheBit) {
    Site site(kClay, "compressibility = lognormal 0\npermeability = lognormal 0\n");
    ProbabilisticSeekRequest r = Request(site, 12.5F);
    r.samples = 7;
    const ProbabilisticSeekOutcome probabilistic = RunProbabilisticSeek(r);
    ASSERT_EQ(probabilistic.end, SeekEnd::Converged) << probabilistic.message;

    shell::EngineCalculation calculation;
    shell::SeekSettings seek;
    seek.allowedError = r.allow;
    seek.maxIterations = r.max;
    seek.method = shell::SeekMethod::Secant;
    project::ProjectData project;
    const shell::EntryOutcome deterministic =
        shell::RunEntry({site.project, 12.5F}, seek, calculation, project);
    ASSERT_EQ(deterministic.status, shell::EntryStatus::Converged);
    EXPECT_GE(deterministic.history.size(), 2U);
    EXPECT_EQ(probabilistic.history, deterministic.history);
    EXPECT_EQ(probabilistic.summary.standardDeviation, 0.0);
}

std::string ExampleGround() {
    return "compressibility = lognormal 0.25\n"
           "permeability = lognormal 0.5 1,3\n"
           "yield = lognormal 0.2\n"
           "boundary 2 = normal 0.3\n"
           "correlation = compressibility permeability 0.5\n";
}

TEST(ProbabilisticSeek, SameSeedSameHeightOnOneFourAndAllThreads) {
    Site site(test::ReadBytes(ExampleFile()), ExampleGround());
    ProbabilisticSeekRequest r = Request(site, 3.0F);
    r.samples = 120;
    r.seed = 99;
    r.threads = 1;
    const ProbabilisticSeekOutcome one = RunProbabilisticSeek(r);
    ASSERT_EQ(one.end, SeekEnd::Converged) << one.message;
    EXPECT_GE(one.history.size(), 2U);
    for (unsigned threads : {4U, 0U}) {
        r.threads = threads;
        const ProbabilisticSeekOutcome many = RunProbabilisticSeek(r);
        EXPECT_EQ(many.history, one.history) << threads;
        EXPECT_EQ(many.surfaces, one.surfaces) << threads;
    }
    // Another seed is another sample set, and lands elsewhere.
    r.seed = 100;
    EXPECT_NE(RunProbabilisticSeek(r).history.back(), one.history.back());
}

TEST(ProbabilisticSeek, WritesTheHeightOnlyWhenAsked) {
    Site site(test::ReadBytes(ExampleFile()), ExampleGround());
    const std::string before = site.Bytes();
    ProbabilisticSeekRequest r = Request(site, 3.0F);
    r.samples = 50;
    const ProbabilisticSeekOutcome looked = RunProbabilisticSeek(r);
    ASSERT_EQ(looked.end, SeekEnd::Converged) << looked.message;
    EXPECT_EQ(site.Bytes(), before);

    r.write = true;
    const ProbabilisticSeekOutcome written = RunProbabilisticSeek(r);
    ASSERT_EQ(written.end, SeekEnd::Converged) << written.message;
    EXPECT_EQ(written.history, looked.history);
    project::ProjectData project;
    ASSERT_TRUE(project::ReadProject(site.project, project, false));
    const project::LoadRecord& fill = project.Process.Stages(2).Loads(1);
    // The project file holds heights to the millimetre.
    EXPECT_NEAR(fill.Height, written.history.back().height, 0.0005 + 1e-6);
    EXPECT_GE(project.Results.StepCount, 1);
    EXPECT_TRUE(platform::Files().FileExists(site.dir.File("site.csv")));
}

TEST(ProbabilisticSeek, AnUnreadableFileStopsItBeforeAnyCalculation) {
    const struct {
        std::string ground, message;
    } cases[] = {
        {"compressibility = lognormal 0.25\nyield = gamma 2\n",
         "不確定ﾊﾟﾗﾒｰﾀ 2行目: 分布が読めません"},
        {"permeability = lognormal 0.5 5\n", "不確定ﾊﾟﾗﾒｰﾀ 1行目: 層5がﾌﾟﾛｼﾞｪｸﾄにありません。"},
    };
    for (const auto& c : cases) {
        Site site(test::ReadBytes(ExampleFile()), c.ground);
        const std::string before = site.Bytes();
        ProbabilisticSeekRequest r = Request(site, 3.0F);
        r.write = true;
        const ProbabilisticSeekOutcome outcome = RunProbabilisticSeek(r);
        EXPECT_EQ(outcome.end, SeekEnd::Failed);
        EXPECT_EQ(outcome.message.rfind(c.message, 0), 0U) << outcome.message;
        EXPECT_EQ(outcome.calculations, 0U);
        EXPECT_EQ(site.Bytes(), before);
    }
}

// The same seek on both targets: the Linux build gives the recorded answer to the bit; the
// Windows build, whose log and exp may differ from the system library in the last bit, within
// a few of a height's 32-bit steps.
TEST(ProbabilisticSeek, ExampleGivesTheRecordedAnswerOnEveryTarget) {
    std::map<std::string, std::vector<double>> recorded;
    std::ifstream in(std::string(BERMWISE_TEST_DATA) + "/uncertainty/example_seek.txt");
    ASSERT_TRUE(in) << "the recorded answer is missing";
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string key;
        words >> key;
        for (std::string w; words >> w;) recorded[key].push_back(std::stod(w));
    }

    Site site(test::ReadBytes(ExampleFile()), ExampleGround());
    ProbabilisticSeekRequest r = Request(site, 3.0F);
    r.allow = 0.001F;
    r.samples = 200;
    r.seed = 2027;
    const ProbabilisticSeekOutcome outcome = RunProbabilisticSeek(r);
    ASSERT_EQ(outcome.end, SeekEnd::Converged) << outcome.message;
#ifdef _WIN32
    constexpr double kMetres = 1e-6;
#else
    constexpr double kMetres = 0;
#endif
    EXPECT_NEAR(outcome.history.back().height, recorded["height"].at(0), kMetres);
    EXPECT_NEAR(outcome.summary.quantile, recorded["quantile"].at(0), kMetres);
    EXPECT_NEAR(outcome.summary.mean, recorded["mean"].at(0), kMetres);
    EXPECT_NEAR(outcome.summary.standardDeviation, recorded["deviation"].at(0), kMetres);
    ASSERT_EQ(outcome.summary.shares.size(), recorded["share"].size());
    for (std::size_t j = 0; j < outcome.summary.shares.size(); ++j) {
        EXPECT_NEAR(outcome.summary.shares[j], recorded["share"][j], 5e-6) << j;  // 5 digits
    }
    EXPECT_EQ(static_cast<double>(outcome.history.size()), recorded["heights"].at(0));
    EXPECT_EQ(static_cast<double>(outcome.calculations), recorded["calculations"].at(0));
}

}  // namespace
}  // namespace bermwise::cli
