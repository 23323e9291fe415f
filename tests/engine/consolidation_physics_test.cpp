// tests/engine/consolidation_physics_test.cpp - whole calculations against solutions from
// outside the engine: Terzaghi's one-dimensional consolidation and the final settlement of the
// compression laws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/engine/textbook_cases.h"

namespace bermwise::engine {
namespace {

using testing::FinalSettlement;
using testing::MidStress;
using testing::TerzaghiDegree;
using testing::TerzaghiMesh;

const double kTimeFactors[] = {0.05, 0.197, 0.5, 0.848};

// Degrees of consolidation at kTimeFactors for a clay loaded at once, drained at the top and,
// when asked, at the bottom.
std::vector<double> Degrees(const TerzaghiMesh& mesh, bool drainedBottom) {
    const testing::TerzaghiRun run = testing::RunTerzaghi(mesh, drainedBottom, 0.848);
    EXPECT_EQ(run.engineError, 0);
    std::vector<double> degrees;
    for (const double tv : kTimeFactors) degrees.push_back(testing::DegreeAt(run, mesh, tv));
    return degrees;
}

double LargestRelativeError(const std::vector<double>& degrees) {
    double largest = 0;
    for (std::size_t k = 0; k < degrees.size(); ++k) {
        const double exact = TerzaghiDegree(kTimeFactors[k]);
        largest = std::max(largest, std::fabs(degrees[k] - exact) / exact);
    }
    return largest;
}

class TerzaghiTest : public ::testing::TestWithParam<bool> {};

TEST_P(TerzaghiTest, FollowsTheSeriesSolutionAndConvergesUnderRefinement) {
    const bool drainedBottom = GetParam();
    const std::vector<double> fine = Degrees({100, 4000}, drainedBottom);
    for (std::size_t k = 0; k < fine.size(); ++k) {
        SCOPED_TRACE(kTimeFactors[k]);
        const double exact = TerzaghiDegree(kTimeFactors[k]);
        EXPECT_NEAR(fine[k], exact, 0.01 * exact);
    }
    const double coarseError = LargestRelativeError(Degrees({10, 1000}, drainedBottom));
    const double middleError = LargestRelativeError(Degrees({25, 2000}, drainedBottom));
    const double fineError = LargestRelativeError(fine);
    EXPECT_LT(middleError, coarseError);
    EXPECT_LT(fineError, middleError);
    RecordProperty("coarse_error", std::to_string(coarseError));
    RecordProperty("middle_error", std::to_string(middleError));
    RecordProperty("fine_error", std::to_string(fineError));
}

INSTANTIATE_TEST_SUITE_P(Drainage, TerzaghiTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? "TopAndBottom" : "TopOnly";
                         });

TEST(TerzaghiReference, TheSeriesGivesTheTabulatedDegrees) {
    // The textbook pairs: U 50% at Tv 0.197, 90% at Tv 0.848.
    EXPECT_NEAR(TerzaghiDegree(0.197), 0.5, 1e-3);
    EXPECT_NEAR(TerzaghiDegree(0.848), 0.9, 1e-3);
    EXPECT_NEAR(TerzaghiDegree(0.05), std::sqrt(4 * 0.05 / std::numbers::pi), 1e-6);
}

// ---- final settlement --------------------------------------------------------------------

// The final surface settlement of the 4 m layer under a fill of 20 (textbook_cases.h).
double Final(project::ModelRecord clay) {
    const testing::FinalRun run = FinalSettlement(std::move(clay));
    EXPECT_EQ(run.engineError, 0);
    return run.settlement;
}

TEST(FinalSettlement, ConstantMv) {
    const double settlement = Final(testing::Model1Layer(4, 4, 0.002f, 5));
    // 32-bit mv and a 32-bit result.
    EXPECT_NEAR(settlement, static_cast<double>(0.002f) * 4 * 20, 1e-6);
}

TEST(FinalSettlement, CcModelRecompressesToPcThenFollowsCc) {
    const double e0 = 1.5, cc = 0.6, cs = 0.06, ocr = 1.5;
    double expected = 0;
    for (int k = 1; k <= 4; ++k) {
        const double s0 = MidStress(k);
        const double pc = ocr * s0;
        ASSERT_GT(s0 + 20, pc);  // every element crosses its yield stress
        expected += 1.0 / (1 + e0) * (cs * std::log10(pc / s0) + cc * std::log10((s0 + 20) / pc));
    }
    const double settlement =
        Final(testing::CcLayer(3, 4, 4, static_cast<float>(e0), static_cast<float>(cc),
                               static_cast<float>(cs), static_cast<float>(ocr), 5));
    // The parameters are 32-bit floats: relative differences of a few 1e-7.
    EXPECT_NEAR(settlement, expected, 1e-5 * expected);
}

TEST(FinalSettlement, CcPrimeModelScalesOnePlusEByThePowerOfTheStress) {
    const double onePlusE0 = 2.5, cc = 0.3, cs = 0.03, ocr = 1.5;
    double expected = 0;
    for (int k = 1; k <= 4; ++k) {
        const double s0 = MidStress(k);
        const double pc = ocr * s0;
        expected += 1 - std::pow(pc / s0, -cs) * std::pow((s0 + 20) / pc, -cc);
    }
    const double settlement =
        Final(testing::CcLayer(4, 4, 4, static_cast<float>(onePlusE0), static_cast<float>(cc),
                               static_cast<float>(cs), static_cast<float>(ocr), 5));
    // The step that crosses pc splits its strain in two parts that both start from the void
    // ratio at the start of the step; with small steps the product term this leaves out stays
    // below 1e-5 of the settlement.
    EXPECT_NEAR(settlement, expected, 1e-5 * expected);
}

}  // namespace
}  // namespace bermwise::engine
