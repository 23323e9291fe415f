// tests/monitoring/back_analysis_test.cpp - factors fitted to readings the engine made with
// factors set in advance, on one thread and on several, and the fits that must not succeed.
#include "monitoring/back_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"

namespace bermwise::monitoring {
namespace {

using engine::testing::AddLayer;
using engine::testing::AddStage;
using engine::testing::FillLoad;
using engine::testing::Layer;
using engine::testing::Model1Layer;
using engine::testing::NewProject;

// A path for the calls that need one. With WriteResultFile off it is not written to, and the fake
// platform would show it if it were.
constexpr char kCsv[] = "/w/site.csv";

// 10 m of constant-mv clay (cv 0.05 m²/day, drained both faces) under 2 m of fill placed over
// 20 days, then 400 days of waiting: U 50 % near day 100.
project::ProjectData Site() {
    // The clay is layer 1 and the only layer, which is why Truth defaults to {1}. Drained on both
    // faces, its longest path is 5 m, so half consolidation takes about 0.197 × 25 / 0.05 = 98.5
    // days. The stages end at day 420, the last day a reading may have.
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(10, 10, 0.001f, 0.05f));
    AddStage(p, 20, 10, 1, {FillLoad(2, 19)});
    AddStage(p, 400, 100, 1);
    return p;
}

// Readings every `step` days up to `last`, calculated by the engine with the given factors.
std::vector<Reading> MadeReadings(const project::ProjectData& site,
                                  const std::vector<FactorEstimate>& truth, double last,
                                  double step = 7) {
    // Works on a scaled copy, so the caller's site stays unscaled and the fit has to find the
    // factors from the readings alone.
    project::ProjectData p = ApplyFactors(site, truth);
    engine::StepHistory history;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this helper has to
    // return one.
    EXPECT_EQ(engine::CalculateProject(kCsv, p, options).EngineError, 0);
    std::vector<Reading> readings;
    // The last number of a reading is its row in the file, which error messages quote. size() is
    // taken before the push, so the first reading gets row 2, as if a heading stood in row 1.
    for (double t = step; t <= last; t += step)
        readings.push_back({t, SettlementAtDay(history, t), static_cast<int>(readings.size()) + 2});
    return readings;
}

// Permeability comes first and compressibility second, the order in which the fits return them;
// the tests index the factors by it.
std::vector<FactorEstimate> Truth(double permeability, double compressibility,
                                  std::vector<int> layers = {1}) {
    return {{FitParameter::Permeability, layers, permeability},
            {FitParameter::Compressibility, layers, compressibility}};
}

TEST(BackAnalysis, SettlementBetweenTheStepsIsLinearFromZeroAtDayZero) {
    engine::StepHistory h;
    // Day 20 occurs twice, so a step of no length must not upset the interpolation. Day 5 lies
    // halfway between zero and the first step (0.05), day 15 halfway between 0.1 and 0.3 (0.2).
    h.Time = {10, 20, 20};
    h.Settlement = {0.1, 0.3, 0.3};
    EXPECT_EQ(SettlementAtDay(h, 0), 0);
    EXPECT_DOUBLE_EQ(SettlementAtDay(h, 5), 0.05);
    EXPECT_DOUBLE_EQ(SettlementAtDay(h, 15), 0.2);
    EXPECT_EQ(SettlementAtDay(h, 20), 0.3);
    // After the last step the answer is NaN, not an extrapolation or the last value. isnan is
    // needed since NaN is not equal even to itself.
    EXPECT_TRUE(std::isnan(SettlementAtDay(h, 20.5)));
    EXPECT_TRUE(std::isnan(SettlementAtDay(engine::StepHistory{}, 1)));
}

TEST(BackAnalysis, FactorsOfOneGiveTheProjectBitForBit) {
    const project::ProjectData site = Site();
    EXPECT_EQ(ApplyFactors(site, Truth(1, 1)), site);
    // A factor only one ten-millionth off 1 must already change the project, so the equality above
    // is not won by rounding factors near 1 or by a loose comparison.
    EXPECT_NE(ApplyFactors(site, Truth(1, 1.0000001)), site);
}

TEST(BackAnalysis, RecoversFactorsSetInAdvanceFromReadingsToHalfConsolidation) {
    test::FakePlatform os;
    const project::ProjectData site = Site();
    // Every 7 days up to 140 gives 20 readings for two unknown factors.
    const std::vector<Reading> readings = MadeReadings(site, Truth(0.7, 1.3), 140);
    FitOptions options;
    const FitResult fit = FitToReadings(site, kCsv, readings, options);
    // Must stop here on failure: a fit that does not converge may return no factors, and the lines
    // below index them.
    ASSERT_EQ(fit.status, FitStatus::Converged) << fit.message;
    ASSERT_EQ(fit.factors.size(), 2u);
    EXPECT_EQ(fit.factors[0].parameter, FitParameter::Permeability);
    EXPECT_EQ(fit.factors[0].layers, std::vector<int>{1});
    EXPECT_NEAR(fit.factors[0].factor, 0.7, 0.7 * 0.002);
    EXPECT_NEAR(fit.factors[1].factor, 1.3, 1.3 * 0.002);
    for (const FactorEstimate& f : fit.factors) {
        EXPECT_LE(f.low, f.factor);
        EXPECT_GE(f.high, f.factor);
        EXPECT_FALSE(f.atBound);
    }
    // The readings come unrounded from the same engine, so hardly any misfit may remain: a
    // hundredth of a millimetre.
    EXPECT_LT(fit.rms, 1e-5);
    EXPECT_GT(fit.rSquared, 0.99999);
    ASSERT_EQ(fit.misfits.size(), readings.size());
    EXPECT_EQ(fit.misfits[3].reading.day, readings[3].day);
    // Fixes the sign: a misfit is calculated minus measured, positive where the calculation
    // settles more than the plate.
    EXPECT_NEAR(fit.misfits[3].calculated - readings[3].settlement, fit.misfits[3].misfit, 1e-15);
    EXPECT_GT(fit.calculations, 3);
    // A converged fit may count one calculation more than the limit; the fit below that runs out
    // has to stay within it.
    EXPECT_LE(fit.calculations, options.maxCalculations + 1);
    // The fitted project is the original with the factors applied, and carries its results.
    project::ProjectData expected = ApplyFactors(site, fit.factors);
    // Layers and Process are compared one by one because the fitted project also carries results,
    // which the expected one lacks.
    EXPECT_EQ(fit.fitted.Layers, expected.Layers);
    EXPECT_EQ(fit.fitted.Process, expected.Process);
    EXPECT_GT(fit.fitted.Results.StepCount, 0);
    // No file was written.
    EXPECT_TRUE(os.text.Paths().empty());
}

TEST(BackAnalysis, OneThreadAndSeveralGiveTheSameFitBitForBit) {
    test::FakePlatform os;
    const project::ProjectData site = Site();
    const std::vector<Reading> readings = MadeReadings(site, Truth(1.6, 0.8), 120, 10);
    FitOptions options;
    options.threads = 1;
    const FitResult one = FitToReadings(site, kCsv, readings, options);
    options.threads = 4;
    const FitResult four = FitToReadings(site, kCsv, readings, options);
    ASSERT_EQ(one.status, FitStatus::Converged) << one.message;
    ASSERT_EQ(four.status, FitStatus::Converged) << four.message;
    // The same number of calculations and exactly equal doubles: the search must not depend on
    // which thread finishes first or on the order in which results are added up.
    EXPECT_EQ(one.calculations, four.calculations);
    for (std::size_t i = 0; i < one.factors.size(); ++i) {
        EXPECT_EQ(one.factors[i].factor, four.factors[i].factor);
        EXPECT_EQ(one.factors[i].high, four.factors[i].high);
    }
    EXPECT_NEAR(one.factors[0].factor, 1.6, 1.6 * 0.005);
    EXPECT_NEAR(one.factors[1].factor, 0.8, 0.8 * 0.005);
}

TEST(BackAnalysis, PerLayerFactorsTellTwoClaysApart) {
    test::FakePlatform os;
    project::ProjectData site = NewProject();
    AddLayer(site, Model1Layer(10, 5, 0.001f, 0.05f));
    // The sand is layer 2 and counts in the numbering, so the lower clay is layer 3 in both the
    // truth and the fitted factors.
    AddLayer(site, Layer(0, 5, 1));  // sand between the clays
    AddLayer(site, Model1Layer(4, 6, 0.002f, 0.02f));
    AddStage(site, 20, 10, 1, {FillLoad(2, 19)});
    AddStage(site, 400, 80, 1);
    const std::vector<FactorEstimate> truth = {{FitParameter::Compressibility, {1}, 1.4},
                                               {FitParameter::Compressibility, {3}, 0.6}};
    const std::vector<Reading> readings = MadeReadings(site, truth, 300, 10);
    FitOptions options;
    options.vary = {FitParameter::Compressibility};
    // Gives each clay a factor of its own. The readings are of the total settlement only, so the
    // clays can be told apart just by how differently they settle over time.
    options.perLayer = true;
    const FitResult fit = FitToReadings(site, kCsv, readings, options);
    ASSERT_EQ(fit.status, FitStatus::Converged) << fit.message;
    ASSERT_EQ(fit.factors.size(), 2u);  // the sand takes no factor
    EXPECT_EQ(fit.factors[0].layers, std::vector<int>{1});
    EXPECT_EQ(fit.factors[1].layers, std::vector<int>{3});
    EXPECT_NEAR(fit.factors[0].factor, 1.4, 1.4 * 0.005);
    EXPECT_NEAR(fit.factors[1].factor, 0.6, 0.6 * 0.005);
}

TEST(BackAnalysis, AFitThatRunsOutOfCalculationsSaysSoAndGivesNoProject) {
    test::FakePlatform os;
    const project::ProjectData site = Site();
    const std::vector<Reading> readings = MadeReadings(site, Truth(0.3, 2.5), 140);
    FitOptions options;
    options.maxCalculations = 4;  // the first point and one Jacobian, never a step
    const FitResult fit = FitToReadings(site, kCsv, readings, options);
    EXPECT_EQ(fit.status, FitStatus::NotConverged);
    EXPECT_EQ(fit.message, "計算回数の上限(4回)までに収束しませんでした。");
    EXPECT_LE(fit.calculations, 4);
    // No factors and a default project with no layers, so a caller cannot take the last trial
    // point for a fit.
    EXPECT_TRUE(fit.factors.empty());
    EXPECT_EQ(fit.fitted.Layers.ModelCount, 0);
}

TEST(BackAnalysis, FitsThatCannotBeMadeAreRefusedBeforeAnyCalculation) {
    test::FakePlatform os;
    project::ProjectData site = Site();
    AddLayer(site, Layer(0, 0, 1));  // a drainage layer at the base, layer 2
    // The clay reaches from 10 down to 0 and the added layer is 1 thick, so the base moves to -1.
    site.Layers.BottomElevation = -1;
    // Just enough for the two factors fitted by default, so the cases that use it are not refused
    // for too few readings instead of for their own reason.
    const std::vector<Reading> two = {{10, 0.01, 2}, {20, 0.02, 3}};
    struct Case {
        const char* name;
        std::vector<Reading> readings;
        FitOptions options;
        std::string message;
    };
    FitOptions layer9;
    layer9.layers = {9};
    FitOptions sand;
    sand.layers = {2};
    FitOptions nothing;
    nothing.vary.clear();
    const std::vector<Case> cases = {
        {"fewer readings than factors",
         {{10, 0.01, 2}},
         {},
         "読みの数(1)が当てはめる係数の数(2)より少ないです。"},
        {"a layer out of range", two, layer9, "土層番号が範囲外です。: 9"},
        {"a drainage layer", two, sand, "排水層には係数を掛けられません。: 土層 2"},
        {"nothing to vary", two, nothing, "当てはめる係数がありません。"},
        {"a reading after the last day",
         {{10, 0.01, 2}, {421, 0.02, 3}},
         {},
         "計算期間(420日)の後の読みがあります。: 3行目"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FitResult fit = FitToReadings(site, kCsv, c.readings, c.options);
        EXPECT_EQ(fit.status, FitStatus::Failed);
        EXPECT_EQ(fit.message, c.message);
        // Zero shows that the input is checked in full before the engine is first run, including
        // the reading of day 421 against the 420 days of the stages.
        EXPECT_EQ(fit.calculations, 0);
    }
}

}  // namespace
}  // namespace bermwise::monitoring

