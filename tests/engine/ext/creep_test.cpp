// tests/engine/ext/creep_test.cpp - time-dependent compression of the Cc and Cc'
// models: the yield bookkeeping, the closed form under constant stress, the rate form's falling
// rate, and elements that never yield.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/compression.h"
#include "tests/engine/ext/creep_element.h"
#include "tests/engine/ext/ext_fixtures.h"

namespace bermwise::engine {
namespace {

using testing::FreshEngineState;
using testing::MakeLayer;
using testing::MakeProject;
using testing::SetColumn;

using testing::Form;
using testing::kAlpha;
using testing::kCc;
using testing::kCs;
using testing::kE0;
using testing::kInitStress;
using testing::kInitYield;
using testing::kKappa;
using testing::kKappaP;
using testing::kV0;
using testing::SetUpElement;
using testing::Step;

TEST(ClosedFormCompression, CcModelFirstYieldThenConstantStress) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpElement(st, 3, 1);
    const double alpha = kAlpha;
    const double v0 = kV0;

    // Below the yield stress first: swelling line only, and the yield time follows the clock.
    const double d1 = Step(Form::Closed, 2.0, 2.0, 5.0, project);
    EXPECT_NEAR(d1, kKappa * std::log(55.0 / 50.0), 1e-12);
    EXPECT_EQ(st.ElemYielded(1), kFalse);
    EXPECT_EQ(st.ElemYieldTime(1), 2.0);

    // The step that reaches the yield stress: no visco-plastic strain yet (t = 0); the total is
    // the elastic strain from the initial stress, less what has accumulated.
    const double d2 = Step(Form::Closed, 5.0, 3.0, 25.0, project);
    EXPECT_EQ(st.ElemYielded(1), kTrue);
    EXPECT_EQ(st.ElemYieldTime(1), 5.0);
    EXPECT_NEAR(d2, kKappa * std::log(80.0 / 50.0) - d1, 1e-12);

    // Constant stress 80 afterwards: alpha ln(1 + t V0 / alpha exp(f / alpha)) grows with time
    // since the yield step, f being the plastic strain from 60 to 80.
    const double f = kKappaP * std::log(80.0 / 60.0);
    double previous = st.ElemSettle(1);
    for (double t : {1.0, 10.0, 100.0, 1000.0}) {
        SCOPED_TRACE(t);
        Step(Form::Closed, 5.0 + t, 1.0, 0.0, project);
        const double expected = kKappa * std::log(80.0 / 50.0) +
                                alpha * std::log(1.0 + t * v0 / alpha * std::exp(f / alpha));
        EXPECT_NEAR(st.ElemSettle(1), expected, 1e-12);
        EXPECT_GT(st.ElemSettle(1), previous);
        previous = st.ElemSettle(1);
        EXPECT_EQ(st.ElemYieldTime(1), 5.0) << "the yield time stays at the yield step";
    }
    // Roughly alpha per e-fold of time once the logarithm has taken over.
    EXPECT_GT(previous - kKappa * std::log(80.0 / 50.0), 2.0 * alpha);
}

TEST(ClosedFormCompression, UnloadingAfterYieldKeepsThePlasticStrainOfTheYieldStress) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpElement(st, 3, 1);
    Step(Form::Closed, 1.0, 1.0, 30.0, project);   // yields at 80
    Step(Form::Closed, 2.0, 1.0, -20.0, project);  // back to 60, yield stress stays 80
    const double alpha = kAlpha;
    const double v0 = kV0;
    const double f = kKappaP * std::log(80.0 / 60.0);  // taken at the yield stress, not at 60
    EXPECT_NEAR(st.ElemSettle(1),
                kKappa * std::log(60.0 / 50.0) +
                    alpha * std::log(1.0 + 1.0 * v0 / alpha * std::exp(f / alpha)),
                1e-12);
}

TEST(RateFormCompression, IntegratesTheSameLawWithAFallingRate) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpElement(st, 3, 2);
    const double alpha = kAlpha;
    const double v0 = kV0;
    const double first = Step(Form::Rate, 0.01, 0.01, 30.0, project);
    // The yield step of the rate form already creeps for its dt, from zero visco-plastic strain.
    const double f = kKappaP * std::log(80.0 / 60.0);
    EXPECT_NEAR(first, kKappa * std::log(80.0 / 50.0) + 0.01 * v0 * std::exp(f / alpha), 1e-12);

    double lastIncrement = first;
    const double dt = 0.01;
    int steps = 1;
    for (; steps < 10000; ++steps) {
        const double d = Step(Form::Rate, 0.01 * (steps + 1), dt, 0.0, project);
        ASSERT_LT(d, lastIncrement) << "the rate falls as the visco-plastic strain grows";
        lastIncrement = d;
    }
    // dEc/dt = V0 exp((f - Ec) / alpha) integrates to alpha ln(1 + t V0 / alpha exp(f / alpha)),
    // the closed form; explicit steps of 0.01 day (the rate's time scale is about 2 days) stay
    // within 1e-5 of it.
    const double t = 0.01 * steps;
    const double closed = alpha * std::log(1.0 + t * v0 / alpha * std::exp(f / alpha));
    EXPECT_NEAR(st.ElemCreepStrain(1), closed, 1e-5);
    EXPECT_NEAR(st.ElemSettle(1), kKappa * std::log(80.0 / 50.0) + st.ElemCreepStrain(1), 1e-12);
}

