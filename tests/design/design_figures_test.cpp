// tests/design/design_figures_test.cpp - the design figures against Terzaghi's series, the
// continued project, the day of the last load change, and the removal day of a surcharge on the
// shipped example.
#include "design/design_figures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/project_builder.h"
#include "tests/engine/textbook_cases.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"

namespace bermwise::design {
namespace {

using engine::testing::AddLayer;
using engine::testing::AddStage;
using engine::testing::FillLoad;
using engine::testing::HeadLoad;
using engine::testing::kTerzaghiCv;
using engine::testing::kTerzaghiLoad;
using engine::testing::kTerzaghiMv;
using engine::testing::kTerzaghiThickness;
using engine::testing::Model1Layer;
using engine::testing::NewProject;
using engine::testing::RemovalLoad;
using engine::testing::TerzaghiDegree;

constexpr const char* kCsv = "/w/design.csv";

// The Terzaghi layer drained at both faces (drainage path 5 m: Tv 1 is 25 days), loaded in a
// first step of 1/2000 of that and left for Tv 1 in steps of the same length.
constexpr int kStepsPerUnitTv = 2000;
constexpr double kDaysPerUnitTv = 25.0;
constexpr double kStep = kDaysPerUnitTv / kStepsPerUnitTv;

project::ProjectData TerzaghiProject() {
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 10;
    AddLayer(p,
             Model1Layer(10, 50, static_cast<float>(kTerzaghiMv), static_cast<float>(kTerzaghiCv)));
    AddStage(p, static_cast<float>(kStep), 1, 0, {FillLoad(1, static_cast<float>(kTerzaghiLoad))});
    AddStage(p, static_cast<float>(kStep * (kStepsPerUnitTv - 1)), kStepsPerUnitTv - 1, 1);
    return p;
}

class TerzaghiDesign : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::FakePlatform os;
        DesignOptions options;
        options.FromDay = 5;
        figures_ = new DesignFigures(CalculateDesignFigures(TerzaghiProject(), kCsv, options));
    }
    static void TearDownTestSuite() { delete figures_; }
    static DesignFigures* figures_;
};
DesignFigures* TerzaghiDesign::figures_ = nullptr;

TEST_F(TerzaghiDesign, TheFinalSettlementIsMvHq) {
    const DesignFigures& f = *figures_;
    ASSERT_EQ(f.EngineError, 0);
    EXPECT_TRUE(f.FinalReached);
    EXPECT_GT(f.EndDay, f.LastDay);
    EXPECT_NEAR(f.FinalSettlement, kTerzaghiMv * kTerzaghiThickness * kTerzaghiLoad, 0.001 * 0.1);
}

TEST_F(TerzaghiDesign, TheDegreeOfConsolidationFollowsTheSeries) {
    const DesignFigures& f = *figures_;
    ASSERT_EQ(f.EngineError, 0);
    for (const double tv : {0.02, 0.05, 0.1, 0.197, 0.3, 0.5, 0.848, 1.0, 1.5, 3.0}) {
        SCOPED_TRACE(tv);
        const double u = SettlementAt(f.History, tv * kDaysPerUnitTv) / f.FinalSettlement;
        EXPECT_NEAR(u, TerzaghiDegree(tv), 0.005);
    }
}

TEST_F(TerzaghiDesign, TheDaysToConsolidateAreThoseOfTheSeries) {
    const DesignFigures& f = *figures_;
    ASSERT_EQ(f.EngineError, 0);
    EXPECT_DOUBLE_EQ(f.LastLoadChangeDay, static_cast<double>(static_cast<float>(kStep)));
    // Time factors where the series reaches 50, 90 and 95 %, solved to 1e-6.
    const auto reaching = [](double u) {
        double low = 0.001, high = 5;
        while (high - low > 1e-7) {
            const double middle = (low + high) / 2;
            (TerzaghiDegree(middle) < u ? low : high) = middle;
        }
        return low;
    };
    const struct {
        double degree;
        double days;
    } cases[] = {{0.5, f.T50}, {0.9, f.T90}, {0.95, f.T95}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degree);
        const double exact = reaching(c.degree) * kDaysPerUnitTv;
        EXPECT_NEAR(c.days + f.LastLoadChangeDay, exact, 0.01 * exact);
    }
}

