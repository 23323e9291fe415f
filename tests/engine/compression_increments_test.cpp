// tests/engine/compression_increments_test.cpp - the compression of one element in one step, by
// model and variant, against the decimal-logarithm forms of each law.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/compression.h"
#include "tests/engine/project_builder.h"

namespace bermwise::engine {
namespace {

using testing::AddLayer;
using testing::NewProject;

// Equal to 1 + e0 for the default e0 of 1, so thickness over 1 + e0 is 1 and an expected
// settlement is just index x log10(ratio).
constexpr double kH0 = 2.0;

double Log10(double x) { return std::log10(x); }

// Only the difference p2 - p1 reaches the calculation, so p2 may be negative. The expected value
// is a change of thickness, not a strain, and is negative for swelling.
struct Step {
    const char* name;
    double p1;  // effective stress before the step
    double pc;  // yield stress
    double p2;  // effective stress after it
    double expected;
};

// Element 1 of layer 1 at stress p1 and yield stress pc; the step's increment is p2 - p1.
void SetElement(int model, const Step& s, double e0 = 1.0, double e = 1.0) {
    // The state is the calling thread's own and outlives a test, so the fields are written anew
    // for each step. A test that needs another value must set it after this call, or it is
    // overwritten. ElemMv is not set here.
    EngineState& st = TheEngineState();
    st.ElemCount = 1;
    st.ElemPropLayer(1) = 1;
    st.ElemConsol(1) = 1;
    st.ElemModel(1) = static_cast<std::int16_t>(model);
    st.ElemThick(1) = kH0;
    st.ElemSettle(1) = 0;
    st.ElemStress(1) = s.p1;
    st.ElemYield(1) = s.pc;
    st.ElemE0(1) = e0;
    st.ElemVoid(1) = e;
    st.ElemCc(1) = 0.6;
    st.ElemCs(1) = 0.06;
    st.ElemCr(1) = 0.02;
    st.ElemLimOcr(1) = 2;
    st.ElemPore(1) = 0;
}

double Increment(const project::ProjectData& p, double dSigma) {
    ElemTable<double> loadPore;
    ElemTable<double> dSettle;
    loadPore(1) = dSigma;  // ElemPore is 0: the increment of effective stress is all of it
    // A marker no case expects: it tells a computed 0 from an entry that was never written.
    dSettle(1) = -777;
    ComputeCompressionIncrements(TheEngineState(), loadPore, dSettle, p);
    return dSettle(1);
}

// CalcType 0 is the plain variant, 1 the recompression limit and 2 the subloading term, which also
// needs a Subm other than 0. The layer's 32-bit indices do not enter the expected values; those
// follow the doubles SetElement puts on the element.
project::ProjectData CcProject(int calcType, double subm = 0) {
    project::ProjectData p = NewProject();
    project::ModelRecord layer = testing::CcLayer(3, 10, 1, 1.0f, 0.6f, 0.06f, 1, 100);
    layer.CalcType = calcType;
    layer.Subm = subm;
    AddLayer(p, layer);
    return p;
}

void ExpectSteps(int model, const project::ProjectData& p, std::initializer_list<Step> steps,
                 double e0 = 1.0, double e = 1.0) {
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        SetElement(model, s, e0, e);
        // Tight enough to tell 0.6 from 0.6f, which differ by about 2e-8.
        EXPECT_NEAR(Increment(p, s.p2 - s.p1), s.expected, 1e-13);
    }
}

// Cc 0.6, Cs 0.06, cr 0.02 over 1 + e0 = 2, on a thickness of 2: the decimal forms reduce to
// index x log10(ratio).
TEST(CcModelIncrement, PlainVariantSplitsAtTheYieldStress) {
    // A step is cut at pc: 40 to 160 with pc 80 gives 0.06 log10(2) + 0.6 log10(2) = 0.199. A
    // stress that would end below zero is held at 0.0001, so 10 to -10 swells by 0.06
    // log10(0.00001) = -0.3.
    ExpectSteps(3, CcProject(0),
                {{"NormallyConsolidated", 50, 50, 100, 0.6 * Log10(2)},
                 {"ExactlyAtTheYieldStressLoadsOnCc", 50, 50, 60, 0.6 * Log10(1.2)},
                 {"OverConsolidated", 20, 80, 40, 0.06 * Log10(2)},
                 {"CrossingTheYieldStress", 40, 80, 160, 0.06 * Log10(2) + 0.6 * Log10(2)},
                 {"Unloading", 80, 80, 40, 0.06 * Log10(0.5)},
                 {"UnloadingBelowZeroSwellsTo0.0001", 10, 80, -10, 0.06 * Log10(0.0001 / 10)},
                 {"NoChange", 30, 80, 30, 0}});
}

TEST(CcModelIncrement, SubloadingVariantAddsAFadingTermBelowTheYieldStress) {
    // mu = (Cc - Cs) / (1 + e0) / Subm per natural log: 0.54 / 2 / 2 / ln 10.
    const double mu = 0.135 / std::log(10.0);
    // The extra term is mu x p1/pc x (stress gained up to pc)/pc x thickness. For 20 to 40 with pc
    // 80 that is 0.0586 x 0.25 x 0.25 x 2 = 0.0073, on top of 0.0181 from Cs. A crossing step
    // counts only the 40 up to pc, and unloading gets no such term. mu has Subm 2 built in, so the
    // two must change together.
    ExpectSteps(3, CcProject(2, 2.0),
                {{"NormallyConsolidated", 50, 50, 100, 0.6 * Log10(2)},
                 {"OverConsolidated", 20, 80, 40, (mu * 0.25 * 20 / 80) * kH0 + 0.06 * Log10(2)},
                 {"CrossingTheYieldStress", 40, 80, 160,
                  0.6 * Log10(2) + 0.06 * Log10(2) + mu * 0.5 * 40 / 80 * kH0},
                 {"Unloading", 80, 80, 40, 0.06 * Log10(0.5)},
                 {"NoChange", 30, 80, 30, 0}});
    // Without Subm the subloading variant does not apply.
    ExpectSteps(3, CcProject(2, 0), {{"PlainWithoutSubm", 20, 80, 40, 0.06 * Log10(2)}});
}

// The row follows from pc/p1 and pc/p2 against L. From 20 to 100 with pc 80, the ratios are 4 and
// 0.8 and ps = 20 (1 + 4 - 2) = 60, so cr acts up to 60, Cs up to 80 and Cc beyond. From 10 to 30
// both ratios, 8 and 2.67, exceed L and cr covers the whole step.
TEST(CcModelIncrement, RecompressionLimitVariantFollowsItsRowsInOrder) {
    // L = 2; the split stress ps = p1 (1 + pc / p1 - L).
    ExpectSteps(
        3, CcProject(1),
        {{"NormallyConsolidated", 50, 50, 100, 0.6 * Log10(2)},
         {"Row1WithinTheLimit", 50, 80, 70, 0.06 * Log10(70.0 / 50)},
         {"Row2WithinTheLimitCrossingPc", 50, 80, 100,
          0.06 * Log10(80.0 / 50) + 0.6 * Log10(100.0 / 80)},
         {"Row3IntoTheLimit", 20, 80, 50, 0.02 * Log10(60.0 / 20) + 0.06 * Log10(50.0 / 60)},
         {"Row4IntoTheLimitCrossingPc", 20, 80, 100,
          0.02 * Log10(60.0 / 20) + 0.06 * Log10(80.0 / 60) + 0.6 * Log10(100.0 / 80)},
         {"Row5BeyondTheLimit", 10, 80, 30, 0.02 * Log10(3)},
         {"UnloadingFollowsCr", 80, 80, 40, 0.02 * Log10(0.5)},
         {"NoChange", 30, 80, 30, 0}});
}

// With L = 0.5 the split stress would be 40 (1 + 2 - 0.5) = 100, beyond pc. The expected value
// therefore changes from cr to Cc at pc 80, with no Cs part.
TEST(CcModelIncrement, ALimitBelowOneCrossingPcFollowsCrThenCc) {
    EngineState& st = TheEngineState();
    const project::ProjectData p = CcProject(1);
    const Step s{"BeyondTheLimitOnBothSides", 40, 80, 120,
                 0.02 * Log10(80.0 / 40) + 0.6 * Log10(120.0 / 80)};
    SetElement(3, s);
    st.ElemLimOcr(1) = 0.5;  // OCR1 2 and OCR2 0.67 both above it, and p2 beyond pc
    EXPECT_NEAR(Increment(p, s.p2 - s.p1), s.expected, 1e-13);
}

// The factor 0.9 is 1.8 / 2. In a crossing step the part beyond pc uses it too, not the void ratio
// reached at pc, so the two parts simply add. Swelling comes out negative because b/a is below 1.
TEST(CcPrimeModelIncrement, EveryPartStartsFromThePresentVoidRatio) {
    project::ProjectData p = NewProject();
    AddLayer(p, testing::CcLayer(4, 10, 1, 2.0f, 0.3f, 0.03f, 1, 100));
    // 1 + e = 1.8, 1 + e0 = 2: a part from a to b with index C strains 0.9 (1 - (b/a)^-C).
    auto part = [](double a, double b, double c) { return 0.9 * (1 - std::pow(b / a, -c)); };
    EngineState& st = TheEngineState();
    for (const Step& s : std::initializer_list<Step>{
             {"NormallyConsolidated", 50, 50, 100, part(50, 100, 0.3) * kH0},
             {"CrossingTheYieldStress", 40, 80, 160,
              (part(40, 80, 0.03) + part(80, 160, 0.3)) * kH0},
             {"OverConsolidated", 20, 80, 40, part(20, 40, 0.03) * kH0},
             {"Unloading", 80, 80, 40, part(80, 40, 0.03) * kH0},
             {"UnloadingBelowZeroSwellsTo0.0001", 10, 80, -5, part(10, 0.0001, 0.03) * kH0},
             {"NoChange", 30, 80, 30, 0}}) {
        SCOPED_TRACE(s.name);
        SetElement(4, s, 1.0, 0.8);
        // SetElement leaves 0.6 and 0.06 on the element, so this model's own indices have to
        // follow it.
        st.ElemCc(1) = 0.3;
        st.ElemCs(1) = 0.03;
        EXPECT_NEAR(Increment(p, s.p2 - s.p1), s.expected, 1e-13);
    }
}

// The step from 30 to 50 reads mv = 4 / 40 = 0.1 and strains 20 x 0.1 = 2. MviMode 1 applies that
// to the initial thickness 2, and MviMode 0 to what is left after the settlement so far, 1.5, but
// at least 0.0001. With CrMode 1 the layer's Cr serves directly as mv, both below pc and when the
// stress falls.
TEST(MvTableModelIncrement, UsesTheTableAtTheMidStepStressOnItsThicknessBasis) {
    EngineState& st = TheEngineState();
    const struct {
        const char* name;
        int mviMode;
        int crMode;
        double settled;
        double p1, pc, p2;
        double expected;
    } cases[] = {
        // mv = 4 / p at the mid-step stress 40.
        {"InitialThickness", 1, 0, 0.5, 30, 80, 50, 20 * 0.1 * kH0},
        {"RemainingThickness", 0, 0, 0.5, 30, 80, 50, 20 * 0.1 * (kH0 - 0.5)},
        {"RemainingThicknessFloored", 0, 0, 2.5, 30, 80, 50, 20 * 0.1 * 0.0001},
        {"OtherModeCompressesNothing", 2, 0, 0, 30, 80, 50, 0},
        {"RecompressionMvBelowTheYieldStress", 1, 1, 0, 30, 80, 50,
         20 * static_cast<double>(0.003f) * kH0},
        {"UnloadingMvWhenSwelling", 1, 1, 0, 100, 80, 80, -20 * static_cast<double>(0.003f) * kH0},
        {"TableAboveTheYieldStress", 1, 1, 0, 80, 80, 120, 40 * (4.0 / 100) * kH0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project::ProjectData p = NewProject();
        project::ModelRecord layer =
            testing::TableLayer(2, 10, 1, {{16, 0.25f}, {256, 0.015625f}}, 1);
        layer.MviMode = static_cast<std::int16_t>(c.mviMode);
        layer.CrMode = static_cast<std::int16_t>(c.crMode);
        layer.Cr = 0.003f;
        AddLayer(p, layer);
        // The expected value in this Step is not read; the comparison below uses the one from the
        // case.
        SetElement(2, Step{c.name, c.p1, c.pc, c.p2, 0});
        // Must come after SetElement, which resets the settlement to 0.
        st.ElemSettle(1) = c.settled;
        EXPECT_NEAR(Increment(p, c.p2 - c.p1), c.expected, 1e-12);
    }
}

TEST(PeTableModelIncrement, FollowsTheTableOrTheRecompressionIndex) {
    EngineState& st = TheEngineState();
    // Loading from the yield stress follows the table in both modes; CrMode 1 changes only the
    // steps below pc and the unloading.
    for (int crMode : {0, 1}) {
        project::ProjectData p = NewProject();
        project::ModelRecord layer = testing::TableLayer(5, 10, 1, {{10, 2.0f}, {100, 1.5f}}, 1);
        layer.CrMode = static_cast<std::int16_t>(crMode);
        AddLayer(p, layer);
        // e0 = 1.8: the table's 0.5 per decade over 2.8, on a thickness of 2.
        const double table = 0.5 / 2.8 * kH0;
        const double swelling = 0.05 / 2.8 * kH0;  // Cs holds the layer's Cr, 0.05
        for (const Step& s : std::initializer_list<Step>{
                 {"Loading", 20, 20, 40, table * Log10(2)},
                 {"BelowTheYieldStress", 20, 80, 40, (crMode == 1 ? swelling : table) * Log10(2)},
                 {"Unloading", 40, 40, 20, (crMode == 1 ? swelling : table) * Log10(0.5)}}) {
            SCOPED_TRACE(::testing::Message() << s.name << " CrMode " << crMode);
            // The void ratio 1.8 is not the table's value at 20, which is about 1.85. Only the
            // difference between two table values counts, divided by 1 + e0 = 2.8.
            SetElement(5, s, 1.8, 1.8);
            st.ElemCs(1) = 0.05;
            EXPECT_NEAR(Increment(p, s.p2 - s.p1), s.expected, 1e-12);
        }
    }
}

// Both kinds of element give 2 x 0.002 x 15 = 0.06. The layer holds 0.002f and the element 0.002,
// so the comparison also shows that the element's mv is the one used.
TEST(CompressionIncrement, ConstantMvAndNonConsolidatingElementsCompressWithTheirMv) {
    project::ProjectData p = NewProject();
    AddLayer(p, testing::Model1Layer(10, 1, 0.002f, 50));
    EngineState& st = TheEngineState();
    for (int consol : {1, 0}) {
        SCOPED_TRACE(consol);
        SetElement(consol == 1 ? 1 : 0, Step{"", 30, 30, 45, 0});
        st.ElemConsol(1) = static_cast<std::int16_t>(consol);
        st.ElemMv(1) = 0.002;
        EXPECT_DOUBLE_EQ(Increment(p, 15), kH0 * 0.002 * 15);
    }
    // A boundary element has no thickness and no layer.
    SetElement(0, Step{"", 0, 0, 0, 0});
    st.ElemConsol(1) = 0;
    // Layer 0 stands for no layer, so the calculation must not look up a layer record here. It
    // still has to write an exact 0 over the marker.
    st.ElemPropLayer(1) = 0;
    st.ElemThick(1) = 0;
    EXPECT_EQ(Increment(p, 15), 0.0);
}

// The element is marked as consolidating, so its model number decides, and 7 matches no law. The
// marker must survive: the entry is neither computed nor cleared.
TEST(CompressionIncrement, AModelWithoutARuleLeavesItsEntry) {
    project::ProjectData p = NewProject();
    AddLayer(p, testing::Layer(7, 10, 1));
    SetElement(7, Step{"", 30, 30, 45, 0});
    EXPECT_EQ(Increment(p, 15), -777.0);
}

}  // namespace
}  // namespace bermwise::engine
