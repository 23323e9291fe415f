// tests/verification/time_cases.cpp - consolidation in time read from project files: loads
// raised over a construction period or placed in stages, layered profiles, vertical drains.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/compression.h"
#include "tests/verification/file_cases.h"
#include "tests/verification/references.h"

namespace bermwise::verification {

namespace {

// The text is cut at 255 characters, since vsnprintf never writes past the buffer, so long tables
// are put together from several calls. The arguments are variadic: each must have the type its
// conversion asks for, %g a double, %d an int, %ld the long of SwellingSteps.
std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Expects exactly 0. The callers pass a prefix that already ends in a colon and a space, or an
// empty one, and put this row before the run's results, so a failed calculation shows ahead of the
// differences it causes.
Check ErrorRow(const std::string& what, const EngineRun& run) {
    return {what + "engine error code", 0, static_cast<double>(run.error), 0};
}

/// One row per time factor: U of the run (settlement / final at tv days-per-unit days) against
/// expected(tv).
void DegreeRows(std::vector<Check>& rows, const std::string& prefix, const EngineRun& run,
                std::initializer_list<double> tvs, const std::function<double(double)>& expected,
                double daysPerTv, double final, double tolerance) {
    rows.push_back(ErrorRow(prefix, run));
    for (const double tv : tvs) {
        // The run is read at a time in days and the reference at a time factor. With 25 days per
        // unit and a final settlement of 0.2 m, Tv 0.5 reads the settlement at 12.5 days and
        // divides it by 0.2; the caller must give daysPerTv for the same drainage path that
        // expected uses.
        rows.push_back({prefix + Format("U at Tv %g", tv), expected(tv),
                        run.SettlementAt(tv * daysPerTv) / final, tolerance});
    }
}

// The second list is taken by value, so a temporary from one of the perturbation helpers is moved
// in and its elements are moved on without copying.
void Append(std::vector<Perturbation>& to, std::vector<Perturbation> more) {
    for (Perturbation& p : more) to.push_back(std::move(p));
}

// ---- loads over time --------------------------------------------------------------------

// Both projects: 10 m of constant-mv clay drained top and bottom (drainage path 5 m), mv 0.001
// m²/kN, cv 1 m²/day, 40 elements; the fill's 20 kN/m² (1 m at 20 kN/m³) settles it by
// mv H q = 0.2 m. One unit of Tv is 25 days, stepped in 4000 steps of 0.00625 day.
constexpr double kClayMv = 1e-3;
constexpr double kClayH = 10;
constexpr double kClayCv = 1;
// Half of the thickness, because the layer drains at both faces; a change of drainage in the files
// would need the whole 10 m here.
constexpr double kClayPath = 5;
constexpr double kClayLoad = 20;
// Has to agree with the period in ramp.kvp, which the engine reads for itself: 12.5 days over 25
// days per unit Tv.
constexpr double kRampTc = 0.5;    // construction period as a time factor (12.5 days)
constexpr double kSecondTv = 0.3;  // the second fill of the two-stage load (7.5 days)
// Shared by the ramp and the two stages. The space error of the 40 elements takes up to half of
// it.
constexpr double kStagedTolerance = 0.002;

FileCase StagedCase() {
    FileCase c;
    c.name = "Loads over time: a fill raised over 12.5 days (Olson), two fills 7.5 days apart";
    c.tolerances =
        "U within 0.002. The ramp reaches the engine as 2000 equal increments, each placed at "
        "the start of its step: the staircase leads the ramp by half a step (dt/2 = 1.25e-4 "
        "of Tv, at most 2.5e-4 of U while U rises at 1/Tc = 2 per unit Tv), and the implicit "
        "steps lag by about as much; the 40 elements add the Terzaghi case's space error, "
        "below 1e-3 once Tv passes 0.05. cv off by 2 % moves U by up to 0.006 here, the load "
        "or mv by 2 % of U.";
    c.inputs =
        "`ramp.kvp` and `two_stage.kvp`: 10 m of clay (model 1), mv 0.001 m²/kN, cv 1 m²/day, "
        "unit weight 18 kN/m³, 40 elements of 0.25 m, drained top and bottom (drainage path "
        "5 m, Tv = t / 25 days), water level at the top, SolverMethod 1. Ramp: a fill of 1 m "
        "at 20 kN/m³ (q = 20 kN/m²) raised over 12.5 days (Tc = 0.5) in 2000 steps, then 25 "
        "days in 4000 steps. Two stages: 0.5 m (10 kN/m²) in the first step of 0.00625 day, "
        "0.5 m more in the step that starts at 7.5 days (Tv 0.3), steps of 0.00625 day "
        "throughout, to 32.5 days. U = settlement / (mv H q) = settlement / 0.2 m. Ramp: "
        "Olson's series; two stages: Terzaghi's series for each fill, added.";
    // projects[0] in the rows is the ramp, projects[1] the two stages.
    c.files = {"ramp.kvp", "two_stage.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        // The final settlement, 0.001 x 10 x 20 = 0.2 m, comes from the constants and not from the
        // projects. A perturbed mv or load therefore shows as a change of U instead of cancelling
        // out of the ratio.
        const double final = kClayMv * kClayH * kClayLoad;
        const double daysPerTv = kClayPath * kClayPath / kClayCv;
        DegreeRows(
            rows, "ramp: ", Calculate(projects[0]), {0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.5},
            [](double tv) { return RampDegree(tv, kRampTc); }, daysPerTv, final, kStagedTolerance);
        // With constant mv and cv the equation is linear, so the answers to the two equal fills
        // add, each with half the weight. At Tv 0.5 the first fill stands at U(0.5) = 0.764 and
        // the second at U(0.2) = 0.504, together 0.634. At Tv 0.05 and 0.2 the second argument is
        // negative, before the second fill, and the series has to give 0 there.
        DegreeRows(
            rows, "two stages: ", Calculate(projects[1]), {0.05, 0.2, 0.3, 0.35, 0.5, 0.8, 1.3},
            [](double tv) { return (StepDegree(tv) + StepDegree(tv - kSecondTv)) / 2; }, daysPerTv,
            final, kStagedTolerance);
        return rows;
    };
    // The member pointer names the field and the 1 the layer. Both projects hold their clay as
    // layer 1, so one entry serves the ramp and the stages alike.
    Append(c.perturbations, LayerFieldByTwoPercent("cv", 1, &project::ModelRecord::Cv));
    Append(c.perturbations, LayerFieldByTwoPercent("mv", 1, &project::ModelRecord::Mv));
    Append(c.perturbations, FillLoadByTwoPercent());
    return c;
}

// ---- layered profiles -------------------------------------------------------------------

// Two clays: 4 m of mv 0.001, cv 0.5 over 6 m of mv 0.002, cv 2, both in elements of 0.1 m,
// drained top and bottom, q = 20 kN/m². Final settlement (0.004 + 0.012) * 20 = 0.32 m.
const std::vector<ColumnLayer> kTwoClays = {{4, 1e-3, 0.5}, {6, 2e-3, 2.0}};
constexpr double kTwoClaysFinal = (4 * 1e-3 + 6 * 2e-3) * kClayLoad;
// Sand between clays: 4 m (mv 0.001, cv 0.5), 1 m of sand (mv 0.0001), 5 m (mv 0.002, cv 1).
constexpr double kSandMv = 1e-4;
// The sand adds only 0.0001 x 20 = 0.002 m of the 0.282 m, but it is not left out: 0.7 % of U is
// seven times the tolerance of 0.001.
constexpr double kSandFinal = (4 * 1e-3 + 1 * kSandMv + 5 * 2e-3) * kClayLoad;
// Must increase, as ColumnSettlements requires. The last time is the end of the two clays' run;
// the run with the sand ends at 20 days, so its rows skip 40.
const std::vector<double> kLayeredTimes = {0.5, 1, 2, 4, 8, 16, 40};
constexpr double kLayeredTolerance = 0.001;

/// The fine-mesh settlements of the two clays at kLayeredTimes: 200 nodes per metre and steps
/// of 0.005 day, or twice as fine.
const std::vector<double>& TwoClaysReference(bool finer) {
    // Static, so the solution is computed on the first call and kept for later ones. Both meshes
    // are computed on that first call, whichever is asked for, because control passes both
    // definitions before the choice.
    static const std::vector<double> coarse =
        ColumnSettlements(kTwoClays, true, kClayLoad, 9.8, 200, 0.005, kLayeredTimes);
    // Node spacing and time step are halved together, so the difference from the coarse solution
    // shows both errors at once. The work is about four times as much, twice the nodes over twice
    // the steps.
    static const std::vector<double> fine =
        ColumnSettlements(kTwoClays, true, kClayLoad, 9.8, 400, 0.0025, kLayeredTimes);
    // A reference to a static, valid until the program ends; callers can hold it without copying.
    return finer ? fine : coarse;
}

/// The sand between clays: each clay drains into the sand and through its outer face.
double SandBetweenDegree(double t) {
    // Tv = cv t / d² with d half the clay's thickness, since each clay drains at both faces: 2 m
    // for the upper clay, so 0.5 t / 4. This treats the sand as a perfect drain; a sand that
    // resisted the flow would make the clays lag behind this answer.
    const double upper = 4 * 1e-3 * kClayLoad * StepDegree(0.5 * t / 4);
    // Here d is 2.5 m and d² is 6.25 m². At 8 days the upper clay stands at Tv 1.0 and the lower
    // at Tv 1.28.
    const double lower = 5 * 2e-3 * kClayLoad * StepDegree(1.0 * t / 6.25);
    // The sand's settlement carries no degree of consolidation: it is complete from the first
    // moment, so the result starts at 0.002 / 0.282 = 0.007 instead of 0.
    return (upper + lower + kSandMv * kClayLoad) / kSandFinal;
}

FileCase LayeredCase() {
    FileCase c;
    c.name = "Layered profiles: two clays, and sand between two clays";
    c.tolerances =
        "U within 0.001 (of the final settlement). Two clays: the reference is a fine-mesh "
        "solution of the layered equation written apart from the engine (200 nodes per "
        "metre, a node on the boundary of the clays, Crank-Nicolson steps of 0.005 day); "
        "halving its node spacing and steps moves it by less than 1e-4 (its own row). The "
        "engine's elements of 0.05 m and implicit steps of 0.005 day leave a lag of about dt / 2 "
        "times the rate of U (below 8e-4 from 0.5 day on, where U rises by 0.3 per day) and a "
        "space error below 1e-4; the equal element "
        "thickness on both sides of the boundary makes the harmonic mean of SolverMethod 1 "
        "the exact flow between the clays. SolverMethod 0 takes each element's own "
        "permeability towards its neighbour, which is exact only within one clay: it is held "
        "to the sand between clays, and its departure at the boundary of two clays is "
        "measured under the compatibility notes. Sand between clays: each clay drains into "
        "the sand and through its outer face, so Terzaghi's series for each clay on its half "
        "thickness, and the sand compresses at once by its mv.";
    c.inputs =
        "`two_clays.kvp`: 4 m of clay mv 0.001 m²/kN, cv 0.5 m²/day in 80 elements over 6 m "
        "of clay mv 0.002, cv 2 in 120 elements (both model 1, unit weight 18), drained top "
        "and bottom, water level at the top, SolverMethod 1, a fill of 1 m at 20 kN/m³ (q = "
        "20) placed in the first step of 0.005 day, then 7999 steps of 0.005 day (to 40 "
        "days); final settlement 0.32 m. `sand_between_clays.kvp`: 4 m of clay (mv 0.001, cv "
        "0.5, 80 elements), 1 m of sand (model 0, mv 0.0001, unit weight 19), 5 m of clay (mv "
        "0.002, cv 1, 100 elements), drained top and bottom, the same fill, 4000 steps of "
        "0.005 day; "
        "final settlement (0.004 + 0.0001 + 0.010) x 20 = 0.282 m; calculated with "
        "SolverMethod 1 as read and with SolverMethod 0. U = settlement / final settlement.";
    c.files = {"two_clays.kvp", "sand_between_clays.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        const std::vector<double>& reference = TwoClaysReference(false);
        // The largest change over the times, in metres until it is divided by the final settlement
        // in the row. It tests the reference alone, so no change of the engine or its input can
        // move it.
        double moved = 0;
        for (std::size_t k = 0; k < kLayeredTimes.size(); ++k)
            moved = std::max(moved, std::fabs(TwoClaysReference(true)[k] - reference[k]));
        // If this row fails, the rows of the two clays below are measured against a reference that
        // has not settled, and its mesh needs refining before the engine is suspected. The limit
        // of 1e-4 is a tenth of the engine's own tolerance.
        rows.push_back({"two clays: fine-mesh reference, largest change of U when halved", 0,
                        moved / kTwoClaysFinal, 1e-4});
        // Calculated with the solver method the file gives, unlike the sand project below, where
        // the method is set in turn.
        const EngineRun run = Calculate(projects[0]);
        rows.push_back(ErrorRow("two clays: ", run));
        for (std::size_t k = 0; k < kLayeredTimes.size(); ++k) {
            rows.push_back(
                {Format("two clays: U at %g days", kLayeredTimes[k]), reference[k] / kTwoClaysFinal,
                 run.SettlementAt(kLayeredTimes[k]) / kTwoClaysFinal, kLayeredTolerance});
        }
        // The sand project is held to the same tolerance under both methods, since each clay is
        // one soil and its faces against the sand act as drained faces. The two clays are not run
        // with method 0 here: OwnPermeabilityNote measures that departure without a limit on it.
        for (const int method : {1, 0}) {
            // A copy, so setting the method leaves the caller's project as it was for the next
            // turn of the loop.
            project::ProjectData p = projects[1];
            p.Property.SolverMethod = method;
            const EngineRun sand = Calculate(p);
            const std::string prefix = Format("sand between clays, SolverMethod %d: ", method);
            rows.push_back(ErrorRow(prefix, sand));
            for (const double t : kLayeredTimes) {
                // The run with the sand stops at 4000 steps of 0.005 day, that is 20 days, which
                // leaves the time of 40 days without an answer to compare.
                if (t > 20) continue;
                rows.push_back({prefix + Format("U at %g days", t), SandBetweenDegree(t),
                                sand.SettlementAt(t) / kSandFinal, kLayeredTolerance});
            }
        }
        return rows;
    };
    // Layer 1 is the upper clay in both files, with the same mv and cv, so the name holds for
    // both. The lower clay is layer 2 in one and layer 3 in the other, which one layer number
    // could not address.
    Append(c.perturbations,
           LayerFieldByTwoPercent("cv of the upper clay", 1, &project::ModelRecord::Cv));
    Append(c.perturbations,
           LayerFieldByTwoPercent("mv of the upper clay", 1, &project::ModelRecord::Mv));
    Append(c.perturbations, FillLoadByTwoPercent());
    return c;
}

/// SolverMethod 0 at the boundary of two clays, against the fine-mesh solution.
Note OwnPermeabilityNote() {
    // Read afresh from the case's file, so the note does not depend on whether LayeredCase has
    // run. The same project then goes through both methods with nothing but SolverMethod changed,
    // and the difference between the two columns is due to the method alone.
    project::ProjectData p = ReadCase("two_clays.kvp");
    p.Property.SolverMethod = 0;
    const EngineRun own = Calculate(p);
    p.Property.SolverMethod = 1;
    const EngineRun harmonic = Calculate(p);
    std::string table =
        "| time [days] | U, fine mesh | U, SolverMethod 1 | U, SolverMethod 0 | SolverMethod 0 "
        "- fine mesh |\n|---|---|---|---|---|\n";
    // The coarse reference is enough here: its own error is held below 1e-4 in U by the first row
    // of LayeredCase.
    const std::vector<double>& ref = TwoClaysReference(false);
    for (std::size_t k = 0; k < kLayeredTimes.size(); ++k) {
        const double t = kLayeredTimes[k];
        const double u = own.SettlementAt(t) / kTwoClaysFinal;
        // The sign is printed in the last column: a negative value means that method 0 lags behind
        // the fine mesh. k goes with mv cv, so the lower clay's is 0.002 x 2 over 0.001 x 0.5, 8
        // times the upper's, and the boundary is a strong test of the coupling.
        table += Format("| %g | %.4f | %.4f | %.4f | %+.4f |\n", t, ref[k] / kTwoClaysFinal,
                        harmonic.SettlementAt(t) / kTwoClaysFinal, u, u - ref[k] / kTwoClaysFinal);
    }
    return {"SolverMethod 0: each element's own permeability towards its neighbour",
            "The first assembly variant couples element i to its neighbour with k(i) / H(i)², "
            "its own permeability, whatever the neighbour's. Within one soil the flow is right; "
            "at the boundary of two soils the two elements see different flows across the same "
            "face, neither of them the physical one (here the consolidation near the boundary "
            "runs slower). Kept: a project that selects "
            "it (mthsc=0) is calculated as the host calculates it. SolverMethod 1 (the default) "
            "is exact for equal element thicknesses across the boundary.",
            "`two_clays.kvp` (k of the lower clay 8 times the upper's), both methods against "
            "the fine-mesh solution of the layered equation:\n\n" +
                table};
}

// ---- the Cc model in time ---------------------------------------------------------------

// 5 m of Cc clay (e0 1.5, Cc 0.6, Cs 0.06, cvc 0.05 m²/day) under 5 m of sand whose buoyant
// weight gives the clay a uniform initial effective stress of 50 kN/m² (the clay's own unit
// weight is the water's), drained into the sand and at the bottom (drainage path 2.5 m: 125
// days per unit Tv with cvc), loaded by 50 kN/m² to 100.
constexpr CcClay kNcClay{5, 1.5, 0.6, 0.06, 50, 50, 0.05, 0.05};
// The fields are given by position, thickness, e0, cc, cs, s0, pc, cvc, cvs, and cvc comes before
// cvs. The yield stress of 75 lies between the initial 50 and the final 100 kN/m², so the clay
// passes it under the load; in kNcClay it equals the initial stress and the clay is on its
// compression line from the start.
constexpr CcClay kOcClay{5, 1.5, 0.6, 0.06, 50, 75, 0.05, 0.25};
// Must match the fill in the files, 2.5 m at 20 kN/m³; the engine reads its load there and only
// the references use this constant.
constexpr double kCcLoad = 50;
// The path is half of the 5 m of clay and cvc the coefficient, so 6.25 / 0.05 = 125 days per unit
// Tv. It also sets the step lengths in SplitOcClay.
constexpr double kCcDaysPerTv = 2.5 * 2.5 / 0.05;
constexpr double kCcTolerance = 0.002;

FileCase CcInTimeCase() {
    FileCase c;
    c.name = "The Cc model in time, normally consolidated (Davis and Raymond)";
    c.tolerances =
        "U within 0.002. With a uniform initial stress, mv falling as 1 / stress and k with it "
        "(FlowType 0 takes k = cvc mv gw), Davis and Raymond's solution: the settlement "
        "follows Terzaghi's U exactly. The engine's 50 elements and 4000 steps per unit Tv "
        "leave the Terzaghi case's error; it takes mv for a step's flow from the stress at "
        "the step's start and integrates the strain exactly, which adds a lag of the order of "
        "the implicit steps' (dt / 2 times the rate of U, below 3e-4). Cc off by 2 % moves U "
        "by 2 % of U, cvc by up to 0.006. The passage from over- to normally consolidated is "
        "under the compatibility notes: the engine's answer there depends on the step length "
        "and the mesh, by the host's own rules.";
    c.inputs =
        "`cc_time_nc.kvp`: 5 m of sand (model 0, unit weight 19.8, mv 0, one element) over 5 m "
        "of clay (model 3, unit weight 9.8 = gw, so the initial effective stress is 5 x (19.8 "
        "- 9.8) = 50 kN/m² throughout the clay; e0 1.5, Cc 0.6, Cs 0.06, cvc = cvs = 0.05 "
        "m²/day, yield stress 1.0 x the initial stress (PcMode 2), Ech 0, FlowType 0; 50 "
        "elements of 0.1 m), water level at the top, drained top (the sand) and bottom: "
        "drainage path 2.5 m, Tv = cvc t / 6.25 m² (125 days per unit). A fill of 2.5 m at 20 "
        "kN/m³ (q = 50 kN/m²) in the first step of 0.03125 day, then 5999 steps of 0.03125 "
        "day (to Tv 1.5). Final settlement 5 x 0.6 / 2.5 x log10(100 / 50) = 0.36124 m; U = "
        "settlement / final settlement.";
    c.files = {"cc_time_nc.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        // The yield stress equals s0, so the part of the strain with Cs has no length and the
        // whole comes from Cc: 0.6 / 2.5 x log10(2) = 0.07225, times 5 m.
        const double final = kNcClay.thickness * kNcClay.Strain(kNcClay.s0 + kCcLoad);
        // StepDegree goes in as it is, because for this clay the nonlinear problem has the same U
        // as the linear one; a clay that starts below its yield stress would need another
        // reference, as in OverToNormallyNote.
        DegreeRows(rows, "", Calculate(projects[0]), {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 1.5},
                   StepDegree, kCcDaysPerTv, final, kCcTolerance);
        return rows;
    };
    // The clay is layer 2, under the sand that brings its initial stress. Cs and cvs are left out:
    // the clay starts at its yield stress and is only loaded, so they hardly enter the answer.
    Append(c.perturbations, LayerFieldByTwoPercent("Cc", 2, &project::ModelRecord::Cc));
    Append(c.perturbations, LayerFieldByTwoPercent("cvc", 2, &project::ModelRecord::Cvc));
    Append(c.perturbations, FillLoadByTwoPercent());
    return c;
}

/// cc_time_oc.kvp with the clay's cvs as given, its 5 m split into `elements` layers of one
/// element each (the same mesh and the same answer as one layer of that many elements, but each
/// element's compression is then recorded in every step), stepped `perTv` times per unit Tv to
/// Tv 1.
project::ProjectData SplitOcClay(double cvs, int elements, int perTv) {
    // The result is a whole project: the file supplies the sand, the fill and the drainage, and
    // only the clay's layers and the steps are rewritten. With `elements` 1 the loop below does
    // not run and a single layer remains, whose Divisions the caller can then raise.
    project::ProjectData p = ReadCase("cc_time_oc.kvp");
    // A copy and not a reference: it serves as the template for the layers below and stays
    // independent of the list it is appended to.
    project::ModelRecord clay = p.Layers.Models(2);
    clay.Cvs = static_cast<float>(cvs);
    clay.Divisions = 1;
    // The changed record replaces the original clay and becomes its topmost element; the loop
    // therefore starts at 1 and appends the elements below it, from the top down.
    p.Layers.Models(2) = clay;
    const double thickness = kOcClay.thickness / elements;
    for (int k = 1; k < elements; ++k) {
        // The clay starts at -5 m, under the sand. With 50 elements of 0.1 m the appended tops run
        // from -5.1 (k = 1) to -9.9 m (k = 49). Each is worked from k instead of added up, so
        // rounding does not build up down the layer.
        clay.TopElevation = static_cast<float>(-5 - thickness * k);
        p.Layers.Models.Append(clay);
    }
    // The count is stored apart from the list, so it has to be set again after the appends.
    p.Layers.ModelCount = p.Layers.Models.Count();
    const double dt = kCcDaysPerTv / perTv;
    // The first stage is one step of dt and the second holds the other perTv - 1 steps, so all
    // steps are equally long. For 2000 steps per unit, dt = 0.0625 day and the second stage is
    // 124.9375 days in 1999 steps, which ends at 125 days, Tv 1.
    p.Process.Stages(1).Days = static_cast<float>(dt);
    p.Process.Stages(2).Days = static_cast<float>(kCcDaysPerTv - dt);
    p.Process.Stages(2).TimeDivisions = perTv - 1;
    return p;
}

/// The steps in which an element of the clay (layers 2 on) swells, summed over the elements.
long SwellingSteps(const EngineRun& run) {
    const engine::StepHistory& h = run.history;
    long count = 0;
    // Starts at 1 because each step is compared with the one before it.
    for (std::size_t s = 1; s < h.Steps(); ++s) {
        // Layer 1 is the sand. The comparison is strict, so an unchanged compression does not
        // count. The history records whole layers, so this counts elements only for a project from
        // SplitOcClay with one element in each layer; in a thicker layer the swelling of one
        // element would be hidden by the others' compression.
        for (int b = 2; b <= h.LayerCount; ++b) count += h.LayerAt(s, b) < h.LayerAt(s - 1, b);
    }
    return count;
}

/// The over-consolidated clay on three meshes at three step lengths, with cvs = cvc (whose
/// exact answer is Terzaghi's: the strain then diffuses with one cv throughout) and with cvs =
/// 5 cvc (the fine mesh).
Note OverToNormallyNote() {
    std::string table =
        "| cvs | elements | steps per unit Tv | U at Tv 0.1: exact | engine | U at Tv 0.5: exact "
        "| engine | U at Tv 1: exact | engine | steps in which an element swells "
        "|\n|---|---|---|---|---|---|---|---|---|---|\n";
    // 12.5, 62.5 and 125 days, increasing as the reference requires; the last is the end of the
    // run that SplitOcClay sets up.
    const std::vector<double> times = {0.1 * kCcDaysPerTv, 0.5 * kCcDaysPerTv, 1.0 * kCcDaysPerTv};
    double split = 0;  // the largest change of the settlement by the split into layers
    // The first value equals cvc, where Terzaghi's U is known to be exact and so tests the fine
    // mesh as well as the engine; the second is five times cvc, as kOcClay has it.
    for (const double cvs : {0.05, 0.25}) {
        CcClay clay = kOcClay;
        clay.cvs = cvs;
        // Computed once for each cvs and set against all nine combinations of mesh and step
        // length. 250 intervals on 5 m are 0.02 m each, finer than the 0.025 m of the engine's
        // finest mesh here.
        const std::vector<double> exact = CcClaySettlements(clay, kCcLoad, 250, times);
        // Does not depend on cvs, which changes only the pace. From 50 to 75 kN/m² the strain is
        // 0.024 x log10(1.5) = 0.00423, from 75 to 100 it is 0.24 x log10(4/3) = 0.02999; times 5
        // m this gives 0.1711 m.
        const double final = clay.thickness * clay.Strain(clay.s0 + kCcLoad);
        for (const int elements : {50, 100, 200}) {
            for (const int perTv : {2000, 4000, 16000}) {
                const EngineRun run = Calculate(SplitOcClay(cvs, elements, perTv));
                // Checks the device the table rests on: one layer of 50 elements must give the
                // same settlements as 50 layers of one. It is done on the coarsest mesh, at all
                // three step lengths and both values of cvs, and the largest difference goes into
                // the note's text.
                if (elements == 50) {
                    project::ProjectData whole = SplitOcClay(cvs, 1, perTv);
                    // SplitOcClay leaves a single layer with one division; this gives it back the
                    // mesh of the split project, so that only the layering differs.
                    whole.Layers.Models(2).Divisions = 50;
                    const EngineRun one = Calculate(whole);
                    // Both runs come from the same stages and so have the same steps, which lets
                    // one index serve both histories.
                    for (std::size_t k = 0; k < one.history.Steps(); ++k) {
                        split = std::max(split, std::fabs(one.history.Settlement[k] -
                                                          run.history.Settlement[k]));
                    }
                }
                table += Format("| %g | %d | %d |", cvs, elements, perTv);
                for (std::size_t k = 0; k < times.size(); ++k) {
                    // The row is built up a pair at a time, the exact U and then the engine's, in
                    // the order of the header's columns; a change of `times` needs the header
                    // changed with it.
                    table += Format(" %.4f | %.4f |", exact[k] / final,
                                    run.SettlementAt(times[k]) / final);
                }
                table += Format(" %ld |\n", SwellingSteps(run));
            }
        }
    }
    return {
        "The passage from over- to normally consolidated: coefficients of the step's start",
        "The flow equations of a step take each element's mv and k from its state at the "
        "step's start, and an element is over-consolidated again as soon as its stress "
        "falls 0.0001 below its yield stress. In the step in which an element passes its "
        "yield stress it still consolidates with the over-consolidated mv, ten times "
        "smaller than the normally consolidated one (Cs against Cc), so its pore pressure "
        "falls as that of a stiff element while its compression follows the compression "
        "line; in the next step, now normally consolidated, it lies below its neighbours' "
        "pressure, takes water back, swells, and is over-consolidated again, with the "
        "small mv and a k of cvs / cvc times a tenth of the normally consolidated one. "
        "Under a load that only rises every element should compress in every step; here "
        "the elements flicker between the two states (the last column), more often the "
        "shorter the steps, and U departs "
        "from the solution of the consolidation equation, slower or faster, without "
        "converging to it as the steps or the elements are refined. With cvs = 5 cvc "
        "(k falls only by half with the state), 2000 steps per unit Tv and 100 or 200 "
        "elements no element swells and U is within 1e-3 of the fine mesh. The reference is right: "
        "with cvs = cvc the strain diffuses with one cv on both sides of the yield stress, "
        "so the exact U is Terzaghi's whatever the yield stress (the fine mesh, 250 "
        "intervals, gives it to 4 decimals); and the case's inputs are those stated. Kept: "
        "these are the rules of the host's calculation (the coefficients of the step's "
        "start, the state's tolerance of 0.0001, the exact increments of the Cc law), and "
        "a fill height found for an over-consolidated clay loaded past its yield stress "
        "is the one the host finds.",
        "`cc_time_oc.kvp` (yield stress 1.5 x the initial 50 kN/m², loaded to 100 kN/m²) "
        "with its cvs as listed, its clay split into one layer per element so that each "
        "element's compression is recorded in every step (the settlement of 50 layers of "
        "one element and of one layer of 50 elements differ by at most " +
            Format("%.1e", split) +
            " m), calculated to Tv 1; exact: the fine mesh of the strain's diffusion (250 "
            "intervals). The last column counts, over the elements, the steps in which an "
            "element's compression fell:\n\n" +
            table};
}

// ---- secondary compression --------------------------------------------------------------

// secondary_closed.kvp and secondary_rate.kvp: 1 m of the normally consolidated Cc clay of
// cc_time_nc.kvp (stress 50 kN/m² under 5 m of sand) with alpha 0.005 and V0 1e-5 per day,
// loaded to 100 kN/m² in a first step of 0.0001 day, then 1000 steps per decade to 10000
// days. Every element reaches its yield stress in the first step (it starts at it).
constexpr double kCreepH = 1;
// The end of the first, loading step, in days. The closed form counts the creep time from here, so
// it has to agree with the length of that step in the files.
constexpr double kCreepYieldTime = 1e-4;

/// alpha, V0 and the strains of the creep clay as the engine holds them (32-bit floats).
struct CreepClay {
    // The values pass through float on purpose: the engine holds 32-bit parameters, and alpha
    // stands in an exponent f / alpha of about 13, which magnifies its rounding. The rows compare
    // at a relative 1e-6, too fine for the difference to be passed over.
    double alpha = static_cast<double>(5e-3f);
    double v0 = static_cast<double>(1e-5f);
    // The factor turns the law in log10 into one in the natural logarithm: 0.4343 x 0.06 / 2.5 =
    // 0.01042 per unit of ln(stress).
    double kappa = engine::kLog10E * static_cast<double>(0.06f) / (1 + static_cast<double>(1.5f));
    // Cc less Cs, the irreversible part alone, because Closed adds the elastic part through kappa.
    // Using the full Cc here would count the elastic strain twice.
    double kappaP = engine::kLog10E * (static_cast<double>(0.6f) - static_cast<double>(0.06f)) /
                    (1 + static_cast<double>(1.5f));
    /// The closed form's settlement at time t at the final stress 100 (from 50).
    [[nodiscard]] double Closed(double t) const {
        // The irreversible strain of the doubling of the stress from 50 to 100 kN/m², 0.0938 x
        // 0.6931 = 0.0650. The 2 in both logarithms is this ratio and must follow any change of
        // the load or the initial stress.
        const double f = kappaP * std::log(2.0);
        // The rate at which the argument of the logarithm grows, per day: 1e-5 / 0.005 x
        // exp(13.0), about 889.
        const double a = v0 / alpha * std::exp(f / alpha);
        // The elastic strain at once plus the creep strain. At 1000 days 0.0072 + 0.005 x ln(1 +
        // 889 x 1000) = 0.0072 + 0.0685, a settlement of about 0.0757 m. The final stress is taken
        // as reached, so the expression is for times long after the excess pressure has gone.
        return kCreepH * (kappa * std::log(2.0) + alpha * std::log(1 + (t - kCreepYieldTime) * a));
    }
};

FileCase SecondaryInTimeCase() {
    FileCase c;
    c.name = "Secondary compression in a whole calculation, both creep forms";
    c.tolerances =
        "Late slope: the settlement from 1000 to 10000 days, one log cycle long after the "
        "primary consolidation ended (Tv 200 at 1000 days), against H alpha ln 10, the "
        "secondary compression index Calpha / (1 + e0) per log cycle. The closed form adds "
        "alpha ln(1 + t V0 / alpha exp(f / alpha)) to the elastic strain: with t V0 / alpha "
        "exp(f / alpha) near 9e5 at 1000 days its cycle is ln 10 short by 1e-6 of itself, so "
        "relative 1e-5, and its settlement at 1000 and 10000 days is held to that expression "
        "at relative 1e-6 (32-bit parameters, exact increments). The rate form steps the "
        "visco-plastic rate explicitly, 1000 steps per decade: the error of explicit steps on "
        "a rate that falls as 1 / t is about alpha dt / (2 t) per cycle and corrects itself "
        "(a strain ahead lowers the next rate), so relative 0.5 %. alpha off by 2 % moves "
        "the cycle by 2 %.";
    c.inputs =
        "`secondary_closed.kvp` (sai=1) and `secondary_rate.kvp` (sai=2): 5 m of sand (model "
        "0, unit weight 19.8, mv 0) over 1 m of Cc clay (model 3, unit weight 9.8 = gw, "
        "initial effective stress 50 kN/m², e0 1.5, Cc 0.6, Cs 0.06, cvc = cvs 0.05 m²/day, "
        "yield stress 1.0 x the initial stress, alpha (alp) 0.005, V0 1e-5 per day, 10 "
        "elements), water level at the top, drained top and bottom; a fill of 2.5 m at 20 "
        "kN/m³ (q = 50) in a first step of 0.0001 day, then 1000 steps per decade to 10000 "
        "days. H alpha ln 10 = 0.011513 m per log cycle.";
    c.files = {"secondary_closed.kvp", "secondary_rate.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        const CreepClay clay;
        // One log cycle multiplies the time by ten, and long after loading alpha ln(1 + t a) then
        // grows by alpha ln 10: 0.005 x 2.3026 = 0.0115 per metre of clay.
        const double cycle = kCreepH * clay.alpha * std::log(10.0);
        const EngineRun closed = Calculate(projects[0]);
        rows.push_back(ErrorRow("closed form: ", closed));
        // These rows test the level of the settlement, the next one its slope; an error that
        // shifted both times equally would pass the slope row and fail here.
        for (const double t : {1000.0, 10000.0}) {
            rows.push_back({Format("closed form: settlement at %g days [m]", t), clay.Closed(t),
                            closed.SettlementAt(t), 1e-6 * clay.Closed(t)});
        }
        // The difference of two late times cancels the elastic strain, so only alpha and the
        // thickness are left in the expected value. The tolerance of 1e-5 of the cycle is about
        // 1.2e-7 m, which is why both times must lie on steps or be interpolated closely.
        rows.push_back({"closed form: settlement per log cycle, 1000 to 10000 days [m]", cycle,
                        closed.SettlementAt(10000) - closed.SettlementAt(1000), 1e-5 * cycle});
        const EngineRun rate = Calculate(projects[1]);
        rows.push_back(ErrorRow("rate form: ", rate));
        // Only the slope is held for the rate form, at 0.5 % or 5.8e-5 m: its explicit steps carry
        // an error of their own, and the exact expression for the level belongs to the closed
        // form.
        rows.push_back({"rate form: settlement per log cycle, 1000 to 10000 days [m]", cycle,
                        rate.SettlementAt(10000) - rate.SettlementAt(1000), 5e-3 * cycle});
        return rows;
    };
    Append(c.perturbations,
           LayerFieldByTwoPercent("alpha (Calpha)", 2, &project::ModelRecord::Alpha));
    return c;
}

// ---- water ------------------------------------------------------------------------------

// head_lowering.kvp: 8 m of clay (mv 0.001, cv 0.5) between two sands whose head falls by 2 m
// at time 0: the clay's faces drop to -2 gw, so it consolidates as under a load of 2 gw =
// 19.6 kN/m² (drainage path 4 m, Tv = t / 32 days) and ends at mv H gw 2 = 0.1568 m.
// submergence.kvp: 10 m of clay (mv 0.001) under a fill of 20 kN/m² with the water table at
// the ground: the fill that settles by S stands S deep in water, so the load is q - gw S and
// S = mv H q / (1 + mv H gw) = 0.182149 m.
constexpr double kHeadDrop = 2;
// 9.8 as a 32-bit value widened to double, the rounding a float in the engine carries, so that the
// references do not differ from it by the rounding of gw.
constexpr double kWaterGw = static_cast<double>(9.8f);
constexpr double kHeadClayMv = 1e-3 * 8;  // mv H
// Half of the 8 m of clay is the drainage path, as the sands above and below both drain it: 16 /
// 0.5 = 32 days per unit Tv.
constexpr double kHeadDaysPerTv = 4.0 * 4.0 / 0.5;
constexpr double kSubmergedMvH = 1e-3 * 10;

FileCase WaterCase() {
    FileCase c;
    c.name = "Water: a lowering of the water table, and the submergence of the settling fill";
    c.tolerances =
        "Lowering: U within 0.002 against Terzaghi's series (the head change is a step of the "
        "faces' pressure, placed at the start of the first step; 40 elements, 2560 steps per "
        "unit Tv: the Terzaghi case's errors), and the final settlement, at Tv 3.1, within "
        "1e-4 of mv H gw dh (U then 1 - 4e-4 of its rest; the change of effective stress at "
        "the end is gw dh throughout the clay). Submergence: five passes, each loading the "
        "fill less by gw times the settlement of the pass before (FloatFactor 9.8): the "
        "passes converge with the factor mv H gw = 0.098 per pass, and at 200 days (Tv 8) "
        "the consolidation is complete. A pass keeps the loads of the pass before when no "
        "step's load would change by erflt = 1e-4 kN/m² or more, so the last pass may stand "
        "one pass short of the fixed point: mv H gw / (1 + mv H gw) times the last change "
        "between passes (2e-4 m here), 2e-5 m; held to 5e-5 m, where stflt or mv off by 2 % "
        "moves it by 3e-4 m or more.";
    c.inputs =
        "`head_lowering.kvp`: 1 m of sand (model 0, mv 0), 8 m of clay (model 1, mv 0.001 "
        "m²/kN, cv 0.5 m²/day, 40 elements), 1 m of sand; water level at the top; one stage "
        "of 100 days in 8000 steps with the head of both sands (drainage layers 1 and 2) "
        "lowered by 2 m ([HEAD] h=-2.000). U = settlement / (mv H gw 2) = settlement / "
        "0.1568 m. `submergence.kvp`: 10 m of clay (model 1, mv 0.001, cv 1, 20 elements), "
        "water level at the ground (0), submergence passes on (enflt=1, itflt=5, erflt=1e-4, "
        "stflt=9.8); a first step of 0.0001 day without load, a fill of 1 m at 20 kN/m³ in "
        "one step of 0.1 day, then 200 steps to 200.1 days. Without submergence it would "
        "settle mv H q = 0.2 m.";
    c.files = {"head_lowering.kvp", "submergence.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        const double headFinal = kHeadClayMv * kWaterGw * kHeadDrop;
        const EngineRun lowered = Calculate(projects[0]);
        // Terzaghi's series applies although no load is placed: the heads fall at both faces at
        // once, and the pressure above its new final value is then uniform and drains as under a
        // load. The last factor, 2.0, is 64 days and lies within the run of 100.
        DegreeRows(rows, "lowering: ", lowered, {0.05, 0.1, 0.2, 0.5, 1.0, 2.0}, StepDegree,
                   kHeadDaysPerTv, headFinal, 0.002);
        // An absolute check in metres beside the ratios above. At 100 days, Tv 3.125, some 4e-4 of
        // the settlement is still to come, 6e-5 m of 0.1568, so the tolerance of 1e-4 m leaves
        // room for it.
        rows.push_back({"lowering: settlement at 100 days [m]", headFinal,
                        lowered.history.Settlement.back(), 1e-4});
        const EngineRun submerged = Calculate(projects[1]);
        rows.push_back(ErrorRow("submergence: ", submerged));
        // The value at which the passes repeat themselves: with S = 0.182149 m the load is 20 -
        // 9.8 x 0.182149 = 18.215 kN/m², which times mv H = 0.01 gives S again.
        rows.push_back({"submergence: final settlement [m]",
                        kSubmergedMvH * kClayLoad / (1 + kSubmergedMvH * kWaterGw),
                        submerged.history.Settlement.back(), 5e-5});
        return rows;
    };
    Append(c.perturbations,
           TwoPercent("mv of the clay", [](std::vector<project::ProjectData>& projects, double f) {
               // Written out because the clay is layer 2 in the first project, under a sand, and
               // layer 1 in the second; a helper that takes one layer number could not reach both.
               float& lowered = projects[0].Layers.Models(2).Mv;
               lowered = static_cast<float>(lowered * f);
               float& submerged = projects[1].Layers.Models(1).Mv;
               submerged = static_cast<float>(submerged * f);
           }));
    Append(c.perturbations, TwoPercent("water head h of both sands (lowering)",
                                       [](std::vector<project::ProjectData>& projects, double f) {
                                           // In this stage loads 1 and 2 are the lowered heads of
                                           // the two sands. Both are changed, since a change at
                                           // one face alone would leave the clay between unequal
                                           // heads and no longer compare with the series.
                                           for (int l = 1; l <= 2; ++l) {
                                               float& h =
                                                   projects[0].Process.Stages(1).Loads(l).Height;
                                               h = static_cast<float>(h * f);
                                           }
                                       }));
    Append(c.perturbations, TwoPercent("stflt (submergence)",
                                       [](std::vector<project::ProjectData>& projects, double f) {
                                           // Acts on the second project only; the lowering has no
                                           // submergence passes for the factor to enter.
                                           float& factor = projects[1].Property.FloatFactor;
                                           factor = static_cast<float>(factor * f);
                                       }));
    return c;
}

// ---- self-weight consolidation ----------------------------------------------------------

// self_weight/: 10 m of constant-mv clay (mv 0.001, cv 1) held back above -10 m and deposited
// whole in the first step (zizyucons.def), of unit weight (2.6 - 1.0) x 9.8 / 2.0 = 7.84
// kN/m³ by its material: its weight becomes an excess pressure growing from 0 at the top to
// w H = 78.4 kN/m² at the base, and the layer settles by mv w H² / 2 = 0.392 m in the end.
constexpr double kDepositH = 10;
constexpr double kDepositCv = 1;
constexpr double kDepositMv = 1e-3;
// Uses gw as the 32-bit value of kWaterGw. The result must agree with the material in
// zizyucons.def, from which the engine works out its own weight.
constexpr double kDepositWeight = (2.6 - 1.0) * kWaterGw / 2.0;
const std::string kSelfWeightFolder = "self_weight";

/// cv and mv of the deposited clay (layer 1) by 2 %; the deposit's weight enters only as mv w.
std::vector<Perturbation> DepositPerturbations() {
    // Shared by the deposit placed at once and by the lifts: in the files of both the deposited
    // clay is layer 1.
    std::vector<Perturbation> out =
        LayerFieldByTwoPercent("cv of the deposited clay", 1, &project::ModelRecord::Cv);
    Append(out, LayerFieldByTwoPercent("mv of the deposited clay", 1, &project::ModelRecord::Mv));
    return out;
}

FileCase SelfWeightCase() {
    FileCase c;
    c.name = "Self-weight consolidation of a layer deposited at once (Gibson, small strain)";
    c.tolerances =
        "U within 0.002. A layer placed at once and consolidating under its own weight with "
        "its thickness fixed is the small-strain limit of Gibson's theory: the consolidation "
        "equation with an initial excess pressure w z growing linearly with the depth z, whose "
        "series gives the reference (with a drained base the linear part of the pressure adds "
        "nothing to the mean, so U is then Terzaghi's for the half thickness; the series here "
        "is that of the whole thickness, apart from Terzaghi's). The engine loads each element "
        "by w times the depth of its mid-point, exact for a linear pressure, and steps the "
        "pressures implicitly on 40 elements with 4000 steps per unit Tv of the drainage path: "
        "the Terzaghi case's errors. With the base closed the pressure is 0 at the only drained "
        "face from the start and the scheme keeps the linear pressure exactly until the "
        "base is felt (measured error below 1e-4); with the base drained the full w H meets "
        "the drain there, a front a few elements deep early on (measured 0.0015 at Tv 0.02, "
        "falling below 1e-3 from Tv 0.05). The surface at the end: the initial level raised by the "
        "deposit's 10 m and lowered by the settlement after the first step, within 1e-6 m "
        "(32-bit elevations). cv off by 2 % moves U by up to 0.004, mv by 2 % of U; the "
        "deposit's unit weight w enters only as mv w (the excess pressure w z dissipates "
        "into a strain mv w z), so mv stands for it in the perturbations. A layer growing "
        "while it consolidates is the next case. Not held: the large strains of Gibson's "
        "later theory, which the constant-mv model (fixed element thickness) does not take.";
    c.inputs =
        "`self_weight/zizyucons.def` (CALCZIZYU 1, INILEVEL -10, one material: e0 2.0, curve "
        "0.5 3.0, weight coefficients 2.6 and 1.0, so w = (2.6 - 1.0) x 9.8 / 2.0 = 7.84 "
        "kN/m³; one deposition load due at 0 days up to the elevation 1.0, that is the whole "
        "clay, in the first step) beside `self_weight/deposit_drained_bottom.kvp`: 10 m of "
        "clay (model 1, mv 0.001 m²/kN, cv 1 m²/day, 40 elements, from 0 to -10 m), drained "
        "top and bottom, water level at the top, 6000 steps of 0.00625 day (Tv = t / 25 "
        "days, to Tv 1.5), and `self_weight/deposit_closed_bottom.kvp`: the same clay on 1 m "
        "of a stiff, nearly impermeable base (model 1, mv 1e-7, cv 1e-6: k below 1e-12 m/day, "
        "its compression under the deposit below 1e-5 m), the bottom closed, 6000 steps of "
        "0.025 day (Tv = t / 100 days, to Tv 1.5). U = settlement / (mv w H² / 2) = "
        "settlement / 0.392 m.";
    // The drained base comes first; the rows pick the project by that position.
    c.files = {kSelfWeightFolder + "/deposit_drained_bottom.kvp",
               kSelfWeightFolder + "/deposit_closed_bottom.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        // The mean excess pressure is half of w H, so the final settlement is 0.001 x 7.84 x 100 /
        // 2 = 0.392 m. It is the same for both drainage conditions, which change the pace only.
        const double final = kDepositMv * kDepositWeight * kDepositH * kDepositH / 2;
        // Handed to Calculate because zizyucons.def lies beside the projects in this folder and
        // the deposit is described there, not in the project file.
        const std::string folder = CasesFolder() + "/" + kSelfWeightFolder;
        for (const bool drainedBottom : {true, false}) {
            const EngineRun run = Calculate(projects[drainedBottom ? 0 : 1], folder);
            // The longest way out for the water: half the layer when both faces drain, the whole
            // of it when the base is closed.
            const double path = drainedBottom ? kDepositH / 2 : kDepositH;
            // Tv on the drainage path; the series takes the whole thickness.
            const double whole = (path / kDepositH) * (path / kDepositH);
            // The rows count Tv on the drainage path, while DepositDegree counts t on the whole
            // thickness, hence the factor of 0.25 or 1. For the drained base Tv 0.2 is 0.2 x 25 =
            // 5 days, and cv t / H² = 5 / 100 = 0.05 = 0.2 x 0.25. Dropping the factor would
            // compare U at a time four times too late.
            DegreeRows(
                rows, drainedBottom ? "drained top and bottom: " : "drained top only: ", run,
                {0.02, 0.05, 0.1, 0.2, 0.5, 1.0, 1.5},
                [=](double tv) { return DepositDegree(tv * whole, drainedBottom); },
                path * path / kDepositCv, final, 0.002);
            // The deposit raises the surface from the initial level by its thickness; the
            // settlement after the first step lowers it again (that of the first step does
            // not, as in every calculation).
            const double settled = run.history.Settlement.back() - run.history.Settlement.front();
            // The initial level of -10 m and the deposit's 10 m cancel, so the surface ends below
            // 0 by the settlement after the first step. The tolerance of 1e-6 m is about the
            // rounding of 32-bit elevations of this size.
            rows.push_back(
                {std::string(drainedBottom ? "drained top and bottom: " : "drained top only: ") +
                     "surface at the end [m]",
                 -10 + kDepositH - settled, run.surface, 1e-6});
        }
        return rows;
    };
    c.perturbations = DepositPerturbations();
    return c;
}

// Layers deposited in lifts on the stiff base: four of 2.5 m ten days apart, and forty of one
// element (0.25 m) a day, a deposit growing at Gibson's constant rate m = 0.25 m/day in the
// element's steps.
std::vector<Lift> EvenLifts(int count, double thickness, double every) {
    std::vector<Lift> lifts;
    // Each time is worked from k instead of summed, so no rounding builds up over the 2000 lifts
    // of the continuous deposit. The first lift is at time 0: four lifts ten days apart arrive on
    // days 0, 10, 20 and 30.
    for (int k = 0; k < count; ++k) lifts.push_back({k * every, thickness});
    return lifts;
}

// Ties a project to its reference. The lifts here feed only the fine mesh; the engine reads its
// own from the zizyucons.def in the folder, so a change of one has to be made in the other as
// well.
struct LiftedDeposit {
    const char* name;
    const char* folder;
    const char* file;
    std::vector<Lift> lifts;
    // In days and increasing, as the reference requires.
    std::vector<double> times;
};

// The position in this list is used elsewhere: LumpedAgainstContinuous takes entry 1, and
// LiftsCase uses the same index for its projects and stored references. Both deposits add up to 10
// m, the H of the final settlement (4 x 2.5 and 40 x 0.25). The times include some just before a
// lift, such as 9.9 before the one on day 10, where U has had longest to recover.
const LiftedDeposit kLiftedDeposits[] = {{"four lifts",
                                          "self_weight_lifts",
                                          "lifts.kvp",
                                          EvenLifts(4, 2.5, 10),
                                          {5, 9.9, 12, 15, 22, 25, 32, 35, 50, 100, 150}},
                                         {"one element a day",
                                          "self_weight_rate",
                                          "rate.kvp",
                                          EvenLifts(40, 0.25, 1),
                                          {2.5, 5, 10, 20, 30, 39.5, 50, 100, 150}}};

/// The fine-mesh settlements of a deposit at its times: 40 nodes per metre and steps of 0.005
/// day, or twice as fine.
std::vector<double> LiftsReference(const LiftedDeposit& d, bool finer) {
    // Both meshes put a node on every lift's top: 0.25 m holds 10 intervals at 40 per metre and 20
    // at 80. The steps are halved with the spacing, so the comparison covers both errors.
    return LiftedSettlements(d.lifts, kDepositMv, kDepositCv, kDepositWeight, finer ? 80 : 40,
                             finer ? 0.0025 : 0.005, d.times);
}

/// The largest difference of U between forty lifts of 0.25 m a day and a deposit growing
/// continuously at the same rate (2000 lifts of 5 mm every 0.02 day, one node each).
double LumpedAgainstContinuous() {
    // The entry of one element a day; its times serve both solutions, so the two lists match index
    // by index.
    const LiftedDeposit& d = kLiftedDeposits[1];
    const std::vector<double> lumped = LiftsReference(d, false);
    // 2000 lifts of 0.005 m every 0.02 day make the same 10 m in the same 40 days. At 200 nodes
    // per metre the spacing is 0.005 m, so one node joins at each lift, and steps of 0.002 day
    // leave ten between lifts.
    const std::vector<double> continuous = LiftedSettlements(
        EvenLifts(2000, 0.005, 0.02), kDepositMv, kDepositCv, kDepositWeight, 200, 0.002, d.times);
    double largest = 0;
    for (std::size_t k = 0; k < lumped.size(); ++k)
        largest = std::max(largest, std::fabs(lumped[k] - continuous[k]));
    // Divided by the final settlement of 0.392 m, so the result is a difference of U and can be
    // read against the tolerance of 0.002.
    return largest / (kDepositMv * kDepositWeight * kDepositH * kDepositH / 2);
}

FileCase LiftsCase() {
    FileCase c;
    c.name = "Self-weight consolidation of a layer deposited in lifts, and at a constant rate";
    // Building this text runs two fine-mesh solutions, since the departure of the lumps from
    // continuous growth is worked out for it below. Every call of LiftsCase pays for them, apart
    // from the references kept in the rows.
    c.tolerances =
        "U within 0.002 (of the final settlement mv w H² / 2). The reference is a fine-mesh "
        "solution of the consolidation equation on a layer that grows by each lift (written "
        "apart from the engine: nodes from the closed base up, 40 per metre, each joining "
        "the layer when the top passes it, backward-Euler steps of 0.005 day); halving its "
        "node spacing and steps moves it by less than 2e-4 (its own rows). A lift gives its "
        "fresh material the excess pressure of its own weight above each point and adds its "
        "whole weight to everything below, so the pressure stays continuous at the old top "
        "and no front forms: the engine's 40 elements and implicit steps of 0.025 day leave "
        "the errors of the layer deposited at once. cv off by 2 % moves U by up to 0.004. "
        "The engine grows a deposit by whole elements arriving at their due times; one "
        "element a day is Gibson's deposit growing at m = 0.25 m/day (m² t / cv = 2.5 at the "
        "end of the deposition) in lumps of 0.25 m. Not held: Gibson's continuous growth "
        "itself, from which forty lumps depart by " +
        Format("%.4f", LumpedAgainstContinuous()) +
        " in U at most (the fine mesh with 2000 lifts of 5 mm), a departure of the "
        "element size, not of the scheme; nor the large strains of Gibson's later theory.";
    c.inputs =
        "The material of the layer deposited at once (w = 7.84 kN/m³), INILEVEL -10, and the "
        "clay of `deposit_closed_bottom.kvp` (10 m, model 1, mv 0.001 m²/kN, cv 1 m²/day, 40 "
        "elements of 0.25 m, on 1 m of stiff, nearly impermeable base, bottom closed), 6000 "
        "steps of 0.025 day to 150 days. `self_weight_lifts/lifts.kvp` with its "
        "`zizyucons.def`: four deposition loads up to the elevations -7.5, -5, -2.5 and 1.0, "
        "due at 0, 10.0125, 20.0125 and 30.0125 days, so that each arrives with the step that "
        "starts on day 0, 10, 20 and 30. `self_weight_rate/rate.kvp` with its "
        "`zizyucons.def`: forty loads, one element each (up to -9.75, -9.5, ..., the last up "
        "to 1.0), due at 0, 1.0125, 2.0125, ..., 39.0125 days. U = settlement / (mv w H² / "
        "2) = settlement / 0.392 m, H = 10 m the whole deposit.";
    // Fills the list in the order of kLiftedDeposits, which the rows rely on when they take
    // project p together with deposit p.
    for (const LiftedDeposit& d : kLiftedDeposits)
        c.files.push_back(std::string(d.folder) + "/" + d.file);
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        const double final = kDepositMv * kDepositWeight * kDepositH * kDepositH / 2;
        for (std::size_t p = 0; p < projects.size(); ++p) {
            const LiftedDeposit& d = kLiftedDeposits[p];
            const std::string prefix = std::string(d.name) + ": ";
            // The references are the same for every perturbation of the engine's input.
            static std::vector<double> references[2];
            // One place for each deposit, indexed by p. A third entry in kLiftedDeposits needs
            // both arrays enlarged.
            static std::vector<double> finer[2];
            // An empty vector marks a deposit not solved yet. Later calls find both meshes in
            // place, so repeated calculations of the rows cost only the engine's runs.
            if (references[p].empty()) {
                references[p] = LiftsReference(d, false);
                finer[p] = LiftsReference(d, true);
            }
            double moved = 0;
            for (std::size_t k = 0; k < d.times.size(); ++k)
                moved = std::max(moved, std::fabs(finer[p][k] - references[p][k]));
            // Tests the reference and not the engine, as the first row of LayeredCase does; 2e-4
            // is a tenth of the tolerance given to the engine below.
            rows.push_back({prefix + "fine-mesh reference, largest change of U when halved", 0,
                            moved / final, 2e-4});
            // Each deposit has a folder of its own because the file that describes the lifts has
            // the same name, zizyucons.def, for both.
            const EngineRun run =
                Calculate(projects[p], CasesFolder() + "/" + std::string(d.folder));
            rows.push_back(ErrorRow(prefix, run));
            for (std::size_t k = 0; k < d.times.size(); ++k) {
                // U is measured against the final settlement of the full 10 m, also while the
                // deposit is still growing. Early values are therefore small by nature: at 5 days
                // only half of the forty-lift deposit's first 2.5 m has even been placed twice
                // over four times, so U says nothing of how far the present layer has
                // consolidated.
                rows.push_back({prefix + Format("U at %g days", d.times[k]),
                                references[p][k] / final, run.SettlementAt(d.times[k]) / final,
                                0.002});
            }
        }
        return rows;
    };
    c.perturbations = DepositPerturbations();
    return c;
}

// ---- vertical drains --------------------------------------------------------------------

// 10 m of clay with drains, mv 0.001, cv = ch = 0.1 m²/day, 10 elements, q = 20; the cell
// diameter de 1.13 m in both patterns (square: pitch 1 m x 1.13; triangular: pitch 1.0762 m x
// 1.05), the drain diameter de / n. Th = ch t / de², one unit of Th 12.77 days.
constexpr double kDrainCh = 0.1;
// All within the table's range, whose last breakpoint is 50; what happens beyond it is measured in
// SpacingRatioNote.
const double kSpacingRatios[] = {5, 10, 20, 40};
// With 12.77 days per unit, the first is 0.26 day, some 64 steps of 0.004 day after the fill, and
// the last 5.1 days.
const double kDrainTh[] = {0.02, 0.05, 0.1, 0.2, 0.4};
constexpr double kCellTolerance = 0.002;

struct Pattern {
    const char* name;
    const char* file;
    double pitch;
    double factor;  // cell diameter over pitch
};
// The pitches are chosen so that both patterns have the same cell, 1.0 x 1.13 and 1.0762 x 1.05 =
// 1.13 m. Their results should therefore agree, and a difference points to the pattern's factor in
// the engine.
const Pattern kPatterns[] = {{"square", "drains_square.kvp", 1.0, 1.13},
                             {"triangular", "drains_triangular.kvp", 1.0762, 1.05}};

/// The time [days] at which the run's settlement first reaches fraction u of final,
/// interpolated between the steps around it; NaN when it never does.
double TimeReaching(const EngineRun& run, double final, double u) {
    const auto& h = run.history;
    for (std::size_t k = 1; k < h.Steps(); ++k) {
        // The first step that qualifies ends the search, so for k above 1 the step before is still
        // below u, b is greater than a and the division has a positive divisor.
        if (h.Settlement[k] / final >= u) {
            const double a = h.Settlement[k - 1] / final;
            const double b = h.Settlement[k] / final;
            // Linear between the two steps: with a = 0.89, b = 0.91 and u = 0.90 the time lies
            // halfway between them.
            return h.Time[k - 1] + (u - a) / (b - a) * (h.Time[k] - h.Time[k - 1]);
        }
    }
    return std::nan("");
}

/// The square-pattern drain project with the drain diameter de / n.
project::ProjectData SquareDrains(double n) {
    project::ProjectData p = ReadCase(kPatterns[0].file);
    // Despite its name the field takes the diameter of the drain: de / n with n = 20 is 0.0565 m,
    // the value the files carry.
    p.Layers.Models(1).DrainRadius =
        static_cast<float>(kPatterns[0].pitch * kPatterns[0].factor / n);
    return p;
}

FileCase DrainCase() {
    FileCase c;
    c.name = "Vertical drains in a whole calculation, spacing ratios 5 to 40, both patterns";
    c.tolerances =
        "Against the cell's equation, U within 0.002: the engine's drain cell is a line of 30 "
        "points (the drain and 29 widths w, w² = R / 30, R = de² n / T(n) from the tabulated "
        "spacing ratio T) on which the pressure diffuses with ch; the reference is the exact "
        "series of that line's diffusion equation sampled at its points and weighted as the "
        "engine weighs them. What remains is the line's space error (below 3e-4 of the decay "
        "rate on 29 widths) and the lag of the implicit steps of 0.004 day (dt / 2 times the "
        "rate of U, below 1e-3 after the first steps). ch off by 2 % moves U by up to 0.006. "
        "Against Barron's ideal drain (U = 1 - exp(-8 Th / F(n))), the time to U 90 % within "
        "12 %: the line's slowest mode decays at (pi / 2)² / 29² per unit tau, 10 % faster "
        "than Barron's 8 / F(n) when T(n) is exactly 100 n / F(n), and the table lies up to 6 % "
        "below 100 n / F(n) for these n (which slows the cell by as much), so the two depart "
        "from Barron's in opposite directions by at most 10 % and 6 %.";
    c.inputs =
        "`drains_square.kvp` (pitch 1 m, square, de = 1.13 m) and `drains_triangular.kvp` "
        "(pitch 1.0762 m, triangular, de = 1.13 m): 10 m of clay (model 1) with drains, mv "
        "0.001 m²/kN, cv 0.1 m²/day (ch = cv), 10 elements, drained top and bottom, a fill of "
        "1 m at 20 kN/m³ in the first step of 0.004 day, then 4000 steps of 0.004 day (to Th "
        "1.25). The files give the drain diameter 0.0565 m (n = 20); for n = 5, 10 and 40 the "
        "diameter read is replaced by de / n. Th = ch t / de² (12.77 days per unit), U = "
        "settlement / (mv H q) = settlement / 0.2 m.";
    c.files = {kPatterns[0].file, kPatterns[1].file};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        for (std::size_t p = 0; p < 2; ++p) {
            const Pattern& pattern = kPatterns[p];
            const double de = pattern.pitch * pattern.factor;
            // Th counts on the full cell diameter, not its radius: 1.13² / 0.1 = 12.77 days per
            // unit. The nominal pitch is used, so a perturbed pitch changes the engine's cell and
            // leaves the reference where it was.
            const double daysPerTh = de * de / kDrainCh;
            for (const double n : kSpacingRatios) {
                // A copy for each ratio, so every n starts from the file's project and the
                // caller's stays unchanged.
                project::ProjectData project = projects[p];
                project.Layers.Models(1).DrainRadius = static_cast<float>(de / n);
                const EngineRun run = Calculate(project);
                const std::string prefix = Format("%s, n = %g: ", pattern.name, n);
                rows.push_back(ErrorRow(prefix, run));
                const double ratio = HostSpacingRatio(n);
                const double final = kClayMv * kClayH * kClayLoad;
                // The reference wants time over the square of a cell width. With w² = R / 30 and R
                // = de² n / T, tau = ch t / w² = 30 ch t T / (de² n) = 30 Th T / n. At n = 50,
                // where T is 1500, Th 0.1 would give tau = 90.
                for (const double th : kDrainTh) {
                    // tau = ch t / w² = 30 Th T(n) / n
                    rows.push_back({prefix + Format("U at Th %g", th),
                                    DrainCellDegree(30 * th * ratio / n),
                                    run.SettlementAt(th * daysPerTh) / final, kCellTolerance});
                }
                // The time to U 90 % against Barron's.
                const double t90 = TimeReaching(run, final, 0.9);
                // Barron's U = 1 - exp(-8 Th / F) set to 0.9 gives Th = F ln 10 / 8. For n = 20, F
                // is about 2.25, so Th is 0.649 and the time about 8.3 days, well inside the 16
                // days of the run.
                const double barron90 = BarronDrainFunction(n) * std::log(10.0) / 8 * daysPerTh;
                // A ratio above 1 means that the engine's cell is slower than Barron's. The 12 %
                // covers the model's own departure from the ideal drain; the engine's accuracy is
                // tested by the rows of U above.
                rows.push_back({prefix + "t90 / Barron's t90", 1, t90 / barron90, 0.12});
            }
        }
        return rows;
    };
    Append(c.perturbations,
           LayerFieldByTwoPercent("ch (the layer's cv)", 1, &project::ModelRecord::Cv));
    // A pitch 2 % larger makes the cell diameter 2 % larger and its square, on which the time
    // depends, about 4 %; the drain diameter stays as read, so n grows as well.
    Append(c.perturbations,
           LayerFieldByTwoPercent("drain spacing ptc", 1, &project::ModelRecord::DrainPitch));
    return c;
}

