// tests/monitoring/observe_test.cpp - Asaoka, hyperbolic and square-root-of-time predictions on
// curves whose answers are known, the window of readings, the warnings and the report.
#include "monitoring/observe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "tests/engine/project_builder.h"
#include "tests/engine/textbook_cases.h"

namespace bermwise::monitoring {
namespace {

using engine::testing::AddLayer;
using engine::testing::AddStage;
using engine::testing::FillLoad;
using engine::testing::Layer;
using engine::testing::Model1Layer;
using engine::testing::NewProject;

std::vector<Reading> Sample(const std::function<double(double)>& curve, double from, double to,
                            double step) {
    std::vector<Reading> readings;
    int line = 2;
    for (double t = from; t <= to + 1e-9; t += step) readings.push_back({t, curve(t), line++});
    return readings;
}

const Quantity* Find(const MethodReport& report, const std::string& name) {
    for (const Quantity& q : report.quantities)
        if (q.name == name) return &q;
    return nullptr;
}

bool Warns(const MethodReport& report, const std::string& part) {
    return std::any_of(report.warnings.begin(), report.warnings.end(),
                       [&](const std::string& w) { return w.find(part) != std::string::npos; });
}

// The late part of a consolidation curve is one exponential: what Asaoka's line is exact for.
constexpr double kFinal = 0.5;
constexpr double kDecay = 0.01;  // [1/day]
double Exponential(double t) { return kFinal - 0.4 * std::exp(-kDecay * t); }

TEST(Asaoka, AnExponentialApproachGivesItsFinalSettlementDecayAndCv) {
    const std::vector<Reading> readings = Sample(Exponential, 0, 140, 7);
    const std::optional<AsaokaFit> fit = FitAsaoka(readings, 7);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->samples.size(), 21u);
    EXPECT_NEAR(fit->b1, std::exp(-7 * kDecay), 1e-12);
    EXPECT_NEAR(fit->finalSettlement, kFinal, 1e-10);
    EXPECT_LT(fit->residual, 1e-12);
    // -4 H² ln b1 / (π² Δt) = 4 H² kDecay / π² for H = 5 m.
    EXPECT_NEAR(fit->ConsolidationCoefficient(5),
                100 * kDecay / (std::numbers::pi * std::numbers::pi), 1e-10);
    EXPECT_NEAR(fit->SettlementAt(300), Exponential(300), 1e-10);
    EXPECT_NEAR(fit->SettlementAt(140), Exponential(140), 1e-12);
}

TEST(Asaoka, IrregularReadingsAreResampledAtTheirMedianSpacing) {
    std::vector<Reading> readings;
    for (const double t : {0.0, 6.0, 14.0, 21.0, 27.0, 35.0, 42.0, 50.0, 56.0, 63.0, 70.0})
        readings.push_back({t, Exponential(t), 0});
    EXPECT_EQ(MedianSpacing(readings), 7);
    ObserveOptions options;
    const Method asaoka[] = {Method::Asaoka};
    const std::vector<MethodReport> reports = Observe(readings, asaoka, options);
    ASSERT_TRUE(reports[0].fitted);
    EXPECT_EQ(reports[0].asaoka->interval, 7);
    EXPECT_EQ(reports[0].asaoka->samples.size(), 11u);
    // Linear interpolation of a curve that bends moves the answer a little, not a lot.
    EXPECT_NEAR(reports[0].asaoka->finalSettlement, kFinal, 0.01);
    // The sample at day 7 lies on the chord from day 6 to day 14.
    EXPECT_DOUBLE_EQ(reports[0].asaoka->samples[1],
                     Exponential(6) + (Exponential(14) - Exponential(6)) / 8);
}

TEST(Hyperbolic, AHyperbolaGivesItsCoefficientsAndFinalSettlement) {
    const double t0 = 30, s0 = 0.1, alpha = 200, beta = 2;
    const auto curve = [&](double t) { return s0 + (t - t0) / (alpha + beta * (t - t0)); };
    const std::optional<HyperbolicFit> fit = FitHyperbolic(Sample(curve, t0, 400, 10));
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->t0, t0);
    EXPECT_EQ(fit->s0, s0);
    EXPECT_NEAR(fit->alpha, alpha, 1e-8);
    EXPECT_NEAR(fit->beta, beta, 1e-10);
    EXPECT_NEAR(fit->finalSettlement, s0 + 1 / beta, 1e-12);
    EXPECT_NEAR(fit->SettlementAt(1000), curve(1000), 1e-12);
}

