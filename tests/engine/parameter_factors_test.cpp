// tests/engine/parameter_factors_test.cpp - factors on a layer's compressibility, permeability
// and yield stress, and the history of every time step that calculations in memory read.
#include "engine/models/parameter_factors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "engine/control/calculation.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::CcLayer;
using testing::FillLoad;
using testing::Layer;
using testing::Model1Layer;
using testing::NewProject;
using testing::TableLayer;

constexpr char kCsv[] = "/w/site.csv";

// 10 m of clay in 10 elements under 2 m of fill, 400 days in 40 steps, output every step.
project::ProjectData ProjectOfModel(int model, float days = 400) {
    project::ProjectData p = NewProject();
    switch (model) {
        case 0:
            AddLayer(p, Layer(0, 10, 10));
            break;
        case 1:
            AddLayer(p, Model1Layer(10, 10, 0.001f, 0.5f));
            break;
        case 2:
            AddLayer(p, TableLayer(2, 10, 10, {{10, 0.002f}, {100, 0.0008f}}, 0.5f));
            break;
        case 3:
        case 4:
            AddLayer(p, CcLayer(model, 10, 10, 2, 0.6f, 0.06f, 1.2f, 0.5f));
            break;
        case 5:
            AddLayer(p, TableLayer(5, 10, 10, {{1, 2.0f}, {100, 1.5f}, {1000, 1.1f}}, 0.5f));
            break;
        default:
            break;
    }
    // The number of steps is fixed at 40, so days sets their length: 400 days give steps of 10,
    // 200 give 5 and 40000 give 1000. The permeability test depends on this.
    AddStage(p, days, 40, 2, {FillLoad(2, 19)});
    return p;
}

struct Calculated {
    std::int16_t error = 0;
    double surface = 0;
    project::ProjectData project;
    StepHistory history;
};

// The project comes in by value and the run works on the copy inside the returned struct, so the
// caller's project stays as it was and can be scaled and used again. The engine state is local to
// the call; the error and the surface are copied out before it goes.
Calculated Calculate(project::ProjectData p, bool writeFile = true) {
    Calculated run;
    run.project = std::move(p);
    EngineState st;
    CalculationOptions options;
    options.WriteResultFile = writeFile;
    options.History = &run.history;
    RunCalculation(kCsv, run.project, st, options);
    run.error = st.EngineError;
    run.surface = st.SurfaceLevel;
    return run;
}

// Stricter than ==: 0.0 and -0.0 count as different, and a NaN equals another NaN when their bits
// are the same.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(ParameterFactors, FactorsOfOneLeaveEveryModelAndItsResultsAsTheyWere) {
    for (int model = 0; model <= 5; ++model) {
        SCOPED_TRACE(model);
        test::FakePlatform os;
        project::ProjectData p = ProjectOfModel(model);
        project::ProjectData scaled = p;
        ApplyParameterFactors(scaled.Layers.Models(1), ParameterFactors{});
        EXPECT_EQ(scaled, p);
        const Calculated a = Calculate(p);
        const Calculated b = Calculate(scaled);
        ASSERT_EQ(a.error, 0);
        EXPECT_TRUE(SameBits(a.surface, b.surface));
    }
}