/// cc_time_nc.kvp left for 20000 days (Tv 160) with the fill given, changed by change.
double FinalCcSettlement(float fill, const std::function<void(project::ModelRecord&)>& change) {
    project::ProjectData p = ReadCase("cc_time_nc.kvp");
    // Layer 2 is the clay. The change is made through a reference, so the caller's function edits
    // the project itself.
    change(p.Layers.Models(2));
    p.Process.Stages(1).Loads(1).Height = fill;
    // 4000 steps of 5 days. Such steps are too coarse for the course of the consolidation, but
    // only the last settlement is used, and by then the pressure has gone.
    p.Process.Stages(2).Days = 20000;
    p.Process.Stages(2).TimeDivisions = 4000;
    const EngineRun run = Calculate(p);
    // A failed run gives NaN, which carries through the callers' arithmetic and stands out in the
    // table instead of passing for a settlement.
    return run.error == 0 ? run.history.Settlement.back() : std::nan("");
}

/// The strain of the Cc clay of cc_time_nc.kvp from stress a to b on its compression line.
double CcSettlement(double a, double b) {
    // Multiplied by the thickness, so the result is a settlement in metres: from 50 to 100 kN/m²
    // it is 5 x 0.24 x log10(2) = 0.3612 m. Only Cc enters, so both stresses must lie on the
    // compression line.
    return kNcClay.thickness * kNcClay.cc / (1 + kNcClay.e0) * std::log10(b / a);
}