TEST(RootTime, HoshinosCurveGivesItsAAndK) {
    const double t0 = 10, s0 = 0.05, a = 0.4, k = 0.1;
    const auto curve = [&](double t) {
        return s0 + a * k * std::sqrt(t - t0) / std::sqrt(1 + k * k * (t - t0));
    };
    const std::optional<RootTimeFit> fit = FitRootTime(Sample(curve, t0, 500, 10));
    ASSERT_TRUE(fit);
    EXPECT_NEAR(fit->a, a, 1e-10);
    EXPECT_NEAR(fit->k, k, 1e-10);
    EXPECT_NEAR(fit->finalSettlement, s0 + a, 1e-10);
    EXPECT_NEAR(fit->SettlementAt(2000), curve(2000), 1e-10);
}

TEST(Hyperbolic, TheTerzaghiFactorIsTheSlopeOfTheLineBetween60And90Percent) {
    // The line Tv / U against Tv at evenly spaced times from U 60 % to U 90 %.
    const auto reaching = [](double u) {
        double low = 0, high = 5;
        for (int i = 0; i < 100; ++i) {
            const double mid = (low + high) / 2;
            (engine::testing::TerzaghiDegree(mid) < u ? low : high) = mid;
        }
        return low;
    };
    const double from = reaching(0.6), to = reaching(0.9);
    std::vector<double> x, y;
    for (int i = 0; i < 2000; ++i) {
        const double tv = from + (to - from) * i / 1999;
        x.push_back(tv);
        y.push_back(tv / engine::testing::TerzaghiDegree(tv));
    }
    const std::optional<Line> line = FitLine(x, y);
    ASSERT_TRUE(line);
    EXPECT_NEAR(line->slope, kHyperbolicTerzaghiFactor, 2e-4);

    // Readings of the curve from the load on (U 0 at day 0) and from 60 % to 90 %: the line
    // over-predicts by 1 / factor, and the factor, asked for, brings it back.
    std::vector<Reading> readings{{0, 0, 2}};
    for (int i = 0; i < 20; ++i) {
        const double tv = from + (to - from) * i / 19;
        readings.push_back({tv * 100, engine::testing::TerzaghiDegree(tv), i + 3});
    }
    const Method hyperbolic[] = {Method::Hyperbolic};
    ObserveOptions options;
    const MethodReport plain = Observe(readings, hyperbolic, options)[0];
    EXPECT_NEAR(Find(plain, "final_settlement")->value, 1 / kHyperbolicTerzaghiFactor, 0.01);
    options.correctHyperbolic = true;
    const MethodReport corrected = Observe(readings, hyperbolic, options)[0];
    EXPECT_NEAR(Find(corrected, "final_settlement")->value, 1, 0.005);
}

