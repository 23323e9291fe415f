// tests/verification/verification.cpp - the verification record: textbook cases calculated by
// the engine, each quantity held against its closed form or published table at a tolerance set
// from what the scheme can do, timed, and written as verification.md with the charts of the
// Terzaghi and the drain case beside it. Exit status 0 when every row passes, 1 otherwise.
//
//   verification [--out FOLDER]     (default: the current folder)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/control/loads.h"
#include "plot/chart.h"
#include "plot/result_charts.h"
#include "tests/engine/ext/creep_element.h"
#include "tests/engine/ext/ext_fixtures.h"
#include "tests/engine/textbook_cases.h"
#include "tests/support/real_platform.h"
#include "tests/verification/file_cases.h"
#include "tests/verification/record.h"
#include "tests/verification/references.h"

namespace bermwise::verification {
namespace {

using namespace engine::testing;

#ifdef NDEBUG
// Runs textbook problems through the engine and turns each result into a row with an expected
// value and a tolerance. Each case function gives Timed a lambda that calculates and appends its
// rows, and Timed returns the finished Case. The Terzaghi and drain cases also leave their runs in
// arguments passed by reference, which main later hands to the chart functions, so the cases must
// run before the charts are drawn. main reports failing rows, writes the record and the charts
// whether or not rows failed, and derives the exit status.
constexpr bool kOptimized = true;
#else
// NDEBUG alone decides this flag, and it only changes the wording of the machine line in the
// record.
constexpr bool kOptimized = false;
#endif

// ---- Terzaghi ---------------------------------------------------------------------------

const TerzaghiMesh kMesh{40, 4000};
const double kCheckedTv[] = {0.02, 0.05, 0.1, 0.197, 0.3, 0.5, 0.848, 1.0};

/// The time factor at which the series reaches u (bisection to 1e-12).
double SeriesTimeFactor(double u) {
    // The degree must rise with Tv, and u must lie between its values at these two ends; otherwise
    // the search closes in on one end. Each pass keeps the half that contains u, and the width of
    // 3 falls below 1e-12 after 42 halvings.
    double lo = 1e-6;
    double hi = 3.0;
    while (hi - lo > 1e-12) {
        const double mid = (lo + hi) / 2;
        (TerzaghiDegree(mid) < u ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// Tolerances of the Terzaghi rows: the engine steps the pore pressures fully implicitly (first
// order in time) on one pressure per element (second order in space). With 40 elements and
// 4000 steps per unit Tv the time error of U is about dt/2 |dU/dTv| <= 1.25e-4 |dU/dTv|, and
// the space error, measured by the refinement row below, falls fourfold per halving; at
// Tv 0.02 the pressure front spans barely six elements of a single-drainage layer. Hence U is
// held to 0.005 (half a per cent of the final settlement) and the times of U 50 % and 90 % to
// 1 % of their time factors.
constexpr double kDegreeTolerance = 0.005;
constexpr double kTimeTolerance = 0.01;

/// The rows of a Terzaghi run: U at the checked time factors, the times of U 50 % and 90 %.
std::vector<Check> TerzaghiRows(const TerzaghiRun& run) {
    std::vector<Check> rows;
    rows.push_back({"engine error code", 0, double(run.engineError), 0});
    for (const double tv : kCheckedTv) {
        char label[64];
        std::snprintf(label, sizeof label, "U at Tv %.3g", tv);
        rows.push_back({label, TerzaghiDegree(tv), DegreeAt(run, kMesh, tv), kDegreeTolerance});
    }
    const double h2 = run.drainagePath * run.drainagePath / kTerzaghiCv;
    for (const double u : {0.5, 0.9}) {
        const double expected = SeriesTimeFactor(u) * h2;
        char label[64];
        std::snprintf(label, sizeof label, "t%d [days]", static_cast<int>(std::lround(u * 100)));
        rows.push_back(
            {label, expected, TimeFactorReaching(run, kMesh, u) * h2, kTimeTolerance * expected});
    }
    return rows;
}

/// The +2 % and -2 % perturbations of cv and of the load: rows(cvFactor, loadFactor).
std::vector<Mutation> CvAndLoadMutations(
    const std::function<std::vector<Check>(double, double)>& rows) {
    std::vector<Mutation> out;
    for (const auto& [parameter, perturbation, cvFactor, loadFactor] :
         {std::tuple{"cv", "+2 %", 1.02, 1.0}, std::tuple{"cv", "-2 %", 0.98, 1.0},
          std::tuple{"fill unit weight (the load)", "+2 %", 1.0, 1.02},
          std::tuple{"fill unit weight (the load)", "-2 %", 1.0, 0.98}}) {
        const std::vector<Check> perturbed = rows(cvFactor, loadFactor);
        out.push_back(
            {parameter, perturbation, static_cast<int>(perturbed.size()), FailingRows(perturbed)});
    }
    return out;
}

Case TerzaghiCase(bool drainedBottom, TerzaghiRun& run) {
    const std::string name =
        drainedBottom ? "Terzaghi, drained top and bottom" : "Terzaghi, drained top only";
    Case c = Timed(name,
                   "U within 0.005 and the times of U 50 % and 90 % within 1 %. The pressures "
                   "are stepped fully implicitly (first order in time, here 4000 steps per unit "
                   "Tv: a lag of dt/2 dU/dTv, below 1e-4 of U) on one pressure per element "
                   "(second order in space, see the refinement rows). The space error is largest "
                   "early, while the pressure front is a few of the 40 elements deep, and stays "
                   "below 0.002 there; a wrong drainage path or load would move U by ten times "
                   "the tolerance.",
                   [&](Case& out) {
                       run = RunTerzaghi(kMesh, drainedBottom, 1.0);
                       out.checks = TerzaghiRows(run);
                   });
    c.inputs = std::string(
                   "Built in code: 10 m of clay (model 1), mv 0.001 m²/kN, cv 1 m²/day, "
                   "unit weight 18, 40 elements of 0.25 m, water level at the top, ") +
               (drainedBottom ? "drained top and bottom (drainage path 5 m, 25 days per unit Tv)"
                              : "drained at the top only (drainage path 10 m, 100 days per unit "
                                "Tv)") +
               "; a fill of 1 m at 10 kN/m³ (q = 10 kN/m²) placed in the first step, 4000 steps "
               "per unit Tv to Tv 1. U = settlement / (mv H q) = settlement / 0.1 m.";
    c.mutations = CvAndLoadMutations([&](double cvFactor, double loadFactor) {
        return TerzaghiRows(RunTerzaghi(kMesh, drainedBottom, 1.0, cvFactor, loadFactor));
    });
    return c;
}

// The refinement study: time steps so fine (20000 per unit Tv) that the space error rules;
// the error at Tv 0.197 with 10, 20 and 40 elements. A second-order scheme divides it by 4 when
// the element count doubles; the ratio is held to 4 within 25 % (the higher-order terms and the
// remaining time error still move it on meshes this coarse).
/// The refinement rows; cvFactor and loadFactor scale cv and the load as the engine is given
/// them (the error stays measured against the stated layer's series).
std::vector<Check> RefinementRows(double cvFactor, double loadFactor) {
    double errors[3] = {};
    const int counts[3] = {10, 20, 40};
    for (int i = 0; i < 3; ++i) {
        const TerzaghiMesh mesh{counts[i], 20000};
        const TerzaghiRun run = RunTerzaghi(mesh, false, 0.2, cvFactor, loadFactor);
        errors[i] = std::fabs(DegreeAt(run, mesh, 0.197) - TerzaghiDegree(0.197));
    }
    return {{"error ratio 10 / 20 elements", 4, errors[0] / errors[1], 1.0},
            {"error ratio 20 / 40 elements", 4, errors[1] / errors[2], 1.0}};
}

Case RefinementCase() {
    Case out =
        Timed("Terzaghi refinement (drained top only)",
              "Ratio of the errors of U at Tv 0.197 when the element count doubles: 4 for a "
              "second-order scheme, within 1.0 (25 %); 20000 steps per unit Tv keep the time error "
              "small beside the space error. A wrong cv or load adds an error that does not fall "
              "with the mesh (cv off by 2 % moves U there by some 0.003, thirty times the space "
              "error of 40 elements), and the ratios fall towards 1.",
              [](Case& c) { c.checks = RefinementRows(1, 1); });
    out.inputs =
        "Built in code: the Terzaghi layer drained at the top only (10 m, mv 0.001 m²/kN, "
        "cv 1 m²/day, q = 10 kN/m²) in 10, 20 and 40 elements, 20000 steps per unit Tv (0.005 "
        "day) to Tv 0.2";
    out.mutations = CvAndLoadMutations(RefinementRows);
    return out;
}

// ---- final settlement -------------------------------------------------------------------

// Table layer pairs (p, e): straight lines in e - log p between them.
const std::vector<std::pair<float, float>> kPePairs = {{1.0f, 2.2f}, {10.0f, 1.9f}, {100.0f, 1.5f}};

// Void ratio at pressure p, linear in log p between the pairs. The first pair whose upper pressure
// reaches p is used, and the two end lines are extended beyond the table. For p = 31.6 the second
// line applies: log(3.16) / log(10) is 0.5, so e = 1.9 - 0.4 * 0.5 = 1.7.
double TableVoid(double p) {
    for (std::size_t i = 0; i + 1 < kPePairs.size(); ++i) {
        const double p1 = kPePairs[i].first, p2 = kPePairs[i + 1].first;
        if (p <= p2 || i + 2 == kPePairs.size()) {
            const double e1 = kPePairs[i].second, e2 = kPePairs[i + 1].second;
            return e1 + (e2 - e1) * std::log(p / p1) / std::log(p2 / p1);
        }
    }
    // Reached only with fewer than two pairs, as the last line takes whatever pressure is left.
    // NaN then makes the row fail in Pass().
    return std::nan("");
}

/// The settlement [m] of the continuous final-settlement layer (4 m, effective stress gamma' z
/// from 0 at the top) by the strain law strain(s0) at each depth.
double ContinuousSettlement(const std::function<double(double)>& strain) {
    const double buoyant = MidStress(1) / 0.5;  // gamma' = 18 - 9.8 as the engine holds it
    return GradedIntegral(4, [&](double z) { return strain(buoyant * z); });
}

/// The rows of the final-settlement case; mvFactor and ccFactor scale mv and Cc as the
/// engine is given them (the expected values stay those of the stated layers).
void FinalSettlementRows(std::vector<Check>& checks, double mvFactor, double ccFactor) {
    const auto row = [&](const char* what, double expected, const FinalRun& run) {
        checks.push_back({std::string(what) + " [m]", expected, run.settlement, 1e-5 * expected});
        checks.push_back(
            {std::string(what) + ": engine error code", 0, double(run.engineError), 0});
    };
    row("four elements: constant mv (mv 0.002)", static_cast<double>(0.002f) * 4 * kFinalLoad,
        FinalSettlement(Model1Layer(4, 4, static_cast<float>(0.002f * mvFactor), 5)));

    const double e0 = 1.5, cc = 0.6, cs = 0.06;
    const auto ccGiven = static_cast<float>(0.6f * ccFactor);
    const auto normallyStrain = [&](double s0) {
        return cc / (1 + e0) * std::log10((s0 + kFinalLoad) / s0);
    };
    const auto overStrain = [&](double s0) {
        const double pc = 1.5 * s0;
        return 1.0 / (1 + e0) *
               (cs * std::log10(pc / s0) + cc * std::log10((s0 + kFinalLoad) / pc));
    };
    const auto tableStrain = [](double s0) {
        return (TableVoid(s0) - TableVoid(s0 + kFinalLoad)) / (1 + TableVoid(s0));
    };
    double normally = 0;
    double over = 0;
    double table = 0;
    for (int k = 1; k <= 4; ++k) {
        normally += normallyStrain(MidStress(k));
        over += overStrain(MidStress(k));
        table += tableStrain(MidStress(k));
    }
    row("four elements: Cc, normally consolidated", normally,
        FinalSettlement(CcLayer(3, 4, 4, 1.5f, ccGiven, 0.06f, 1.0f, 5)));
    row("four elements: Cc, over-consolidated (OCR 1.5)", over,
        FinalSettlement(CcLayer(3, 4, 4, 1.5f, ccGiven, 0.06f, 1.5f, 5)));
    row("four elements: e - log p table", table, FinalSettlement(TableLayer(5, 4, 4, kPePairs, 5)));

    // The continuous layer: closed forms, and the quadrature held against them.
    const double a = kFinalLoad / (MidStress(1) / 0.5);
    const double lnIntegral = LogLoadIntegral(4, a) * engine::kLog10E;
    const double normallyContinuous = cc / (1 + e0) * lnIntegral;
    const double overContinuous =
        1.0 / (1 + e0) * (cs * 4 * std::log10(1.5) + cc * (lnIntegral - 4 * std::log10(1.5)));
    checks.push_back(
        {"continuous, Cc normally consolidated: quadrature against the "
         "closed form [m]",
         normallyContinuous, ContinuousSettlement(normallyStrain), 1e-9});
    checks.push_back(
        {"continuous, Cc over-consolidated: quadrature against the "
         "closed form [m]",
         overContinuous, ContinuousSettlement(overStrain), 1e-9});
    const double tableContinuous = ContinuousSettlement(tableStrain);
    const double defectPerMetre = (1 - std::log(2.0)) * cc / (1 + e0) * engine::kLog10E;
    for (const int n : {4, 16, 64, 256}) {
        const double h = 4.0 / n;
        const float top = 4;
        checks.push_back(
            {"continuous, Cc normally consolidated, " + std::to_string(n) + " elements [m]",
             normallyContinuous,
             FinalSettlement(CcLayer(3, top, n, 1.5f, ccGiven, 0.06f, 1.0f, 5)).settlement,
             1.3 * defectPerMetre * h});
        checks.push_back(
            {"continuous, Cc over-consolidated, " + std::to_string(n) + " elements [m]",
             overContinuous,
             FinalSettlement(CcLayer(3, top, n, 1.5f, ccGiven, 0.06f, 1.5f, 5)).settlement,
             1.3 * defectPerMetre * h});
        checks.push_back({"continuous, e - log p table, " + std::to_string(n) + " elements [m]",
                          tableContinuous,
                          FinalSettlement(TableLayer(5, top, n, kPePairs, 5)).settlement,
                          1.3 * defectPerMetre * h});
    }
}

Case FinalSettlementCase() {
    Case out = Timed(
        "Final settlement, 4 m, fill 20 kN/m²",
        "Four elements: relative 1e-5. The expected value here is the closed form evaluated at "
        "the mid-points of the engine's four elements (its own discretisation of the layer, "
        "the stress of each element taken at its mid-depth), so only the integration of the "
        "laws over the steps is checked: the parameters and the stored settlement are 32-bit "
        "floats (relative steps of 6e-8), and the laws are integrated exactly by their "
        "increments, so only rounding over some five hundred steps remains. Continuous layer: "
        "the same laws integrated over the depth (the Cc laws in closed form, the table by "
        "quadrature on a mesh graded towards the top, where the stress vanishes). The "
        "mid-point stress underestimates the strain of the top element, whose strain grows "
        "without bound as ln(1 / z): by (1 - ln 2) h Cc / (1 + e0) log10(e) for elements of "
        "thickness h, so the engine converges to the continuous answer at first order; each "
        "mesh is held to 1.3 times that defect (the smooth rest of the layer adds a little).",
        [](Case& c) { FinalSettlementRows(c.checks, 1, 1); });
    out.inputs =
        "Built in code: 4 m of soil, unit weight 18 kN/m³, water unit weight 9.8 (as a 32-bit "
        "float), water level at the top, so the effective stress is 8.2 z kN/m² (mid-points "
        "of the four elements 4.1, 12.3, 20.5, 28.7); drained top and bottom; a fill of 20 "
        "kN/m² placed in a first step of 0.0001 day, then stages of 100 steps of 0.001 to "
        "100 days and 10 of 1000 days. Constant mv 0.002 m²/kN; Cc model e0 1.5, Cc 0.6, Cs "
        "0.06, yield stress 1 or 1.5 times the initial stress (PcMode 2); e - log p table "
        "(1, 2.2), (10, 1.9), (100, 1.5). Continuous: the same layer without elements; "
        "meshes of 4, 16, 64 and 256 elements.";
    for (const auto& [parameter, perturbation, mvFactor, ccFactor] :
         {std::tuple{"mv", "+2 %", 1.02, 1.0}, std::tuple{"mv", "-2 %", 0.98, 1.0},
          std::tuple{"Cc", "+2 %", 1.0, 1.02}, std::tuple{"Cc", "-2 %", 1.0, 0.98}}) {
        std::vector<Check> rows;
        FinalSettlementRows(rows, mvFactor, ccFactor);
        out.mutations.push_back(
            {parameter, perturbation, static_cast<int>(rows.size()), FailingRows(rows)});
    }
    return out;
}

// ---- drain cell -------------------------------------------------------------------------

const double kCheckedTh[] = {0.05, 0.1, 0.2, 0.5, 1.0};
constexpr double kFineCellStep = 0.05;  // [day]
constexpr double kFineCellTolerance = 0.001;

/// The rows of the hand-built cell: run against Barron's ideal drain, and fine against the
/// exact solution of the cell's own 30-point line. The fine run's permeability is scaled by
/// permFactor as the cell is given it (the expected values stay those of the stated ch).
std::vector<Check> DrainCellRows(const DrainCellRun& run, double permFactor) {
    std::vector<Check> rows;
    const auto stepAt = [](const DrainCellRun& r, double th) {
        std::size_t k = 0;
        while (k + 1 < r.th.size() && r.th[k] < th) ++k;
        return k;
    };
    for (const double th : kCheckedTh) {
        const std::size_t k = stepAt(run, th);
        char label[64];
        std::snprintf(label, sizeof label, "U at Th %.4g, Barron's ideal drain", run.th[k]);
        rows.push_back(
            {label, 1 - std::exp(-8 * run.th[k] / BarronF(run.ratio)), run.degrees[k], 0.025});
    }
    const DrainCellRun fine = RunDrainCell(20.0, 1.0, kFineCellStep, permFactor);
    // tau = ch t / w², w² = R / 30, R = de² n / T(n): tau = 30 Th T(n) / n.
    const double tauPerTh = 30 * HostSpacingRatio(fine.ratio) / fine.ratio;
    for (const double th : kCheckedTh) {
        const std::size_t k = stepAt(fine, th);
        char label[80];
        std::snprintf(label, sizeof label, "U at Th %.4g, the cell's line (steps of %g day)",
                      fine.th[k], kFineCellStep);
        rows.push_back(
            {label, DrainCellDegree(tauPerTh * fine.th[k]), fine.degrees[k], kFineCellTolerance});
    }
    return rows;
}

Case DrainCase(DrainCellRun& run) {
    Case out = Timed(
        "Vertical drain cell, spacing ratio n = 20, against Barron's ideal drain and its own "
        "line",
        "Against Barron's, U within 0.025: the cell's 30-point line takes its length from "
        "the tabulated spacing ratio, which approximates n / F(n) within 6 %, and half-day "
        "implicit steps lag behind the exact decay; ch off by up to 6 % passes these rows. "
        "Against the exact solution of the line's own diffusion equation (the drain and 29 "
        "widths, sampled at the points and weighted as the cell weighs them), U within 0.001 "
        "with steps of 0.05 day: the implicit steps lag by dt / 2 times the rate of U (dt = "
        "1.8e-4 of a unit Th, the rate below 3.6 per unit Th from Th 0.05 on: 3e-4) and the line's "
        "space "
        "error stays below 3e-4; ch off by 2 % moves U by up to 0.007 there.",
        [&](Case& c) {
            run = RunDrainCell(20.0, 1.0);
            c.checks = DrainCellRows(run, 1);
        });
    out.inputs =
        "Built in code: one drained element's cell by itself (ApplyDrains on a hand-made "
        "state): permeability 1e-4 m/day, mv 0.001 m²/kN, gw 9.8 (ch = 0.0102 m²/day), square "
        "pattern of pitch 1.5 m (de = 1.695 m, 281.7 days per unit Th), drain diameter de / "
        "20 (T(n) = 840 from the host's table), a uniform excess pressure of 10 kN/m² at the "
        "start, steps of 0.5 day (against Barron's) and of 0.05 day (against the line) to Th "
        "1.";
    for (const double factor : {1.02, 0.98}) {
        const std::vector<Check> rows = DrainCellRows(run, factor);
        out.mutations.push_back({"ch (the cell's permeability)", factor > 1 ? "+2 %" : "-2 %",
                                 static_cast<int>(rows.size()), FailingRows(rows)});
    }
    return out;
}

// ---- corner influence -------------------------------------------------------------------

/// The rows of the stress under rectangles; sideFactor scales the first side of every
/// rectangle (m, or B) and loadFactor the load as the engine is given them (the expected values
/// stay those of the stated rectangles).
std::vector<Check> CornerRows(double sideFactor, double loadFactor) {
    std::vector<Check> rows;
    const struct {
        double m, n, factor;
    } table[] = {{0.1, 0.1, 0.0047}, {0.2, 0.2, 0.0179}, {0.5, 0.5, 0.0840}, {0.5, 1.0, 0.1202},
                 {1.0, 1.0, 0.1752}, {1.0, 2.0, 0.1999}, {2.0, 2.0, 0.2325}, {1.0, 1e4, 0.2046},
                 {2.0, 1e4, 0.2399}, {1e4, 1e4, 0.2500}};
    const auto side = [](double v) { return v >= 1e4 ? std::string("inf") : plot::ShortNumber(v); };
    for (const auto& t : table) {
        const std::string at = "at m " + side(t.m) + ", n " + side(t.n);
        const double calculated = loadFactor * engine::CornerInfluence(t.m * sideFactor, t.n);
        rows.push_back({"corner factor " + at + ", published table", t.factor, calculated, 5e-5});
        rows.push_back({"corner factor " + at + ", exact integral", RectangleStress(0, t.m, 0, t.n),
                        calculated, 1e-9});
    }
    // Rectangles B x L at depth 1 around a point lying dx, dy beyond their far corner: inside,
    // on an edge, outside on one side and diagonally off.
    const struct {
        double B, L, dx, dy;
        const char* where;
    } rects[] = {{2, 4, -1, -2, "centre"},           {2, 4, -0.5, -3, "inside, off centre"},
                 {2, 4, 0, -2, "middle of an edge"}, {2, 4, 1, -2, "beside a side"},
                 {2, 4, 1.5, 0.5, "diagonally off"}, {6, 1, -4.5, 2, "beyond an end"}};
    for (const auto& r : rects) {
        char label[128];
        std::snprintf(label, sizeof label, "rectangle %g x %g, point %s (dx %g, dy %g)", r.B, r.L,
                      r.where, r.dx, r.dy);
        // The rectangle around the point spans x from -(B + dx) to -dx.
        rows.push_back({label, RectangleStress(-(r.B + r.dx), -r.dx, -(r.L + r.dy), -r.dy),
                        engine::RectInfluence(loadFactor, -1, r.B * sideFactor, r.L, r.dx, r.dy),
                        1e-9});
    }
    return rows;
}

/// The +2 % and -2 % perturbations of a side and of the load: rows(sideFactor, loadFactor).
std::vector<Mutation> SideAndLoadMutations(
    const std::string& sideName, const std::function<std::vector<Check>(double, double)>& rows) {
    std::vector<Mutation> out;
    for (const auto& [parameter, perturbation, sideFactor, loadFactor] :
         {std::tuple{sideName, "+2 %", 1.02, 1.0}, std::tuple{sideName, "-2 %", 0.98, 1.0},
          std::tuple{std::string("the load q"), "+2 %", 1.0, 1.02},
          std::tuple{std::string("the load q"), "-2 %", 1.0, 0.98}}) {
        const std::vector<Check> perturbed = rows(sideFactor, loadFactor);
        out.push_back(
            {parameter, perturbation, static_cast<int>(perturbed.size()), FailingRows(perturbed)});
    }
    return out;
}

Case CornerCase() {
    Case out = Timed(
        "Stress under loaded rectangles: corner factors and rectangles around a point",
        "Published table: 0.00005, its four decimal places. Exact integral: 1e-9, against "
        "Boussinesq's point solution integrated over the rectangle (in one direction in closed "
        "form, in the other by Simpson's rule on 20000 intervals, whose error is far below "
        "1e-12); the engine's pi of 3.141592654 is 4e-10 off, a relative 1.3e-10. A side or "
        "the load off by 2 % moves every factor by far more than 1e-9 (the smallest, at m = "
        "n = 0.1, by 1e-4) except where the side no longer matters: m beyond 1e4 (unbounded).",
        [](Case& c) { c.checks = CornerRows(1, 1); });
    out.inputs =
        "Built in code: the corner factor I(m, n) of a rectangle m z by n z at depth z, and "
        "the stress per unit load at depth 1 under points around rectangles B x L (lengths in "
        "units of the depth) as the engine computes it for the stress file's rectangles "
        "(RectInfluence, q = 1, z = -1).";
    out.mutations = SideAndLoadMutations("the side m (B of the rectangles)", CornerRows);
    return out;
}

// ---- embankment strip ------------------------------------------------------------------

// A symmetric embankment strip of crest width 2b and slopes of width a, its load q = 1 at the
// crest, as 2000 horizontal slabs of q / 2000 each, every slab a long rectangle (length 2e4
// times the depth) loaded uniformly and centred on the point, superposed by the engine's
// rectangle factors. Under the centre line the stress is twice Osterberg's factor.
/// The strip's rows; slopeFactor scales the slope width a and loadFactor the load as the
/// engine's rectangles are given them (the expected values stay those of the stated strips).
std::vector<Check> EmbankmentStripRows(double slopeFactor, double loadFactor) {
    std::vector<Check> rows;
    constexpr int kSlabs = 2000;
    const struct { double a, b; } shapes[] = {{2, 1}, {1, 1}, {1, 0.25}, {3, 2}};
    for (const auto& shape : shapes) {
        for (const double z : {0.5, 1.0, 2.0, 5.0}) {
            // Lengths in units of the depth: the engine's factors take the depth as -1.
            double sum = 0;
            for (int k = 1; k <= kSlabs; ++k) {
                const double height = (k - 0.5) / kSlabs;  // mid-height of the slab
                const double width = (2 * shape.b + 2 * shape.a * slopeFactor * (1 - height)) / z;
                const double length = 2e4;
                sum += engine::RectInfluence(loadFactor / kSlabs, -1, width, length, -width / 2,
                                             -length / 2);
            }
            char label[128];
            std::snprintf(label, sizeof label,
                          "slopes a %g, crest 2b = %g, under the centre at depth %g", shape.a,
                          2 * shape.b, z);
            rows.push_back({label, 2 * OsterbergFactor(shape.a, shape.b, z), sum, 1e-6});
        }
    }
    return rows;
}

// A symmetric embankment strip of crest width 2b and slopes of width a, its load q = 1 at the
// crest, as 2000 horizontal slabs of q / 2000 each, every slab a long rectangle (length 2e4
// times the depth) loaded uniformly and centred on the point, superposed by the engine's
// rectangle factors. Under the centre line the stress is twice Osterberg's factor.
Case EmbankmentStripCase() {
    Case out = Timed(
        "Stress under an embankment strip (Osterberg), from the engine's rectangles",
        "1e-6: the slabs make a staircase of the slopes whose mid-height widths give the "
        "trapezoid's load to second order, an error of about (1 / 2000)² / 12 of the slopes' "
        "share, below 1e-7; the strip's finite length (1e4 depths each way) leaves less than "
        "1e-12; each rectangle factor is exact to 1e-9 of itself (the rectangle rows above) "
        "and those errors, of one sign, add to below 1e-9 over the slabs' total of 1. The "
        "load off by 2 % moves every row by 2 % of it (at least 2e-3); the slope width off by "
        "2 % moves the stress by some 1e-3 at depth 5 and less near the surface under a wide "
        "crest.",
        [](Case& c) { c.checks = EmbankmentStripRows(1, 1); });
    out.inputs =
        "Built in code: symmetric strips of slope width a and half crest width b (m), depth z "
        "(m) below the centre line, the load 1 at the crest, as 2000 slabs each a rectangle of "
        "the slab's mid-height width and 2e4 depths' length (RectInfluence, q = 1 / 2000).";
    out.mutations = SideAndLoadMutations("the slope width a", EmbankmentStripRows);
    return out;
}

// ---- secondary compression --------------------------------------------------------------

// One element of the Cc model loaded from 50 to 80 past its yield stress 60 (creep_element.h):
// afterwards at constant stress the visco-plastic strain is alpha ln(1 + t V0 / alpha
// exp(f / alpha)), f the plastic strain from 60 to 80.
/// alpha of the element's layer scaled as the engine is given it.
void ScaleAlpha(project::ProjectData& project, double factor) {
    float& alpha = project.Layers.Models(1).Alpha;
    alpha = static_cast<float>(alpha * factor);
}

/// The rows of the secondary-compression element; alphaFactor scales alpha as the engine is
/// given it (the expected values stay those of the stated alpha).
void SecondaryRows(std::vector<Check>& checks, double alphaFactor) {
    const double alpha = kAlpha;
    const double v0 = kV0;
    const double f = kKappaP * std::log(80.0 / 60.0);
    const auto closed = [&](double t) {
        return alpha * std::log(1.0 + t * v0 / alpha * std::exp(f / alpha));
    };
    {
        engine::EngineState& st = FreshEngineState();
        project::ProjectData project = SetUpElement(st, 3, 1);
        ScaleAlpha(project, alphaFactor);
        Step(Form::Closed, 2.0, 2.0, 5.0, project);
        Step(Form::Closed, 5.0, 3.0, 25.0, project);
        for (const double t : {1.0, 10.0, 100.0, 1000.0}) {
            Step(Form::Closed, 5.0 + t, 1.0, 0.0, project);
            char label[64];
            std::snprintf(label, sizeof label, "closed form: strain at %g days", t);
            checks.push_back(
                {label, kKappa * std::log(80.0 / 50.0) + closed(t), st.ElemSettle(1), 1e-12});
        }
    }
    engine::EngineState& st = FreshEngineState();
    project::ProjectData project = SetUpElement(st, 3, 2);
    ScaleAlpha(project, alphaFactor);
    const double dt = 0.01;
    Step(Form::Rate, dt, dt, 30.0, project);
    int steps = 1;
    for (const double t : {10.0, 100.0}) {
        for (; steps * dt < t - dt / 2; ++steps) {
            Step(Form::Rate, dt * (steps + 1), dt, 0.0, project);
        }
        // Explicit Euler on a rate that only falls: its error stays below dt / 2 times
        // the fall of the rate, the integral of |d2e/dt2| over the run.
        const double expected = closed(steps * dt);
        const double rate0 = v0 * std::exp(f / alpha);
        const double rateNow = v0 * std::exp((f - expected) / alpha);
        char label[64];
        std::snprintf(label, sizeof label, "rate form: creep strain at %g days", t);
        checks.push_back({label, expected, st.ElemCreepStrain(1), dt / 2 * (rate0 - rateNow)});
    }
}

Case SecondaryCase() {
    Case out = Timed(
        "Secondary compression of a Cc element at constant stress after yield",
        "Closed form: 1e-12 (the same expression, rounding only). Rate form, explicit steps "
        "of dt = 0.01 day on a rate V0 exp((f - e) / alpha) that only falls: the global error "
        "of the explicit steps stays below dt / 2 times the fall of the rate since yield.",
        [](Case& c) { SecondaryRows(c.checks, 1); });
    out.inputs =
        "Built in code: one element of 1 m of the Cc model (hand-made state): e0 1.5, Cc 0.6, "
        "Cs 0.06, initial stress 50, initial yield stress 60 kN/m², alpha 0.005, V0 1e-5 per "
        "day; loaded from 50 to 80 kN/m² (closed form: in steps to 5 days, then held; rate "
        "form: at once, then held with steps of 0.01 day)";
    for (const double factor : {1.02, 0.98}) {
        std::vector<Check> rows;
        SecondaryRows(rows, factor);
        out.mutations.push_back({"alpha", factor > 1 ? "+2 %" : "-2 %",
                                 static_cast<int>(rows.size()), FailingRows(rows)});
    }
    return out;
}

// ---- the record -------------------------------------------------------------------------

std::string Machine() {
    std::string cpu = "unknown processor";
    std::ifstream info("/proc/cpuinfo");
    // If the file cannot be opened, the loop does not run and the default text stays.
    for (std::string line; std::getline(info, line);) {
        if (line.rfind("model name", 0) == 0) {
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    }
    std::string system = "unknown system";
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (line.rfind("PRETTY_NAME=", 0) == 0) {
            // Relies on a quoted value: PRETTY_NAME=" is 13 characters and the closing quote is
            // one more. For PRETTY_NAME="X 1", 17 characters long, this takes 3 characters from
            // position 13, "X 1".
            system = line.substr(13, line.size() - 14);
            break;
        }
    }
    return cpu + ", " + std::to_string(std::thread::hardware_concurrency()) +
           " hardware threads; " + system + "; compiled with " +
#if defined(__clang__)
           "clang "
#else
           "GCC "
#endif
           + __VERSION__ + (kOptimized ? ", optimized" : ", not optimized");
}

plot::Series Line(std::string label, plot::Colour colour, std::vector<plot::Point> points,
                  bool markers) {
    plot::Series s;
    s.label = std::move(label);
    s.colour = colour;
    s.points = std::move(points);
    if (markers) s.marker = plot::MarkerShape::Circle;
    s.width = markers ? 1 : 2;
    return s;
}

std::string TerzaghiChart(const TerzaghiRun& both, const TerzaghiRun& top) {
    plot::Chart chart;
    chart.title = "Terzaghi: degree of consolidation against the series solution";
    chart.x = plot::AxisSpec{"Time factor Tv", true};
    plot::Panel panel;
    panel.y = plot::AxisSpec{"Degree of consolidation U", false, true, true};
    std::vector<plot::Point> series;
    for (double tv = 1e-3; tv <= 1.0001; tv *= 1.05) series.push_back({tv, TerzaghiDegree(tv)});
    panel.series.push_back(Line("series solution", plot::Rgb(0x333333), series, false));
    const auto sample = [](const TerzaghiRun& run) {
        std::vector<plot::Point> points;
        for (double tv = 1e-3; tv <= 1.0001; tv *= 1.25) {
            points.push_back({tv, DegreeAt(run, kMesh, tv)});
        }
        return points;
    };
    panel.series.push_back(
        Line("calculated, drained top and bottom", plot::Rgb(0x1f4e9c), sample(both), true));
    panel.series.push_back(
        Line("calculated, drained top only", plot::Rgb(0xc0392b), sample(top), true));
    panel.series.back().dash = {4, 3};
    chart.panels.push_back(std::move(panel));
    return plot::RenderChart(chart);
}

std::string DrainChart(const DrainCellRun& run) {
    plot::Chart chart;
    chart.title = "Drain cell (n = 20) against Barron's ideal drain";
    chart.x = plot::AxisSpec{"Time factor Th", false, false, true};
    plot::Panel panel;
    panel.y = plot::AxisSpec{"Degree of consolidation U", false, true, true};
    std::vector<plot::Point> barron;
    std::vector<plot::Point> cell;
    for (std::size_t k = 0; k < run.th.size(); ++k) {
        barron.push_back({run.th[k], 1 - std::exp(-8 * run.th[k] / BarronF(run.ratio))});
        if (k % 8 == 0) cell.push_back({run.th[k], run.degrees[k]});
    }
    panel.series.push_back(Line("Barron, ideal drain", plot::Rgb(0x333333), barron, false));
    panel.series.push_back(Line("calculated cell", plot::Rgb(0x1f4e9c), cell, true));
    chart.panels.push_back(std::move(panel));
    return plot::RenderChart(chart);
}

/// The record's tallies: rows, rows that pass, perturbations, perturbations caught.
struct Tally {
    int checks = 0;
    int passes = 0;
    int mutations = 0;
    int caught = 0;
    [[nodiscard]] bool AllGood() const { return passes == checks && caught == mutations; }
};

Tally Count(const std::vector<Case>& cases) {
    Tally t;
    for (const Case& c : cases) {
        for (const Check& k : c.checks) {
            ++t.checks;
            t.passes += k.Pass() ? 1 : 0;
        }
        for (const Mutation& m : c.mutations) {
            ++t.mutations;
            t.caught += m.Caught() ? 1 : 0;
        }
    }
    return t;
}

/// A numbered list of notes under a heading.
void Notes(std::ostringstream& md, const std::vector<Note>& notes) {
    for (std::size_t i = 0; i < notes.size(); ++i) {
        md << "### " << i + 1 << ". " << notes[i].title << "\n\n"
           << notes[i].why << "\n\n"
           << notes[i].measured << "\n\n";
    }
}

std::string Record(const std::vector<Case>& cases, const std::vector<Note>& notes,
                   const std::vector<Note>& findings, double seconds) {
    const Tally tally = Count(cases);
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", seconds);
    std::ostringstream md;
    md << "# Verification record\n\n"
       << "Textbook cases calculated by the engine and held against their closed forms, "
          "series, quadratures or fine-mesh solutions computed apart from the engine, or "
          "published tables. Regenerate this file and its charts with `scripts/verify.sh` "
          "(it builds and runs `tests/verification`); the CTest label `verification` runs the "
          "same program and fails when a row fails or a perturbation of a case's input fails "
          "none of its rows. The cases read from project files take them from "
          "`tests/verification/cases/` through the project reader.\n\n"
       << "Machine: " << Machine() << ". The whole run, every case with its perturbations "
       << "and notes, took " << took << " s.\n\n"
       << "Result: " << tally.checks << " checks, " << tally.passes << " pass; " << tally.mutations
       << " perturbations of the input, " << tally.caught << " of them failing at least one row; "
       << notes.size() << " compatibility notes; " << findings.size()
       << (findings.size() == 1 ? " open finding." : " open findings.")
       << (tally.AllGood() ? "" : " **Not every check holds.**") << "\n\n"
       << "## Tolerances\n\n";
    for (const Case& c : cases) md << "- " << c.name << ": " << c.tolerances << "\n";
    md << "\nA row passes when |calculated - expected| <= tolerance. The time is that of the "
          "whole case (all its calculations, without the perturbed ones), on the machine "
          "above.\n\n"
       << "## Inputs\n\n";
    for (const Case& c : cases) {
        if (!c.inputs.empty()) md << "- " << c.name << ": " << c.inputs << "\n";
    }
    md << "\n## Checks\n\n";
    WriteChecks(md, cases);
    md << "\n## Perturbations\n\n"
       << "Each case calculated again with one input changed after the project was read, the "
          "expected values left as they were: a tolerance that lets the change through would "
          "let the same error in the engine through.\n\n"
       << "| case | parameter | perturbation | rows | rows that fail | caught |\n"
       << "|---|---|---|---|---|---|\n";
    for (const Case& c : cases) {
        for (const Mutation& m : c.mutations) {
            md << "| " << c.name << " | " << m.parameter << " | " << m.perturbation << " | "
               << m.rows << " | " << m.failing << " | " << (m.Caught() ? "yes" : "**no**")
               << " |\n";
        }
    }
    md << "\n## Compatibility notes\n\n"
       << "Behaviours of the host's own calculation that bermwise keeps on purpose, so that "
          "the fill height it finds agrees with the calculation the host runs, each measured "
          "against the physical answer.\n\n";
    Notes(md, notes);
    md << "## Open findings\n\n"
       << "What the cases found that is neither a check the engine passes nor a behaviour "
          "known to be kept from the host: measured here, to be settled.\n\n";
    if (findings.empty()) md << "None.\n\n";
    Notes(md, findings);
    md << "## Charts\n\n"
       << "![Terzaghi against the series solution](verification-terzaghi.svg)\n\n"
       << "![The drain cell against Barron's ideal drain](verification-drain.svg)\n";
    return md.str();
}

}  // namespace
}  // namespace bermwise::verification

int main(int argc, char** argv) {
    using namespace bermwise;
    std::string out = ".";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::cerr << "usage: verification [--out FOLDER]\n";
            return 2;
        }
    }
    try {
        using namespace verification;
        const auto start = std::chrono::steady_clock::now();
        test::RealPlatform os;  // the case projects are read from disk
        engine::testing::TerzaghiRun both;
        engine::testing::TerzaghiRun top;
        engine::testing::DrainCellRun drain;
        std::vector<Case> cases;
        cases.push_back(TerzaghiCase(true, both));
        cases.push_back(TerzaghiCase(false, top));
        cases.push_back(RefinementCase());
        cases.push_back(FinalSettlementCase());
        cases.push_back(DrainCase(drain));
        cases.push_back(CornerCase());
        cases.push_back(EmbankmentStripCase());
        cases.push_back(SecondaryCase());
        std::vector<Note> notes;
        std::vector<Note> findings;
        for (Case& c : FileCases(notes)) cases.push_back(std::move(c));
        for (Case& c : SeekCases()) cases.push_back(std::move(c));
        notes.push_back(FirstStepNote());

        for (const Case& c : cases) {
            for (const Check& k : c.checks) {
                if (!k.Pass()) {
                    std::cerr << "FAIL " << c.name << ": " << k.quantity << " expected "
                              << k.expected << " calculated " << k.calculated << " tolerance "
                              << k.tolerance << "\n";
                }
            }
            for (const Mutation& m : c.mutations) {
                if (!m.Caught()) {
                    std::cerr << "NOT CAUGHT " << c.name << ": " << m.parameter << " "
                              << m.perturbation << "\n";
                }
            }
        }
        const bool allPass = Count(cases).AllGood();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string folder = out + "/";
        if (!platform::Text().ReplaceUtf8(folder + "verification.md",
                                          Record(cases, notes, findings, seconds)) ||
            !plot::WriteChartFile(folder + "verification-terzaghi.svg", TerzaghiChart(both, top)) ||
            !plot::WriteChartFile(folder + "verification-drain.svg", DrainChart(drain))) {
            std::cerr << "verification: cannot write into " << out << "\n";
            return 1;
        }
        std::cout << "verification: " << (allPass ? "every row passes" : "rows fail") << "; "
                  << folder << "verification.md\n";
        return allPass ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "verification: " << e.what() << "\n";
    }
    return 1;
}