TEST_F(TerzaghiDesign, TheResidualSettlementIsTheFinalTimesTheDegreeStillToCome) {
    const DesignFigures& f = *figures_;
    ASSERT_EQ(f.EngineError, 0);
    const double final = kTerzaghiMv * kTerzaghiThickness * kTerzaghiLoad;
    const struct { double from, to; } spans[] = {{5, 20}, {1, 4}, {10, 50}, {2.5, 400}};
    for (const auto& s : spans) {
        SCOPED_TRACE(s.from);
        const double residual = SettlementAt(f.History, s.to) - SettlementAt(f.History, s.from);
        const double exact = final * (TerzaghiDegree(s.to / kDaysPerUnitTv) -
                                      TerzaghiDegree(s.from / kDaysPerUnitTv));
        EXPECT_NEAR(residual, exact, 0.01 * exact);
    }
    // The table from day 5: one year is within the continued calculation, thirty are not and
    // are left unknown rather than guessed.
    ASSERT_EQ(f.Residual.size(), 4u);
    EXPECT_DOUBLE_EQ(f.Residual[0].Years, 1);
    const double year =
        final * (TerzaghiDegree(370 / kDaysPerUnitTv) - TerzaghiDegree(5 / kDaysPerUnitTv));
    EXPECT_NEAR(f.Residual[0].Settlement, year, 0.01 * year);
    EXPECT_TRUE(std::isnan(f.Residual[3].Settlement));
    EXPECT_DOUBLE_EQ(f.Residual[3].Years, 30);
}

// ---- the continued project and the last load change -------------------------------------

TEST(ContinuedProject, AddsTheLastStagesHeadsAndStepsAndNoFill) {
    project::ProjectData p = NewProject();
    AddStage(p, 30, 30, 1, {FillLoad(1.5f, 19)});
    AddStage(p, 100, 50, 1, {HeadLoad(1, -2), FillLoad(0.5f, 19), RemovalLoad(0.2f, 19)});
    const project::ProjectData c = ContinuedProject(p, 530);
    ASSERT_EQ(c.Process.StageCount, 3);
    const project::StageRecord& added = c.Process.Stages(3);
    EXPECT_EQ(added.TimeDivisions, 201);  // 400 days in steps of 2, and one to spare
    EXPECT_FLOAT_EQ(added.Days, 402);
    EXPECT_EQ(added.ResultFlag, 0);
    ASSERT_EQ(added.LoadCount, 1);
    EXPECT_EQ(added.Loads(1).Kind, 2);
    EXPECT_FLOAT_EQ(added.Loads(1).Height, -2);
    // The stages already there are untouched.
    EXPECT_EQ(c.Process.Stages(2), p.Process.Stages(2));

    EXPECT_EQ(ContinuedProject(p, 130), p);  // nothing to continue
    EXPECT_EQ(ContinuedProject(p, 100), p);
    // Never more steps than a calculation counts.
    const project::ProjectData far = ContinuedProject(p, 1e9);
    EXPECT_EQ(far.Process.Stages(3).TimeDivisions, INT16_MAX - 80);
}