TEST(Observe, WarnsWhereTheMethodsMislead) {
    const Method all[] = {Method::Asaoka, Method::Hyperbolic, Method::RootTime};
    // Five readings.
    for (const MethodReport& r : Observe(Sample(Exponential, 0, 28, 7), all, {})) {
        SCOPED_TRACE(MethodName(r.method));
        EXPECT_TRUE(Warns(r, "6個より少なく"));
    }
    // A Terzaghi curve up to 40 %: Asaoka and the hyperbola are told to be early.
    std::vector<Reading> early;
    for (int i = 0; i <= 12; ++i) {
        const double tv = 0.01 * i;
        early.push_back({tv * 1000, engine::testing::TerzaghiDegree(tv), i + 2});
    }
    const std::vector<MethodReport> reports = Observe(early, all, {});
    EXPECT_TRUE(Warns(reports[0], "浅岡法は最終沈下量を過小"));
    EXPECT_TRUE(Warns(reports[1], "双曲線法は最終沈下量を過大"));
    EXPECT_FALSE(Warns(reports[2], "60%未満"));
    // Settlement that speeds up has no final value.
    const MethodReport growing =
        Observe(Sample([](double t) { return 1e-4 * t * t; }, 0, 70, 7), all, {})[0];
    EXPECT_TRUE(Warns(growing, "(0, 1)の外"));
    EXPECT_GT(growing.asaoka->b1, 1);
    EXPECT_FALSE(Warns(growing, "60%未満です"));  // no degree without a final settlement
    // A late curve past 60 % with enough readings warns Asaoka's method of nothing (the
    // hyperbola over-predicts an exponential, and says so by its own degree).
    const std::vector<MethodReport> late = Observe(Sample(Exponential, 0, 140, 7), all, {});
    EXPECT_TRUE(late[0].warnings.empty()) << late[0].warnings.front();
    EXPECT_TRUE(Warns(late[1], "双曲線法は最終沈下量を過大"));
    // A Terzaghi curve read from 60 % to 95 % is past the square-root line: no warning.
    std::vector<Reading> lateTerzaghi{{0, 0, 2}};
    for (int i = 0; i <= 20; ++i) {
        const double tv = 0.3 + 0.04 * i;
        lateTerzaghi.push_back({tv * 1000, engine::testing::TerzaghiDegree(tv), i + 3});
    }
    EXPECT_FALSE(Warns(Observe(lateTerzaghi, all, {})[0], "60%未満"));
}

// 10 m of clay under a fill placed over the first 30 days, then 90 days of waiting, then a
// second fill over 20 days and 300 days of waiting.
project::ProjectData TwoFills() {
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(10, 10, 0.001f, 0.05f));
    AddStage(p, 30, 10, 1, {FillLoad(1, 19)});
    AddStage(p, 90, 10, 1);
    AddStage(p, 20, 10, 1, {FillLoad(1, 19)});
    AddStage(p, 300, 10, 1);
    return p;
}

TEST(Observe, WithAProjectTheWindowStartsAtTheLastLoadChangeBeforeTheLastReading) {
    const project::ProjectData p = TwoFills();
    const std::vector<LoadChange> changes = LoadChanges(p);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].start, 0);
    EXPECT_EQ(changes[0].end, 30);
    EXPECT_EQ(changes[1].start, 120);
    EXPECT_EQ(changes[1].end, 140);

    const std::vector<Reading> readings = Sample(Exponential, 0, 420, 7);
    const Method asaoka[] = {Method::Asaoka};
    ObserveOptions options;
    options.project = &p;
    const MethodReport late = Observe(readings, asaoka, options)[0];
    EXPECT_EQ(late.from, 140);
    EXPECT_EQ(late.readings,
              static_cast<int>(std::count_if(readings.begin(), readings.end(),
                                             [](const Reading& r) { return r.day >= 140; })));
    EXPECT_FALSE(Warns(late, "荷重が変化"));
    // Readings that end before the second fill: the window starts after the first.
    options.to = 110;
    EXPECT_EQ(Observe(readings, asaoka, options)[0].from, 30);
    // A window asked for across the second fill is warned of.
    options.to.reset();
    options.from = 100;
    const MethodReport across = Observe(readings, asaoka, options)[0];
    EXPECT_EQ(across.from, 100);
    EXPECT_TRUE(Warns(across, "窓内で荷重が変化しています"));
}