Note UnderConsolidatedNote() {
    std::string table =
        "| fill [kN/m²] | final settlement, engine [m] | final stress it "
        "implies [kN/m²] | physical [m] | physical final stress [kN/m²] "
        "|\n|---|---|---|---|---|\n";
    // PcMode 0 makes the clay take Pc as a stress given directly. 40 is below the overburden of 50
    // kN/m², so the element starts 10 kN/m² short of carrying it.
    const auto under = [](project::ModelRecord& clay) {
        clay.PcMode = 0;
        clay.Pc = 40;
    };
    // Heights in metres, turned into 0 and 50 kN/m² below. Without a fill the settlement comes
    // from the initial excess pressure alone, so that effect is seen by itself.
    for (const float fill : {0.0f, 2.5f}) {
        const double q = 20.0 * fill;
        const double engine = FinalCcSettlement(fill, under);
        // The stress on the compression line from 40 that the engine's settlement reaches.
        const double implied =
            40 * std::pow(10.0, engine / (kNcClay.thickness * kNcClay.cc / (1 + kNcClay.e0)));
        // The implied stress inverts the compression line, S = 1.2 log10(s / 40). By the rule in
        // the text the clay ends at 40 + 9.8 x 10 = 138 kN/m² without the fill, against a physical
        // 50, whose settlement is 1.2 x log10(50 / 40) = 0.1163 m.
        table += Format("| %g | %.4f | %.1f | %.4f | %g |\n", q, engine, implied,
                        CcSettlement(40, 50 + q), 50 + q);
    }
    return {"The under-consolidated start pressure multiplied by gw a second time",
            "An element whose overburden stress exceeds its yield stress starts at its yield "
            "stress, and the difference, a pressure in kN/m² already, becomes its initial "
            "excess pore pressure multiplied by the water's unit weight once more. As that "
            "pressure dissipates the element ends gw - 1 times the difference above its "
            "overburden, and settles for it. Kept: the host's calculation does the same.",
            "`cc_time_nc.kvp` with the clay's yield stress given directly as 40 kN/m² (PcMode "
            "0) below its overburden 50, with and without the fill, left for 20000 days; the "
            "physical answer starts the same element at 40 with 10 kN/m² of excess pressure "
            "(compression line from 40 to the final stress):\n\n" +
                table};
}