TEST(ParameterFactors, EachModelScalesItsOwnParameters) {
    // The factors stand in the order compressibility, permeability, yield stress. They differ from
    // each other, so a factor put on the wrong parameter shows: a Cv doubled instead of tripled
    // fails.
    const ParameterFactors twice{2, 3, 5};
    struct Case {
        int model;
        std::function<void(const project::ModelRecord& before, const project::ModelRecord& after)>
            check;
    };
    const Case cases[] = {
        {0,
         [](const auto& b, const auto& a) {
             EXPECT_EQ(a.Mv, b.Mv);
             EXPECT_EQ(a.Pc, b.Pc);
         }},
        {1,
         [](const auto& b, const auto& a) {
             EXPECT_FLOAT_EQ(a.Mv, 2 * b.Mv);
             EXPECT_FLOAT_EQ(a.Cv, 3 * b.Cv);
         }},
        {2,
         [](const auto& b, const auto& a) {
             EXPECT_FLOAT_EQ(a.PTable.Value(1), 2 * b.PTable.Value(1));
             EXPECT_FLOAT_EQ(a.PTable.Value(2), 2 * b.PTable.Value(2));
             // The factor acts on the value of a pair and leaves its pressure alone; scaling both
             // would move the curve along the pressure axis as well.
             EXPECT_EQ(a.PTable.P(2), b.PTable.P(2));
             EXPECT_FLOAT_EQ(a.Cvc, 3 * b.Cvc);
         }},
        {3,
         [](const auto& b, const auto& a) {
             EXPECT_FLOAT_EQ(a.Cc, 2 * b.Cc);
             EXPECT_FLOAT_EQ(a.Cs, 2 * b.Cs);
             EXPECT_EQ(a.E0, b.E0);
             EXPECT_FLOAT_EQ(a.Cvc, 3 * b.Cvc);
             EXPECT_FLOAT_EQ(a.Cvs, 3 * b.Cvs);
             EXPECT_FLOAT_EQ(a.Pc, 5 * b.Pc);
         }},
        {4,
         [](const auto& b, const auto& a) {
             EXPECT_FLOAT_EQ(a.Cc, 2 * b.Cc);
             EXPECT_FLOAT_EQ(a.Pc, 5 * b.Pc);
         }},
        {5,
         [](const auto& b, const auto& a) {
             EXPECT_EQ(a.PTable.Value(1), b.PTable.Value(1));  // the drops are measured from it
             // With 2.0, 1.5 and 1.1 the drops from the first value are 0.5 and 0.9. Doubled they
             // are 1.0 and 1.8, so the scaled values are 2.0, 1.0 and 0.2.
             EXPECT_FLOAT_EQ(a.PTable.Value(2) - a.PTable.Value(1),
                             2 * (b.PTable.Value(2) - b.PTable.Value(1)));
             EXPECT_FLOAT_EQ(a.PTable.Value(3) - a.PTable.Value(1),
                             2 * (b.PTable.Value(3) - b.PTable.Value(1)));
             EXPECT_EQ(a.Pc, b.Pc);  // no yield stress in a table model
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const project::ModelRecord before = ProjectOfModel(c.model).Layers.Models(1);
        project::ModelRecord after = before;
        ApplyParameterFactors(after, twice);
        c.check(before, after);
    }
}

TEST(ParameterFactors, CompressibilityScalesTheFinalSettlementOfAConstantMvLayer) {
    test::FakePlatform os;
    // Steps of 1000 days carry the run far beyond the times of the other tests, so its last step
    // stands for the final settlement.
    project::ProjectData p = ProjectOfModel(1, 40000);
    const Calculated plain = Calculate(p);
    ApplyParameterFactors(p.Layers.Models(1), ParameterFactors{1.3, 1, 1});
    const Calculated scaled = Calculate(p);
    ASSERT_EQ(plain.error, 0);
    ASSERT_EQ(scaled.error, 0);
    const double s = plain.history.Settlement.back();
    // Keeps the ratio below meaningful: with a settlement near zero the quotient would say nothing
    // about the factor.
    EXPECT_GT(s, 0.03);
    EXPECT_NEAR(scaled.history.Settlement.back() / s, 1.3, 1e-6);
}

TEST(ParameterFactors, PermeabilityScalesTheTimeOfConsolidation) {
    // cv twice as large over half the time: the same implicit equations step for step.
    for (int model : {1, 3}) {
        SCOPED_TRACE(model);
        test::FakePlatform os;
        // The product of cv and step length is the same in both runs: for model 1 it is 0.5 times
        // 10 days here and 1.0 times 5 days in the fast run.
        const Calculated slow = Calculate(ProjectOfModel(model, 400));
        project::ProjectData p = ProjectOfModel(model, 200);
        ApplyParameterFactors(p.Layers.Models(1), ParameterFactors{1, 2, 1});
        const Calculated fast = Calculate(p);
        ASSERT_EQ(slow.error, 0);
        ASSERT_EQ(fast.history.Steps(), slow.history.Steps());
        for (std::size_t s = 0; s < slow.history.Steps(); ++s) {
            EXPECT_DOUBLE_EQ(fast.history.Time[s] * 2, slow.history.Time[s]);
            EXPECT_NEAR(fast.history.Settlement[s], slow.history.Settlement[s], 1e-9);
        }
        // A wrong factor would show: the settlement part-way differs clearly.
        const Calculated same = Calculate(ProjectOfModel(model, 200));
        EXPECT_GT(std::fabs(same.history.Settlement[5] - fast.history.Settlement[5]), 1e-4);
    }
}

TEST(StepHistory, HoldsEveryStepAndAgreesWithTheOutputSteps) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(10, 4, 0.001f, 0.5f));
    AddLayer(p, CcLayer(3, 6, 6, 2, 0.6f, 0.06f, 1.2f, 0.5f));
    // The history gets 6 + 10 + 5 = 21 steps, with no entry for the start at day 0. The output
    // gets one step from this stage, none from the next and one from the third, so 2.
    AddStage(p, 30, 6, 1, {FillLoad(1, 19)});  // output at its last step only
    AddStage(p, 100, 10, 0);                   // no output
    AddStage(p, 200, 5, 1, {FillLoad(1.5f, 19)});
    const Calculated run = Calculate(p);
    ASSERT_EQ(run.error, 0);
    ASSERT_EQ(run.history.Steps(), 21u);
    ASSERT_EQ(run.history.LayerCount, 2);
    const project::ResultSection& results = run.project.Results;
    ASSERT_EQ(results.StepCount, 2);
    for (int k = 1; k <= results.StepCount; ++k) {
        const project::ResultStep& out = results.Steps(k);
        // The output keeps its time as a float, so the search narrows the history's double before
        // comparing; the bare double can differ in its last digits and would then not match.
        std::size_t s = 0;
        while (s < run.history.Steps() && static_cast<float>(run.history.Time[s]) != out.Time) ++s;
        ASSERT_LT(s, run.history.Steps());
        // Settlement counts downward movement as positive, while Displacement has the opposite
        // sign. The comparison is exact once the history's value is narrowed to the float of the
        // output.
        EXPECT_EQ(static_cast<float>(-run.history.Settlement[s]), out.Displacement);
        EXPECT_EQ(static_cast<float>(run.history.Surface[s]), out.Bank);
        EXPECT_EQ(static_cast<float>(run.history.FillThickness[s]), out.BankHeight);
        EXPECT_NEAR(run.history.LayerAt(s, 1) + run.history.LayerAt(s, 2),
                    run.history.Settlement[s], 1e-12);
    }
    EXPECT_TRUE(SameBits(run.history.Surface.back(), run.surface));
    // Step 20 is the last of the 21, as steps count from 0; layers count from 1.
    EXPECT_GT(run.history.LayerAt(20, 1), 0.01);  // both layers compress under the fill
    EXPECT_GT(run.history.LayerAt(20, 2), 0.01);
}

TEST(StepHistory, ACalculationWithoutItsFileChangesNoFileAndGivesTheSameResults) {
    test::FakePlatform os;
    const Calculated withFile = Calculate(ProjectOfModel(3));
    ASSERT_TRUE(os.text.Has(kCsv));
    // The first run's file is removed, so a file found after the second run could only be its own.
    os.text.Remove(kCsv);
    const Calculated inMemory = Calculate(ProjectOfModel(3), false);
    EXPECT_FALSE(os.text.Has(kCsv));
    // The record of commits still holds the first run's write after the removal, so a size of 1
    // means that the second run committed nothing.
    EXPECT_EQ(os.text.committed.size(), 1u);
    EXPECT_EQ(inMemory.error, 0);
    EXPECT_TRUE(SameBits(inMemory.surface, withFile.surface));
    // The results section is filled even with no file written: the option governs the file and not
    // the results.
    EXPECT_EQ(inMemory.project.Results, withFile.project.Results);
    EXPECT_EQ(inMemory.history.Settlement, withFile.history.Settlement);
}

}  // namespace
}  // namespace bermwise::engine