namespace bermwise::monitoring {
namespace {

// The worked example's readings (examples/plates.csv) are the example project calculated with
// permeability 0.6 and compressibility 1.4 on its clays, rounded to the millimetre as a level
// reads; the fit of the README finds them again.
TEST(BackAnalysis, TheWorkedExamplesReadingsAreTheExampleWithItsFactors) {
    project::ProjectData site;
    ReadingsFile file;
    {
        // The example files are read from disk, so the real platform is needed, but only in this
        // block. It is gone before the fake one is set up for the calculations.
        test::RealPlatform real;
        ASSERT_TRUE(project::ReadProject(BERMWISE_EXAMPLES "/embankment.kvp", site, false));
        file = ReadReadingsFile(BERMWISE_EXAMPLES "/plates.csv", {});
    }
    ASSERT_TRUE(file.Ok()) << file.error;
    ASSERT_EQ(file.plates.size(), 1u);
    EXPECT_EQ(file.plates[0].plate, "No.1");
    const std::vector<Reading>& readings = file.plates[0].readings;
    ASSERT_EQ(readings.size(), 15u);
    test::FakePlatform os;
    const std::vector<FactorEstimate> field = {{FitParameter::Permeability, {1, 3, 4}, 0.6},
                                               {FitParameter::Compressibility, {1, 3, 4}, 1.4}};
    project::ProjectData scaled = ApplyFactors(site, field);
    engine::StepHistory history;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    ASSERT_EQ(engine::CalculateProject(kCsv, scaled, options).EngineError, 0);
    for (const Reading& r : readings) {
        // Rounding to the millimetre moves a reading by at most half of one, 0.0005 m. The tiny
        // extra is for floating-point error where a value lies right at the half.
        EXPECT_NEAR(r.settlement, SettlementAtDay(history, r.day), 0.0005 + 1e-12) << r.day;
    }
    // The first solve stops on a step of the calculated settlement some 5 % from the factors;
    // the solves started beside it get past it.
    const FitResult fit = FitToReadings(site, kCsv, readings, {});
    ASSERT_EQ(fit.status, FitStatus::Converged) << fit.message;
    // Half a percent allows 0.003 around 0.6. A solve that stopped 5 % away would be off by 0.03,
    // ten times that, and fail.
    EXPECT_NEAR(fit.factors[0].factor, 0.6, 0.6 * 0.005);
    EXPECT_NEAR(fit.factors[1].factor, 1.4, 1.4 * 0.005);
    // No reading is rounded by more than 0.0005 m, so the true factors themselves stay within this
    // limit and a good fit has to as well.
    EXPECT_LT(fit.rms, 0.0005);
}

}  // namespace
}  // namespace bermwise::monitoring
