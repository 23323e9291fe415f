// engine/core/creep.cpp - time-dependent (visco-plastic) compression of the Cc and Cc'
// models: the closed form, which gives the total strain reached after a time at or beyond the
// yield stress, and the rate form, which integrates the visco-plastic strain rate step by step.
#include <cmath>

#include "engine/core/compression.h"
#include "engine/core/elementary.h"
#include "engine/core/floors.h"

namespace bermwise::engine {

namespace {

/// What both forms read of element i for the step's increment dSigma.
struct CreepInputs {
    StrainLines lines;
    double p1;     ///< effective stress before the step
    double p2;     ///< effective stress after the step's increment
    double pc;     ///< present yield stress
    double e0;     ///< initial void ratio
    double cc;     ///< compression index
    double cs;     ///< swelling index
    double h0;     ///< initial thickness [m]
    double alpha;  ///< secondary-compression coefficient
    double v0;     ///< initial visco-plastic strain rate [1/day]
};

CreepInputs ReadInputs(const EngineState& st, int i, double dSigma,
                       const project::ProjectData& project, StrainLines lines) {
    const project::ModelRecord& layer = project.Layers.Models(st.ElemPropLayer(i));
    CreepInputs in{};
    in.lines = lines;
    in.p1 = st.ElemStress(i);
    in.p2 = in.p1 + dSigma;
    in.pc = st.ElemYield(i);
    in.e0 = st.ElemE0(i);
    in.cc = st.ElemCc(i);
    in.cs = st.ElemCs(i);
    in.h0 = st.ElemThick(i);
    in.alpha = layer.Alpha;
    in.v0 = layer.V0;
    return in;
}

/// The yield bookkeeping of the step: marks the element yielded in the first step whose final
/// stress reaches the yield stress, and returns the time spent since that step [days]. Until
/// it yields, the yield time follows the present time.
double TimeSinceYield(EngineState& st, int i, const CreepInputs& in) {
    const bool reached = in.p2 >= in.pc;
    if (reached && st.ElemYielded(i) == 0) {
        st.ElemYielded(i) = kTrue;
        st.ElemYieldTime(i) = st.StepTimeNow;
    } else if (st.ElemYielded(i) == 0) {
        st.ElemYieldTime(i) = st.StepTimeNow;
    }
    return st.StepTimeNow - st.ElemYieldTime(i);
}

/// The increment of an element that has not yielded: along the swelling line, in both forms.
double SwellingLineIncrement(const EngineState& st, int i, const CreepInputs& in) {
    if (in.lines == StrainLines::SemiLog) {
        const double kappa = kLog10E * in.cs / (1.0 + in.e0);
        const double pf = in.p2 > kSmallestStress ? in.p2 : kSmallestStress;
        return kappa * Log(pf / in.p1) * in.h0;
    }
    const double q = in.p2 >= kSmallestStress ? in.p2 : kSmallestStress;
    double strain = 0.0;
    BilogStrain(st, in.p1, q, in.cs, i, strain);
    return strain * in.h0;
}

}  // namespace

void BilogExcessStrain(const EngineState& st, int i, double p, double& X, double& Y) {
    const double s0 = st.ElemInitStress(i);
    const double pc0 = st.ElemInitYield(i);
    const double e0 = st.ElemE0(i);
    const double cc = st.ElemCc(i);
    const double cs = st.ElemCs(i);
    // Swelling-line strain from the initial stress to the initial yield stress, and the void
    // ratio that line reaches there.
    const double a0 = 1.0 - Pow(pc0 / s0, -cs);
    const double ey = e0 - (1.0 + e0) * a0;
    const double m = Log(1.0 + ey);
    // Strain along the compression line from the initial yield stress to p.
    const double v = m - cc * Log(p / pc0);
    const double onLine = (Exp(m) - Exp(v)) / (1.0 + e0);
    Y = 1.0 - Pow(p / s0, -cs);
    X = onLine + a0 - Y;
}

void ClosedFormCompression(EngineState& st, int i, double dSigma, ElemTable<double>& ElemDSettle,
                           const project::ProjectData& project, StrainLines lines) {
    const CreepInputs in = ReadInputs(st, i, dSigma, project, lines);
    const double t = TimeSinceYield(st, i, in);
    if (st.ElemYielded(i) == 0) {
        ElemDSettle(i) = SwellingLineIncrement(st, i, in);
        return;
    }
    // Below the yield stress after yielding, the plastic part stays where the yield stress put it.
    const double pm = in.pc <= in.p2 ? in.p2 : in.pc;
    const double accumulated = st.ElemSettle(i) / in.h0;
    double elastic = 0.0;
    double excess = 0.0;  // plastic strain that drives the creep rate
    if (in.lines == StrainLines::SemiLog) {
        const double kappa = kLog10E * in.cs / (1.0 + in.e0);
        const double kappaP = kLog10E * (in.cc - in.cs) / (1.0 + in.e0);
        elastic = kappa * Log(in.p2 / st.ElemInitStress(i));
        excess = kappaP * Log(pm / st.ElemInitYield(i));
    } else {
        double unusedX = 0.0;
        double unusedY = 0.0;
        BilogExcessStrain(st, i, in.p2, unusedX, elastic);
        BilogExcessStrain(st, i, pm, excess, unusedY);
    }
    // Total visco-plastic strain after a time t at the stress: alpha ln(1 + t V0 / alpha
    // e^(f/alpha)).
    const double viscoPlastic = in.alpha * Log(1.0 + t * in.v0 / in.alpha * Exp(excess / in.alpha));
    ElemDSettle(i) = (viscoPlastic + elastic - accumulated) * in.h0;
}

void RateFormCompression(EngineState& st, int i, double dSigma, ElemTable<double>& ElemDSettle,
                         const project::ProjectData& project, StrainLines lines) {
    const CreepInputs in = ReadInputs(st, i, dSigma, project, lines);
    TimeSinceYield(st, i, in);
    if (st.ElemYielded(i) == 0) {
        ElemDSettle(i) = SwellingLineIncrement(st, i, in);
        return;
    }
    double elastic = 0.0;
    double excess = 0.0;
    if (in.lines == StrainLines::SemiLog) {
        const double kappa = kLog10E * in.cs / (1.0 + in.e0);
        const double kappaP = kLog10E * (in.cc - in.cs) / (1.0 + in.e0);
        elastic = kappa * Log(in.p2 / in.p1);
        excess = kappaP * Log(in.p2 / st.ElemInitYield(i));
    } else {
        const double q = in.p2 >= kSmallestStress ? in.p2 : kSmallestStress;
        BilogStrain(st, in.p1, q, in.cs, i, elastic);
        double unusedY = 0.0;
        BilogExcessStrain(st, i, in.p2, excess, unusedY);
    }
    // The rate falls exponentially as the accumulated visco-plastic strain overtakes the
    // plastic strain the stress calls for.
    const double rate = in.v0 * Exp((excess - st.ElemCreepStrain(i)) / in.alpha);
    const double viscoPlastic = st.StepDtNow * rate;
    ElemDSettle(i) = (elastic + viscoPlastic) * in.h0;
    st.ElemCreepStrain(i) += viscoPlastic;
}

}  // namespace bermwise::engine