TEST(RateFormCompression, StopsGrowingOnceTheCreepStrainIsWellBeyondThePlasticStrain) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpElement(st, 3, 2);
    Step(Form::Rate, 1.0, 1.0, 30.0, project);
    const double f = kKappaP * std::log(80.0 / 60.0);
    const double alpha = kAlpha;
    st.ElemCreepStrain(1) = f + 8.0 * alpha;
    const double d = Step(Form::Rate, 2.0, 1.0, 0.0, project);
    EXPECT_NEAR(d, static_cast<double>(kV0) * std::exp(-8.0), 1e-15);
    EXPECT_LT(d, 1e-3 * static_cast<double>(kV0));
}

struct NeverYieldCase {
    Form form;
    int model;
    const char* why;
};

class NeverYielded : public ::testing::TestWithParam<NeverYieldCase> {};

TEST_P(NeverYielded, MovesOnlyOnTheSwellingLine) {
    const NeverYieldCase c = GetParam();
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpElement(st, c.model, c.form == Form::Closed ? 1 : 3);
    st.ElemYield(1) = 200.0;
    // Loading to 80, unloading to 30, then an unloading past zero (swells to 0.0001 only).
    const double increments[] = {30.0, -50.0, -40.0};
    double p = kInitStress;
    double tn = 0.0;
    for (double dSigma : increments) {
        SCOPED_TRACE(dSigma);
        tn += 10.0;
        const double e = st.ElemVoid(1);
        const double d = Step(c.form, tn, 10.0, dSigma, project);
        const double p2 = std::fmax(p + dSigma, 0.0001);
        double expected = 0.0;
        if (c.model == 3) {
            expected = kKappa * std::log(p2 / p);
        } else {
            // log(1+e) - log p with Cs from the present void ratio, against 1 + e0.
            expected = ((1.0 + e) - (1.0 + e) * std::pow(p2 / p, -kCs)) / (1.0 + kE0);
        }
        EXPECT_NEAR(d, expected, 1e-12);
        EXPECT_EQ(st.ElemYielded(1), kFalse);
        EXPECT_EQ(st.ElemYieldTime(1), tn);
        EXPECT_EQ(st.ElemCreepStrain(1), 0.0);
        p += dSigma;
    }
}

INSTANTIATE_TEST_SUITE_P(BothFormsBothModels, NeverYielded,
                         ::testing::Values(NeverYieldCase{Form::Closed, 3, "closed form, Cc model"},
                                           NeverYieldCase{Form::Rate, 3, "rate form, Cc model"},
                                           NeverYieldCase{Form::Closed, 4,
                                                          "closed form, Cc' model"},
                                           NeverYieldCase{Form::Rate, 4, "rate form, Cc' model"}));

TEST(BilogExcessStrain, VanishesOnTheYieldStressAndMeasuresFromTheInitialStress) {
    EngineState& st = FreshEngineState();
    SetUpElement(st, 4, 1);
    double X = -1.0;
    double Y = -1.0;
    // At the initial yield stress the compression line starts: no distance between the lines.
    BilogExcessStrain(st, 1, kInitYield, X, Y);
    EXPECT_NEAR(X, 0.0, 1e-15);
    EXPECT_NEAR(Y, 1.0 - std::pow(kInitYield / kInitStress, -kCs), 1e-15);
    // At the initial stress no swelling-line strain.
    BilogExcessStrain(st, 1, kInitStress, X, Y);
    EXPECT_NEAR(Y, 0.0, 1e-15);
    // Beyond the yield stress: the compression line, from the void ratio the swelling line
    // reached at 60, against 1 + e0.
    BilogExcessStrain(st, 1, 120.0, X, Y);
    const double a0 = 1.0 - std::pow(kInitYield / kInitStress, -kCs);
    const double onePlusEy = 1.0 + kE0 - (1.0 + kE0) * a0;
    const double onLine =
        (onePlusEy - onePlusEy * std::pow(120.0 / kInitYield, -kCc)) / (1.0 + kE0);
    EXPECT_NEAR(Y, 1.0 - std::pow(120.0 / kInitStress, -kCs), 1e-15);
    EXPECT_NEAR(X, onLine + a0 - Y, 1e-15);
    EXPECT_GT(X, 0.0);
}

TEST(ClosedFormCompression, CcDashModelFirstYieldThenConstantStress) {
    EngineState& st = FreshEngineState();
    const project::ProjectData project = SetUpElement(st, 4, 1);
    const double d1 = Step(Form::Closed, 1.0, 1.0, 30.0, project);
    double X = 0.0;
    double Y = 0.0;
    BilogExcessStrain(st, 1, 80.0, X, Y);
    EXPECT_NEAR(d1, Y, 1e-12) << "no visco-plastic strain in the yield step";
    const double alpha = kAlpha;
    const double v0 = kV0;
    for (double t : {3.0, 30.0}) {
        Step(Form::Closed, 1.0 + t, 1.0, 0.0, project);
        EXPECT_NEAR(st.ElemSettle(1),
                    Y + alpha * std::log(1.0 + t * v0 / alpha * std::exp(X / alpha)), 1e-12);
    }
}

}  // namespace
}  // namespace bermwise::engine