TEST(Observe, ClayStrataTakeTheirDrainageLengthFromTheirFaces) {
    project::ProjectData p = NewProject();
    p.Layers.BottomElevation = -20;
    p.Layers.BottomDrainage = 0;
    AddLayer(p, Model1Layer(0, 4, 0.001f, 0.05f));   // 0 to -4
    AddLayer(p, Model1Layer(-4, 2, 0.001f, 0.05f));  // -4 to -6, the same stratum
    AddLayer(p, Layer(0, -6, 1));                    // sand, -6 to -8
    AddLayer(p, Model1Layer(-8, 6, 0.001f, 0.05f));  // -8 to -20 on an undrained base
    p.Layers.Models(2).Drains = 1;
    const std::vector<ClayStratum> strata = ClayStrata(p);
    ASSERT_EQ(strata.size(), 2u);
    EXPECT_EQ(strata[0].firstLayer, 1);
    EXPECT_EQ(strata[0].lastLayer, 2);
    EXPECT_DOUBLE_EQ(strata[0].thickness, 6);
    EXPECT_DOUBLE_EQ(strata[0].drainageLength, 3);
    EXPECT_TRUE(strata[0].drains);
    EXPECT_EQ(strata[1].firstLayer, 4);
    EXPECT_DOUBLE_EQ(strata[1].drainageLength, 12);
    EXPECT_FALSE(strata[1].drains);
    // Undrained on both faces: no drainage length at all.
    p.Layers.TopDrainage = 0;
    p.Layers.Models(3).ModelType = 1;
    EXPECT_TRUE(ClayStrata(p).empty());
}

TEST(Observe, TheReportHasOneLinePerMethodAndQuantity) {
    const std::vector<Reading> readings = Sample(Exponential, 0, 140, 7);
    const Method methods[] = {Method::Asaoka, Method::Hyperbolic};
    ObserveOptions options;
    options.at = {200, 365};
    project::ProjectData p = NewProject();
    AddLayer(p, Model1Layer(10, 10, 0.001f, 0.05f));
    AddStage(p, 500, 10, 1);
    options.project = &p;
    const std::vector<MethodReport> reports = Observe(readings, methods, options);
    const std::vector<std::string> lines = FormatReport(reports, "P1");
    const auto has = [&](const std::string& prefix) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    };
    EXPECT_TRUE(has("P1\tasaoka\treadings\t21\t\tday 0-140"));
    EXPECT_TRUE(has("P1\tasaoka\tfinal_settlement\t0.5\tm\t"));
    EXPECT_TRUE(has("P1\tasaoka\tb1\t0.93239"));  // exp(-0.07)
    EXPECT_TRUE(has("P1\tasaoka\tsettlement_at\t"));
    EXPECT_TRUE(has("P1\tasaoka\tcv\t"));
    EXPECT_TRUE(has("P1\thyperbolic\tbeta\t"));
    const Quantity* at200 = Find(reports[0], "settlement_at");
    ASSERT_NE(at200, nullptr);
    EXPECT_EQ(at200->note, "day 200");
    EXPECT_NEAR(at200->value, Exponential(200), 1e-10);
    const Quantity* cv = Find(reports[0], "cv");
    ASSERT_NE(cv, nullptr);
    EXPECT_NEAR(cv->value, 4 * 25 * kDecay / (std::numbers::pi * std::numbers::pi), 1e-10);
    EXPECT_EQ(cv->note, "layers 1-1 H=5 m");

    // Two readings fit nothing, and the report says so.
    const std::vector<MethodReport> none = Observe(Sample(Exponential, 0, 7, 7), methods, {});
    EXPECT_FALSE(none[0].fitted);
    EXPECT_FALSE(none[1].fitted);
    const std::vector<std::string> noLines = FormatReport(none, "");
    EXPECT_NE(std::find(noLines.begin(), noLines.end(), "asaoka\tno-fit\t\t\t当てはめられません。"),
              noLines.end());
}

}  // namespace
}  // namespace bermwise::monitoring