Note CcHeadNote() {
    std::string table =
        "| hd [m] | final settlement, engine [m] | physical [m] | difference "
        "[m] |\n|---|---|---|---|\n";
    for (const float hd : {0.5f, 1.0f, 2.0f}) {
        // hd is captured by value and set on the clay only. The fill of 2.5 m is kept, so the clay
        // yields from the start and the compression line holds for both answers.
        const double engine =
            FinalCcSettlement(2.5f, [hd](project::ModelRecord& clay) { clay.Hd = hd; });
        // The dissipating head adds to the final stress as a pressure: for hd = 1 m the physical
        // end is 109.8 kN/m² and 0.4100 m, while the engine's 101 kN/m² gives 0.3664 m.
        const double physical = CcSettlement(50, 100 + 9.8 * hd);
        table += Format("| %g | %.4f | %.4f | %+.4f |\n", hd, engine, physical, engine - physical);
    }
    return {"A Cc layer's water head hd taken as a pressure, without gw",
            "For a drainage layer hd is a water head and its elements start at hd x gw. For a "
            "layer of the Cc model (model 3) the engine takes hd itself as the elements' "
            "initial excess pore pressure in kN/m², without the water's unit weight, so the "
            "pressure that dissipates, and the settlement it brings, is gw times too small. "
            "Kept: the host's calculation does the same.",
            "`cc_time_nc.kvp` with hd on the clay, the fill of 50 kN/m², left for 20000 days; "
            "the engine ends at 100 + hd, the physical answer at 100 + 9.8 hd kN/m²:\n\n" +
                table};
}

