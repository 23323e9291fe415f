// tests/engine/concurrent_calculation_test.cpp - two different calculations on two threads at
// once give, every time, exactly what each gives when it runs alone: the same surface to the
// bit, the same result section and the same result file, byte for byte.
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "tests/engine/project_builder.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::AddStage;
using testing::CcLayer;
using testing::FillLoad;
using testing::Model1Layer;
using testing::NewProject;
using testing::TableLayer;

// Over-consolidated Cc clay under a constant-mv silt, filled in two stages and left to rest,
// with the submergence passes on: every pass table and the buoyancy loads are exercised.
project::ProjectData ClayUnderFill() {
    project::ProjectData p = NewProject();
    p.Property.FloatEnabled = 1;
    p.Layers.WaterLevel = 9;
    AddLayer(p, Model1Layer(12, 4, 0.002f, 5));
    AddLayer(p, CcLayer(3, 10, 12, 1.8f, 0.7f, 0.07f, 1.3f, 0.5f));
    AddStage(p, 30, 6, 2, {FillLoad(2, 19)});
    AddStage(p, 60, 6, 2, {FillLoad(1.5f, 19)});
    AddStage(p, 300, 10, 2);
    return p;
}

// A different column: a p - e table layer and a Cc' layer, one long stage of many steps.
project::ProjectData TableAndBilog() {
    project::ProjectData p = NewProject();
    p.Layers.BottomDrainage = 0;
    AddLayer(p, TableLayer(5, 8, 10, {{1, 2.0f}, {50, 1.6f}, {400, 1.2f}}, 2));
    AddLayer(p, CcLayer(4, 3, 8, 1.5f, 0.5f, 0.05f, 1.1f, 1));
    AddStage(p, 100, 40, 2, {FillLoad(3, 18)});
    return p;
}

struct CalculationRun {
    std::int16_t engineError = 0;
    std::uint64_t surfaceBits = 0;  // compared as bits: equal doubles of unequal bits differ
    project::ResultSection results;
    std::string csv;
};

using Calculate = std::function<CalculationOutcome(const std::string&, project::ProjectData&)>;

CalculationRun RunOnce(const std::function<project::ProjectData()>& make,
                       const std::string& csvPath, const Calculate& calculate) {
    project::ProjectData p = make();
    const CalculationOutcome outcome = calculate(csvPath, p);
    return {outcome.EngineError, std::bit_cast<std::uint64_t>(outcome.SurfaceLevel),
            std::move(p.Results), test::ReadBytes(csvPath)};
}

void ExpectSameRun(const CalculationRun& alone, const CalculationRun& together) {
    EXPECT_EQ(together.engineError, alone.engineError);
    EXPECT_EQ(together.surfaceBits, alone.surfaceBits);
    EXPECT_TRUE(together.results == alone.results) << "the result sections differ";
    EXPECT_EQ(together.csv, alone.csv);
}

// Two threads pass it together: both calculations begin at the same moment. A spin on a
// counter, not std::latch: MinGW-w64's libstdc++ 12 can lose the wake-up of std::latch (its
// atomic wait), and under Wine the test then hung now and then (2 runs in 15).
class StartGate {
public:
    void ArriveAndWait() noexcept {
        arrived_.fetch_add(1);
        while (arrived_.load() < 2) std::this_thread::yield();
    }

private:
    std::atomic<int> arrived_{0};
};

TEST(ConcurrentCalculation, TwoThreadsAtOnceCalculateAsEachDoesAlone) {
    test::RealPlatform os;
    test::TempDir dir;
    // One thread keeps its state from round to round, as a batch worker does; the other takes
    // a fresh one every time. Both must match a lone calculation on a state of its own.
    auto onState = std::make_unique<EngineState>();
    const Calculate keptState = [&](const std::string& csv, project::ProjectData& p) {
        RunCalculation(csv, p, *onState);
        return CalculationOutcome{onState->EngineError, onState->SurfaceLevel};
    };
    const Calculate freshState = [](const std::string& csv, project::ProjectData& p) {
        return CalculateProject(csv, p);
    };

    const CalculationRun aloneA = RunOnce(ClayUnderFill, dir.File("a.csv"), freshState);
    const CalculationRun aloneB = RunOnce(TableAndBilog, dir.File("b.csv"), freshState);
    ASSERT_EQ(aloneA.engineError, 0);
    ASSERT_EQ(aloneB.engineError, 0);
    ASSERT_NE(aloneA.csv, aloneB.csv);  // two different calculations, or the test proves nothing
    ASSERT_GT(aloneA.results.StepCount, 1);

    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        CalculationRun togetherA;
        CalculationRun togetherB;
        StartGate start;
        std::thread other([&] {
            start.ArriveAndWait();
            togetherB = RunOnce(TableAndBilog, dir.File("b2.csv"), freshState);
        });
        start.ArriveAndWait();
        togetherA = RunOnce(ClayUnderFill, dir.File("a2.csv"), keptState);
        other.join();
        ExpectSameRun(aloneA, togetherA);
        ExpectSameRun(aloneB, togetherB);
        if (::testing::Test::HasFailure()) break;
    }
}

// The documented two-argument form keeps its outcome in the calling thread's own state: a
// calculation on another thread neither sees it nor changes it.
TEST(ConcurrentCalculation, EachThreadHasItsOwnDocumentedState) {
    test::RealPlatform os;
    test::TempDir dir;
    project::ProjectData p = ClayUnderFill();
    RunCalculation(dir.File("main.csv"), p);
    const double mine = TheEngineState().SurfaceLevel;
    ASSERT_EQ(TheEngineState().EngineError, 0);

    std::int16_t otherError = -1;
    double otherSurface = 0;
    double otherBefore = -1;
    std::thread other([&] {
        otherBefore = TheEngineState().SurfaceLevel;  // a new thread starts from nothing
        project::ProjectData q = TableAndBilog();
        q.Layers.Models(1).Cvc = -1;  // fails the input checks: a code of its own
        q.Layers.Models(1).Cvs = -1;
        RunCalculation(dir.File("other.csv"), q);
        otherError = TheEngineState().EngineError;
        otherSurface = TheEngineState().SurfaceLevel;
    });
    other.join();
    EXPECT_EQ(otherBefore, 0.0);
    EXPECT_NE(otherError, 0);
    EXPECT_EQ(TheEngineState().EngineError, 0);
    EXPECT_EQ(TheEngineState().SurfaceLevel, mine);
    EXPECT_NE(otherSurface, mine);
}

}  // namespace
}  // namespace bermwise::engine
