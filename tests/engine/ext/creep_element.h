// tests/engine/ext/creep_element.h - one element of the Cc or Cc' model with secondary
// compression, and one time step of its closed or rate form followed by the stress update; for
// the creep tests and the verification record.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/core/compression.h"
#include "engine/models/cc/cc.h"
#include "engine/models/cc_prime/cc_prime.h"
#include "tests/engine/ext/ext_fixtures.h"

namespace bermwise::engine::testing {

// One element of 1 m: e0 1.5, Cc 0.6, Cs 0.06, initial stress 50, initial yield stress 60.
inline constexpr double kE0 = 1.5;
inline constexpr double kCc = 0.6;
inline constexpr double kCs = 0.06;
inline constexpr double kInitStress = 50.0;
inline constexpr double kInitYield = 60.0;
inline constexpr float kAlpha = 0.005f;
inline constexpr float kV0 = 1e-5f;

inline const double kKappa = kLog10E * kCs / (1.0 + kE0);
inline const double kKappaP = kLog10E * (kCc - kCs) / (1.0 + kE0);

enum class Form { Closed, Rate };

/// Element 1 of the given model, in layer 1 with the secondary-compression parameters.
inline project::ProjectData SetUpElement(EngineState& st, int model, int secondaryMode) {
    SetColumn(st, 1.0, {{1, 1.0, 1, model}});
    st.ElemE0(1) = kE0;
    st.ElemVoid(1) = kE0;
    st.ElemCc(1) = kCc;
    st.ElemCs(1) = kCs;
    st.ElemInitStress(1) = kInitStress;
    st.ElemStress(1) = kInitStress;
    st.ElemInitYield(1) = kInitYield;
    st.ElemYield(1) = kInitYield;
    project::ModelRecord layer = MakeLayer(1.0f, model);
    layer.SecondaryMode = static_cast<std::int16_t>(secondaryMode);
    layer.Alpha = kAlpha;
    layer.V0 = kV0;
    return MakeProject({layer}, 0.0f);
}

/// One step ending at time tn with the increment dSigma, followed by what the stress update
/// does with it (stress, settlement, yield stress). Returns the step's compression.
inline double Step(Form form, double tn, double dt, double dSigma,
                   const project::ProjectData& project) {
    EngineState& st = TheEngineState();
    st.StepTimeNow = tn;
    st.StepDtNow = dt;
    ElemTable<double> dSettle;
    dSettle(1) = -999.0;
    // The lines of the element's model, as that model hands them to the forms.
    const StrainLines lines = project::ModelOf(st.ElemModel(1)) == CcModel::kModel
                                  ? CcModel::kStrainLines
                                  : CcPrimeModel::kStrainLines;
    if (form == Form::Closed)
        ClosedFormCompression(st, 1, dSigma, dSettle, project, lines);
    else
        RateFormCompression(st, 1, dSigma, dSettle, project, lines);
    st.ElemStress(1) += dSigma;
    st.ElemSettle(1) += dSettle(1);
    if (st.ElemStress(1) > st.ElemYield(1)) st.ElemYield(1) = st.ElemStress(1);
    return dSettle(1);
}

}  // namespace bermwise::engine::testing
