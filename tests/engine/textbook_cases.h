// tests/engine/textbook_cases.h - whole calculations of textbook cases built in code, and the
// solutions from outside the engine they are held against: Terzaghi's series for a clay layer
// loaded at once, and the final settlement of a layer left until no excess pressure remains.
// Shared by the engine's physics tests and the verification record.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/control/calculation.h"
#include "tests/engine/project_builder.h"
#include "tests/support/fakes.h"

namespace bermwise::engine::testing {

/// Terzaghi's average degree of consolidation at time factor Tv (series solution, 2000 terms:
/// the remainder is far below double precision for Tv >= 1e-4).
inline double TerzaghiDegree(double tv) {
    double remaining = 0;
    for (int m = 0; m < 2000; ++m) {
        const double big = std::numbers::pi * (2 * m + 1) / 2;
        remaining += 2 / (big * big) * std::exp(-big * big * tv);
    }
    return 1 - remaining;
}

/// The Terzaghi layer: 10 m of constant-mv clay (mv 0.001 m²/kN, cv 1 m²/day) under water,
/// loaded at once by a fill of 1 m at 10 kN/m³ (10 kN/m²).
inline constexpr double kTerzaghiThickness = 10.0;
inline constexpr double kTerzaghiMv = 0.001;
inline constexpr double kTerzaghiCv = 1.0;
inline constexpr double kTerzaghiLoad = 10.0;

struct TerzaghiMesh {
    int elements;
    int stepsPerUnitTv;  ///< time steps per 1.0 of Tv
};

/// A calculation of the Terzaghi layer up to time factor tvEnd, drained at the top and, when
/// asked, at the bottom; cvFactor and loadFactor scale the layer's cv and the fill's unit
/// weight as the project gives them to the engine (the time steps and the degree's
/// denominator stay those of the stated layer), for checks that a wrong input shows. degrees(k) is
/// the degree of consolidation (surface settlement over mv H q) after step k, at Tv = k /
/// stepsPerUnitTv (degrees[0] is 0 at Tv 0).
struct TerzaghiRun {
    std::int16_t engineError = 0;
    std::vector<double> degrees;
    double drainagePath = 0;  ///< [m]: H or H / 2
};

inline TerzaghiRun RunTerzaghi(const TerzaghiMesh& mesh, bool drainedBottom, double tvEnd,
                               double cvFactor = 1, double loadFactor = 1) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 10;
    p.Layers.BottomDrainage = drainedBottom ? 1 : 0;
    AddLayer(p, Model1Layer(10, mesh.elements, static_cast<float>(kTerzaghiMv),
                            static_cast<float>(kTerzaghiCv * cvFactor)));
    TerzaghiRun run;
    run.drainagePath = drainedBottom ? kTerzaghiThickness / 2 : kTerzaghiThickness;
    const double dt = run.drainagePath * run.drainagePath / kTerzaghiCv / mesh.stepsPerUnitTv;
    const int steps = static_cast<int>(std::lround(tvEnd * mesh.stepsPerUnitTv));
    // The load is placed in the first step, so it acts from time 0 on.
    AddStage(p, static_cast<float>(dt), 1, 2,
             {FillLoad(1, static_cast<float>(kTerzaghiLoad * loadFactor))});
    AddStage(p, static_cast<float>(dt * (steps - 1)), steps - 1, 2);
    RunCalculation("/w/terzaghi.csv", p);
    run.engineError = TheEngineState().EngineError;
    const double final = kTerzaghiMv * kTerzaghiThickness * kTerzaghiLoad;
    run.degrees.push_back(0);
    for (int k = 1; k <= p.Results.StepCount; ++k) {
        run.degrees.push_back(-p.Results.Steps(k).Displacement / final);
    }
    return run;
}

/// The degree of consolidation of a run at time factor tv (the step nearest to it).
inline double DegreeAt(const TerzaghiRun& run, const TerzaghiMesh& mesh, double tv) {
    const auto step = static_cast<std::size_t>(std::lround(tv * mesh.stepsPerUnitTv));
    return step < run.degrees.size() ? run.degrees[step] : std::nan("");
}

/// The time factor at which the run's degree of consolidation first reaches u, interpolated
/// linearly between the steps around it; NaN when it never does.
inline double TimeFactorReaching(const TerzaghiRun& run, const TerzaghiMesh& mesh, double u) {
    for (std::size_t k = 1; k < run.degrees.size(); ++k) {
        if (run.degrees[k] >= u) {
            const double before = run.degrees[k - 1];
            const double fraction = (u - before) / (run.degrees[k] - before);
            return (static_cast<double>(k) - 1 + fraction) / mesh.stepsPerUnitTv;
        }
    }
    return std::nan("");
}

/// The final settlement layer: 4 m in four elements, water at the top, a fill of 20 kN/m² left
/// for long enough that no excess pressure remains.
struct FinalRun {
    std::int16_t engineError = 0;
    double settlement = 0;  ///< [m] of the surface
};

inline FinalRun FinalSettlement(project::ModelRecord clay) {
    test::FakePlatform os;
    project::ProjectData p = NewProject();
    p.Layers.WaterLevel = 4;
    AddLayer(p, std::move(clay));
    // Steps that grow tenfold per stage keep every step's stress change small.
    AddStage(p, 0.0001f, 1, 0, {FillLoad(1, 20)});
    for (float days = 0.001f; days < 200; days *= 10) AddStage(p, days, 100, 0);
    AddStage(p, 1000, 10, 1);
    RunCalculation("/w/final.csv", p);
    FinalRun run;
    run.engineError = TheEngineState().EngineError;
    if (p.Results.StepCount > 0) {
        run.settlement = -static_cast<double>(p.Results.Steps(p.Results.StepCount).Displacement);
    }
    return run;
}

/// The fill of the final settlement layer [kN/m²].
inline constexpr double kFinalLoad = 20;

/// The effective stress at the mid-point of element k (1..4) of the final settlement layer:
/// buoyant unit weight times depth [kN/m²].
inline double MidStress(int k) { return (18 - static_cast<double>(9.8f)) * (k - 0.5); }

}  // namespace bermwise::engine::testing
