// tests/plot/step_curves_fixture.h - every step of a small calculation as the charts take it,
// for the tests of the charts that draw every step.
#pragma once

#include "plot/step_curves.h"

namespace bermwise::plot::fixtures {

/// Three steps (days 1, 10, 100) of two layers, "Ac1" and one the curves leave unnamed: the
/// surface settles 0.05, 0.2 and 0.4 m of its final 0.5 m, layer 1 by 0.04, 0.15 and 0.3 m.
inline StepCurves ThreeSteps() {
    StepCurves curves;
    curves.time = {1, 10, 100};
    curves.settlement = {0.05, 0.2, 0.4};
    curves.surface = {3, 2.9, 2.7};
    curves.fill = {1, 1, 1};
    curves.layerCount = 2;
    curves.layerCompression = {0.04, 0.01, 0.15, 0.05, 0.3, 0.1};
    curves.layerNames = {"Ac1", ""};
    curves.finalSettlement = 0.5;
    return curves;
}

}  // namespace bermwise::plot::fixtures