TEST(LastLoadChangeDay, IsTheEndOfTheLastFillOrTheFirstStepOfTheLastHead) {
    const struct {
        const char* name;
        bool headLast;
        bool fillLast;
        double expected;
    } cases[] = {
        {"fill then rest", false, false, 30},
        {"fill, rest, head", true, false, 130 + 5},
        {"fill, rest, fill", false, true, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData p = NewProject();
        AddStage(p, 30, 30, 1, {FillLoad(1.5f, 19)});
        AddStage(p, 100, 10, 1);
        if (c.headLast) AddStage(p, 50, 10, 1, {HeadLoad(1, -2)});
        if (c.fillLast) AddStage(p, 20, 10, 1, {FillLoad(1, 19)});
        EXPECT_DOUBLE_EQ(LastLoadChangeDayOf(p), c.expected);
    }
    EXPECT_DOUBLE_EQ(LastLoadChangeDayOf(NewProject()), 0);
}

TEST(SettlementAt, InterpolatesFromZeroAndKnowsNothingPastTheEnd) {
    engine::StepHistory h;
    h.Time = {10, 20};
    h.Settlement = {0.1, 0.3};
    EXPECT_DOUBLE_EQ(SettlementAt(h, 5), 0.05);
    EXPECT_DOUBLE_EQ(SettlementAt(h, 15), 0.2);
    EXPECT_DOUBLE_EQ(SettlementAt(h, 20), 0.3);
    EXPECT_TRUE(std::isnan(SettlementAt(h, 20.5)));
    EXPECT_DOUBLE_EQ(DayReaching(h, 0.2), 15);
    EXPECT_DOUBLE_EQ(DayReaching(h, 0.05), 5);
    EXPECT_TRUE(std::isnan(DayReaching(h, 0.31)));
}

// ---- the removal day of a surcharge on the shipped example --------------------------------

// The example with a surcharge: its second fill raised by a metre, which comes off in a stage
// of ten days after the waiting stage, followed by a month of use.
project::ProjectData SurchargedExample() {
    project::ProjectData p;
    {
        test::RealPlatform real;
        EXPECT_TRUE(project::ReadProject(BERMWISE_EXAMPLES "/embankment.kvp", p, false));
    }
    EXPECT_EQ(p.Process.StageCount, 3);
    p.Process.Stages(2).Loads(1).Height += 1;
    AddStage(p, 10, 10, 1, {RemovalLoad(1, 19)});
    AddStage(p, 30, 10, 1);
    return p;
}

TEST(RemovalDay, IsTheFirstDayTheAllowedResidualHolds) {
    const project::ProjectData p = SurchargedExample();
    test::FakePlatform os;
    std::int16_t error = 0;
    // The waiting stage starts on day 90 and lasts 365 days: removal on day 455 as shipped.
    const double early = ResidualWithRemovalOn(p, kCsv, 120, 10, error);
    ASSERT_EQ(error, 0);
    const double late = ResidualWithRemovalOn(p, kCsv, 455, 10, error);
    ASSERT_EQ(error, 0);
    ASSERT_GT(early, late);  // the longer the surcharge stays, the less settlement remains
    const double allowed = (early + late) / 2;

    const RemovalDay found = EarliestRemovalDay(p, kCsv, allowed, 10, 455);
    ASSERT_EQ(found.EngineError, 0);
    ASSERT_TRUE(found.Found);
    EXPECT_GT(found.Day, 120);
    EXPECT_LT(found.Day, 455);
    EXPECT_LE(found.Residual, allowed);
    EXPECT_GT(found.ResidualDayBefore, allowed);
    // Recalculated on their own, the day and the day before tell the same.
    EXPECT_LE(ResidualWithRemovalOn(p, kCsv, found.Day, 10, error), allowed);
    EXPECT_GT(ResidualWithRemovalOn(p, kCsv, found.Day - 1, 10, error), allowed);
    EXPECT_EQ(error, 0);

    // An allowance nothing meets, and a project without a removal, find no day.
    EXPECT_FALSE(EarliestRemovalDay(p, kCsv, late / 2, 10, 455).Found);
    project::ProjectData plain = SurchargedExample();
    plain.Process.StageCount = 3;
    plain.Process.Stages.Resize(3);
    EXPECT_FALSE(EarliestRemovalDay(plain, kCsv, 1, 10, 455).Found);
}

}  // namespace
}  // namespace bermwise::design