/// The spacing ratio beyond n = 50, held at its value there.
Note SpacingRatioNote() {
    std::string table =
        "| n | T(n) used | 100 n / F(n) | t90 [days] | Barron's t90 [days] | t90 / Barron's "
        "|\n|---|---|---|---|---|---|\n";
    const Pattern& pattern = kPatterns[0];
    const double de = pattern.pitch * pattern.factor;
    // 40 and 50 lie within the table and show the ratio before T stops changing; the three larger
    // ones show how it grows after that.
    for (const double n : {40.0, 50.0, 60.0, 80.0, 100.0}) {
        project::ProjectData p = SquareDrains(n);
        p.Process.Stages(2).Days = 48;  // steps of 0.004 day to 48 days
        // The run is longer than the file's 16 days because the cell is slower at large n:
        // Barron's own t90 is already about 14 days at n = 100, and the engine's comes later. A
        // run too short would put NaN in the table.
        p.Process.Stages(2).TimeDivisions = 12000;
        const EngineRun run = Calculate(p);
        const double t90 = TimeReaching(run, kClayMv * kClayH * kClayLoad, 0.9);
        // The same expression as in DrainCase, with de² / ch written out for the days per unit Th.
        const double barron = BarronDrainFunction(n) * std::log(10.0) / 8 * de * de / kDrainCh;
        table += Format("| %g | %g | %.0f | %.3f | %.3f | %.3f |\n", n, HostSpacingRatio(n),
                        100 * n / BarronDrainFunction(n), t90, barron, t90 / barron);
    }
    return {"The drain spacing ratio held at its n = 50 value beyond n = 50",
            "The cell's length R = de² n / T(n) takes T from the host's table, whose last "
            "breakpoint is n = 50 (1500); beyond it T stays 1500 while 100 n / F(n) goes on "
            "growing, so R grows with n instead of with F(n) and the cell consolidates ever "
            "more slowly than Barron's ideal drain. Kept: drains at wide spacings over thin "
            "drains are calculated as the host calculates them.",
            "`drains_square.kvp` with the drain diameter de / n (de = 1.13 m), 12000 steps of "
            "0.004 day:\n\n" +
                table};
}

