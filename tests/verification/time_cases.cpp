// tests/verification/time_cases.cpp - consolidation in time read from project files: loads
// raised over a construction period or placed in stages, layered profiles, vertical drains.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/verification/file_cases.h"
#include "tests/verification/references.h"

namespace bermwise::verification {

namespace {

std::string Format(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

Check ErrorRow(const std::string& what, const EngineRun& run) {
    return {what + "engine error code", 0, static_cast<double>(run.error), 0};
}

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
constexpr double kClayPath = 5;
constexpr double kClayLoad = 20;
constexpr double kRampTc = 0.5;    // construction period as a time factor (12.5 days)
constexpr double kSecondTv = 0.3;  // the second fill of the two-stage load (7.5 days)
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
    c.files = {"ramp.kvp", "two_stage.kvp"};
    c.rows = [](std::vector<project::ProjectData>& projects) {
        std::vector<Check> rows;
        const double final = kClayMv * kClayH * kClayLoad;
        const double daysPerTv = kClayPath * kClayPath / kClayCv;
        const EngineRun ramp = Calculate(projects[0]);
        rows.push_back(ErrorRow("ramp: ", ramp));
        for (const double tv : {0.05, 0.1, 0.25, 0.5, 0.75, 1.0, 1.5}) {
            rows.push_back({Format("ramp: U at Tv %g", tv), RampDegree(tv, kRampTc),
                            ramp.SettlementAt(tv * daysPerTv) / final, kStagedTolerance});
        }
        const EngineRun staged = Calculate(projects[1]);
        rows.push_back(ErrorRow("two stages: ", staged));
        for (const double tv : {0.05, 0.2, 0.3, 0.35, 0.5, 0.8, 1.3}) {
            const double expected = (StepDegree(tv) + StepDegree(tv - kSecondTv)) / 2;
            rows.push_back({Format("two stages: U at Tv %g", tv), expected,
                            staged.SettlementAt(tv * daysPerTv) / final, kStagedTolerance});
        }
        return rows;
    };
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
constexpr double kSandFinal = (4 * 1e-3 + 1 * kSandMv + 5 * 2e-3) * kClayLoad;
const std::vector<double> kLayeredTimes = {0.5, 1, 2, 4, 8, 16, 40};
constexpr double kLayeredTolerance = 0.001;

/// The fine-mesh settlements of the two clays at kLayeredTimes: 200 nodes per metre and steps
/// of 0.005 day, or twice as fine.
const std::vector<double>& TwoClaysReference(bool finer) {
    static const std::vector<double> coarse =
        ColumnSettlements(kTwoClays, true, kClayLoad, 9.8, 200, 0.005, kLayeredTimes);
    static const std::vector<double> fine =
        ColumnSettlements(kTwoClays, true, kClayLoad, 9.8, 400, 0.0025, kLayeredTimes);
    return finer ? fine : coarse;
}

/// The sand between clays: each clay drains into the sand and through its outer face.
double SandBetweenDegree(double t) {
    const double upper = 4 * 1e-3 * kClayLoad * StepDegree(0.5 * t / 4);
    const double lower = 5 * 2e-3 * kClayLoad * StepDegree(1.0 * t / 6.25);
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
        double moved = 0;
        for (std::size_t k = 0; k < kLayeredTimes.size(); ++k)
            moved = std::max(moved, std::fabs(TwoClaysReference(true)[k] - reference[k]));
        rows.push_back({"two clays: fine-mesh reference, largest change of U when halved", 0,
                        moved / kTwoClaysFinal, 1e-4});
        const EngineRun run = Calculate(projects[0]);
        rows.push_back(ErrorRow("two clays: ", run));
        for (std::size_t k = 0; k < kLayeredTimes.size(); ++k) {
            rows.push_back(
                {Format("two clays: U at %g days", kLayeredTimes[k]), reference[k] / kTwoClaysFinal,
                 run.SettlementAt(kLayeredTimes[k]) / kTwoClaysFinal, kLayeredTolerance});
        }
        for (const int method : {1, 0}) {
            project::ProjectData p = projects[1];
            p.Property.SolverMethod = method;
            const EngineRun sand = Calculate(p);
            const std::string prefix = Format("sand between clays, SolverMethod %d: ", method);
            rows.push_back(ErrorRow(prefix, sand));
            for (const double t : kLayeredTimes) {
                if (t > 20) continue;
                rows.push_back({prefix + Format("U at %g days", t), SandBetweenDegree(t),
                                sand.SettlementAt(t) / kSandFinal, kLayeredTolerance});
            }
        }
        return rows;
    };
    Append(c.perturbations,
           LayerFieldByTwoPercent("cv of the upper clay", 1, &project::ModelRecord::Cv));
    Append(c.perturbations,
           LayerFieldByTwoPercent("mv of the upper clay", 1, &project::ModelRecord::Mv));
    Append(c.perturbations, FillLoadByTwoPercent());
    return c;
}

/// SolverMethod 0 at the boundary of two clays, against the fine-mesh solution.
Note OwnPermeabilityNote() {
    project::ProjectData p = ReadCase("two_clays.kvp");
    p.Property.SolverMethod = 0;
    const EngineRun own = Calculate(p);
    p.Property.SolverMethod = 1;
    const EngineRun harmonic = Calculate(p);
    std::string table =
        "| time [days] | U, fine mesh | U, SolverMethod 1 | U, SolverMethod 0 | SolverMethod 0 "
        "- fine mesh |\n|---|---|---|---|---|\n";
    const std::vector<double>& ref = TwoClaysReference(false);
    for (std::size_t k = 0; k < kLayeredTimes.size(); ++k) {
        const double t = kLayeredTimes[k];
        const double u = own.SettlementAt(t) / kTwoClaysFinal;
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

// ---- vertical drains --------------------------------------------------------------------

// 10 m of clay with drains, mv 0.001, cv = ch = 0.1 m²/day, 10 elements, q = 20; the cell
// diameter de 1.13 m in both patterns (square: pitch 1 m x 1.13; triangular: pitch 1.0762 m x
// 1.05), the drain diameter de / n. Th = ch t / de², one unit of Th 12.77 days.
constexpr double kDrainCh = 0.1;
const double kSpacingRatios[] = {5, 10, 20, 40};
const double kDrainTh[] = {0.02, 0.05, 0.1, 0.2, 0.4};
constexpr double kCellTolerance = 0.002;

struct Pattern {
    const char* name;
    const char* file;
    double pitch;
    double factor;  // cell diameter over pitch
};
const Pattern kPatterns[] = {{"square", "drains_square.kvp", 1.0, 1.13},
                             {"triangular", "drains_triangular.kvp", 1.0762, 1.05}};

/// The time [days] at which the run's settlement first reaches fraction u of final,
/// interpolated between the steps around it; NaN when it never does.
double TimeReaching(const EngineRun& run, double final, double u) {
    const auto& h = run.history;
    for (std::size_t k = 1; k < h.Steps(); ++k) {
        if (h.Settlement[k] / final >= u) {
            const double a = h.Settlement[k - 1] / final;
            const double b = h.Settlement[k] / final;
            return h.Time[k - 1] + (u - a) / (b - a) * (h.Time[k] - h.Time[k - 1]);
        }
    }
    return std::nan("");
}

/// The square-pattern drain project with the drain diameter de / n.
project::ProjectData SquareDrains(double n) {
    project::ProjectData p = ReadCase(kPatterns[0].file);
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
            const double daysPerTh = de * de / kDrainCh;
            for (const double n : kSpacingRatios) {
                project::ProjectData project = projects[p];
                project.Layers.Models(1).DrainRadius = static_cast<float>(de / n);
                const EngineRun run = Calculate(project);
                const std::string prefix = Format("%s, n = %g: ", pattern.name, n);
                rows.push_back(ErrorRow(prefix, run));
                const double ratio = HostSpacingRatio(n);
                const double final = kClayMv * kClayH * kClayLoad;
                for (const double th : kDrainTh) {
                    // tau = ch t / w² = 30 Th T(n) / n
                    rows.push_back({prefix + Format("U at Th %g", th),
                                    DrainCellDegree(30 * th * ratio / n),
                                    run.SettlementAt(th * daysPerTh) / final, kCellTolerance});
                }
                // The time to U 90 % against Barron's.
                const double t90 = TimeReaching(run, final, 0.9);
                const double barron90 = BarronDrainFunction(n) * std::log(10.0) / 8 * daysPerTh;
                rows.push_back({prefix + "t90 / Barron's t90", 1, t90 / barron90, 0.12});
            }
        }
        return rows;
    };
    Append(c.perturbations,
           LayerFieldByTwoPercent("ch (the layer's cv)", 1, &project::ModelRecord::Cv));
    Append(c.perturbations,
           LayerFieldByTwoPercent("drain spacing ptc", 1, &project::ModelRecord::DrainPitch));
    return c;
}

/// The spacing ratio beyond n = 50, held at its value there.
Note SpacingRatioNote() {
    std::string table =
        "| n | T(n) used | 100 n / F(n) | t90 [days] | Barron's t90 [days] | t90 / Barron's "
        "|\n|---|---|---|---|---|---|\n";
    const Pattern& pattern = kPatterns[0];
    const double de = pattern.pitch * pattern.factor;
    for (const double n : {40.0, 50.0, 60.0, 80.0, 100.0}) {
        project::ProjectData p = SquareDrains(n);
        p.Process.Stages(2).Days = 48;  // steps of 0.004 day to 48 days
        p.Process.Stages(2).TimeDivisions = 12000;
        const EngineRun run = Calculate(p);
        const double t90 = TimeReaching(run, kClayMv * kClayH * kClayLoad, 0.9);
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
    project::ProjectData drained = SquareDrains(20);
    const EngineRun both = Calculate(drained);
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
        const double tv = kDrainCh * t / (kClayPath * kClayPath);
        const double u = both.SettlementAt(t) / final;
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

std::vector<Case> FileCases(std::vector<Note>& notes) {
    std::vector<Case> cases;
    notes.push_back(SpacingRatioNote());
    notes.push_back(VerticalFlowNote());
    notes.push_back(OwnPermeabilityNote());
    cases.push_back(RunFileCase(StagedCase()));
    cases.push_back(RunFileCase(LayeredCase()));
    cases.push_back(RunFileCase(DrainCase()));
    return cases;
}

}  // namespace bermwise::verification
