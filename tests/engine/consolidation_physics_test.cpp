// tests/engine/consolidation_physics_test.cpp - whole calculations against solutions from
// outside the engine: Terzaghi's one-dimensional consolidation and the final settlement of the
// compression laws.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/control/calculation.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::FillLoad;
using testing::NewProject;

const double kGw = static_cast<double>(9.8f);

// Terzaghi's average degree of consolidation at time factor Tv (series solution).
double TerzaghiDegree(double tv) {
    double remaining = 0;
    for (int m = 0; m < 2000; ++m) {
        const double big = std::numbers::pi * (2 * m + 1) / 2;
        remaining += 2 / (big * big) * std::exp(-big * big * tv);
    }
    return 1 - remaining;
}

struct Mesh {
    int elements;
    int stepsPerUnitTv;  // time steps per 1.0 of Tv
};

constexpr double kThickness = 10.0;
constexpr double kMv = 0.001;   // m^2/kN
constexpr double kCv = 1.0;     // m^2/day
constexpr double kLoad = 10.0;  // kN/m^2, a fill of 1 m at 10
const double kTimeFactors[] = {0.05, 0.197, 0.5, 0.848};

// Degrees of consolidation at kTimeFactors for a clay loaded at once, drained at the top and,
// when asked, at the bottom.
std::vector<double> Degrees(const Mesh& mesh, bool drainedBottom) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 10;
    p.Layers.BottomDrainage = drainedBottom ? 1 : 0;
    AddLayer(p, testing::Model1Layer(10, mesh.elements, static_cast<float>(kMv),
                                     static_cast<float>(kCv)));
    const double drainage = drainedBottom ? kThickness / 2 : kThickness;
    const double dt = drainage * drainage / kCv / mesh.stepsPerUnitTv;  // days per step
    const int steps = static_cast<int>(std::lround(0.848 * mesh.stepsPerUnitTv));
    // The load is placed in the first step, so it acts from time 0 on.
    AddStage(p, static_cast<float>(dt), 1, 2, {FillLoad(1, static_cast<float>(kLoad))});
    AddStage(p, static_cast<float>(dt * (steps - 1)), steps - 1, 2);
    RunCalculation("/w/terzaghi.csv", p);
    EXPECT_EQ(TheEngineState().EngineError, 0);

    const double final = kMv * kThickness * kLoad;
    std::vector<double> degrees;
    for (const double tv : kTimeFactors) {
        const int step = static_cast<int>(std::lround(tv * mesh.stepsPerUnitTv));
        degrees.push_back(-p.Results.Steps(step).Displacement / final);
    }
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

// A 4 m layer of four elements, water at the top, loaded by a fill of 20 and left for long
// enough that no excess pressure remains; returns the final surface settlement.
double FinalSettlement(project::ModelRecord clay) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 4;
    AddLayer(p, std::move(clay));
    // Steps that grow tenfold per stage keep every step's stress change small.
    AddStage(p, 0.0001f, 1, 0, {FillLoad(1, 20)});
    for (float days = 0.001f; days < 200; days *= 10) AddStage(p, days, 100, 0);
    AddStage(p, 1000, 10, 1);
    RunCalculation("/w/final.csv", p);
    EXPECT_EQ(TheEngineState().EngineError, 0);
    return -static_cast<double>(p.Results.Steps(p.Results.StepCount).Displacement);
}

// The effective stress at the mid-point of element k (1..4): buoyant unit weight times depth.
double MidStress(int k) { return (18 - kGw) * (k - 0.5); }

TEST(FinalSettlement, ConstantMv) {
    const double settlement = FinalSettlement(testing::Model1Layer(4, 4, 0.002f, 5));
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
        FinalSettlement(testing::CcLayer(3, 4, 4, static_cast<float>(e0), static_cast<float>(cc),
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
    const double settlement = FinalSettlement(
        testing::CcLayer(4, 4, 4, static_cast<float>(onePlusE0), static_cast<float>(cc),
                         static_cast<float>(cs), static_cast<float>(ocr), 5));
    // The step that crosses pc splits its strain in two parts that both start from the void
    // ratio at the start of the step; with small steps the product term this leaves out stays
    // below 1e-5 of the settlement.
    EXPECT_NEAR(settlement, expected, 1e-5 * expected);
}

}  // namespace
}  // namespace bermwise::engine