/// The vertical flow of a layer with drains, replaced by the cell's pressure.
Note VerticalFlowNote() {
    // n = 20 is the ratio the file already has, so this is the project as read but for the
    // rounding of the diameter.
    project::ProjectData drained = SquareDrains(20);
    const EngineRun both = Calculate(drained);
    // A copy with both faces closed, which leaves the drains as the only way out. If vertical flow
    // counted, this run would fall behind the other; equal columns show that it does not.
    project::ProjectData closed = drained;
    closed.Layers.TopDrainage = 0;
    closed.Layers.BottomDrainage = 0;
    const EngineRun none = Calculate(closed);
    const Pattern& pattern = kPatterns[0];
    const double de = pattern.pitch * pattern.factor;
    const double final = kClayMv * kClayH * kClayLoad;
    std::string table =
        "| Th | Tv | U, drained top and bottom | U, top and bottom closed | Carrillo: 1 - (1 - "
        "Uv)(1 - U) | difference |\n|---|---|---|---|---|---|\n";
    for (const double th : {0.05, 0.1, 0.2, 0.4, 0.8}) {
        const double t = th * de * de / kDrainCh;
        // ch stands for cv here, since this project has both at 0.1 m²/day. Th 0.1 is 1.277 days
        // and only Tv 0.0051, the vertical path of 5 m being so much longer than the cell.
        const double tv = kDrainCh * t / (kClayPath * kClayPath);
        const double u = both.SettlementAt(t) / final;
        // The engine's own u is taken as the radial degree, so the cell's departure from Barron's
        // drain stays out of the comparison. The difference printed then equals -Uv (1 - u), the
        // vertical share that is missing, and is never positive.
        const double carrillo = 1 - (1 - StepDegree(tv)) * (1 - u);
        table += Format("| %g | %.4f | %.4f | %.4f | %.4f | %+.4f |\n", th, tv, u,
                        none.SettlementAt(t) / final, carrillo, u - carrillo);
    }
    return {"A drained element takes its cell's pressure: the vertical flow is not combined",
            "In every step the pore pressure of an element with drains is replaced by the mean "
            "of its drain cell, and the cell sees only the loads; what the vertical flow did in "
            "the step is overwritten. The layer therefore consolidates by radial flow alone, "
            "where Carrillo's combination 1 - (1 - Uv)(1 - Uh) adds the vertical drainage. "
            "Kept: the host's calculation does the same, so the fill height found for a project "
            "with drains is the height the host would find.",
            "`drains_square.kvp` at n = 20 (10 m of clay, drainage path 5 m, ch = cv = 0.1 "
            "m²/day, de = 1.13 m), with its top and bottom drained as read and with both "
            "closed; Carrillo's combination of the engine's own radial answer with Terzaghi's "
            "Uv:\n\n" +
                table};
}

}  // namespace

// Notes go to the caller's list and cases to the one returned, each in the order of the calls
// here, so moving a line reorders the record. Each function reads its own projects or is handed to
// RunFileCase, and the references kept in statics fill themselves on first use, so no call depends
// on an earlier one for its numbers.
std::vector<Case> FileCases(std::vector<Note>& notes) {
    std::vector<Case> cases;
    notes.push_back(SpacingRatioNote());
    notes.push_back(VerticalFlowNote());
    notes.push_back(OwnPermeabilityNote());
    cases.push_back(RunFileCase(StagedCase()));
    cases.push_back(RunFileCase(LayeredCase()));
    cases.push_back(RunFileCase(DrainCase()));
    cases.push_back(RunFileCase(CcInTimeCase()));
    // The costliest note: eighteen runs for the table and six more for the check of the split,
    // some with 200 layers and 16000 steps.
    notes.push_back(OverToNormallyNote());
    cases.push_back(RunFileCase(SecondaryInTimeCase()));
    cases.push_back(RunFileCase(WaterCase()));
    cases.push_back(RunFileCase(SelfWeightCase()));
    cases.push_back(RunFileCase(LiftsCase()));
    notes.push_back(UnderConsolidatedNote());
    notes.push_back(CcHeadNote());
    return cases;
}

}  // namespace bermwise::verification
