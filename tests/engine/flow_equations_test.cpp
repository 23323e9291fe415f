// tests/engine/flow_equations_test.cpp - the rows of the implicit flow equations.
#include "engine/core/flow_equations.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "engine/core/fault_flags.h"

namespace bermwise::engine {
namespace {

// Checks the equations for one time step of pore pressure flow through a column of elements. Each
// element has a row, with the coupling to the element above in column 1, the diagonal in column 2
// and the coupling to the one below in column 3. SetColumn writes the elements into the shared
// engine state and sizes the tables, and the assembly reads them from there. The last tests hold
// the combined assembly and solve to the bits of the two separate calls. Fault flags stay raised
// until cleared, so tests that read them call ClearFaultFlags first.
constexpr double kGw = 10.0;

// One element, with its fields in the order the brace lists below rely on. With consol 1 it
// consolidates; with 0 it is held at its pore pressure, so the lists leave its other values at
// zero.
struct Element {
    int consol;
    double thick;
    double perm;
    double mv;
    double pore;
};

// Puts a column of elements into the engine state and sizes the equations for it.
void SetColumn(std::initializer_list<Element> elements, BandMatrix& k, Table<double>& rhs) {
    EngineState& st = TheEngineState();
    st.ElemCount = static_cast<std::int16_t>(elements.size());
    int i = 0;
    for (const Element& e : elements) {
        // Counts up before use because the tables start at 1. After the loop i is the number of
        // elements and sizes the equations, 0 for an empty list.
        ++i;
        st.ElemConsol(i) = static_cast<std::int16_t>(e.consol);
        st.ElemCurThick(i) = e.thick;
        st.ElemPerm(i) = e.perm;
        st.ElemMv(i) = e.mv;
        st.ElemPore(i) = e.pore;
    }
    k.Resize(i, 3);
    rhs.Resize(i);
}

TEST(AssembleFlowEquations, AnElementBetweenHeldNeighboursDrainsOverHalfItsThickness) {
    BandMatrix k;
    Table<double> rhs;
    SetColumn({{0, 0, 0, 0, 5}, {1, 2, 0.4, 0.01, 30}, {0, 0, 0, 0, 7}}, k, rhs);
    const double dt = 0.5;
    for (int variant : {kOwnPermeabilityVariant, kHarmonicMeanVariant}) {
        SCOPED_TRACE(variant);
        AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {dt, kGw}, variant);
        // The path to a held neighbour is half the thickness, so the coupling is k / (H / 2) / H =
        // 0.2. The storage is 10 x 0.01 / 0.5 = 0.2 as well, which makes the diagonal -0.6 and the
        // right-hand side -6.
        const double coupling = 2 * 0.4 / 4;  // 2 k / H^2
        const double storage = kGw * 0.01 / dt;
        EXPECT_DOUBLE_EQ(k(2, 1), coupling);
        EXPECT_DOUBLE_EQ(k(2, 3), coupling);
        EXPECT_DOUBLE_EQ(k(2, 2), -(2 * coupling + storage));
        EXPECT_DOUBLE_EQ(rhs(2), -storage * 30);
        // The held elements pass their pressure through.
        EXPECT_EQ(k(1, 2), 1.0);
        EXPECT_EQ(k(1, 3), 0.0);
        EXPECT_EQ(rhs(1), 5.0);
        EXPECT_EQ(k(3, 1), 0.0);
        EXPECT_EQ(rhs(3), 7.0);
    }
}

TEST(AssembleFlowEquations, TheVariantsDifferOnlyBetweenConsolidatingNeighbours) {
    BandMatrix k;
    Table<double> rhs;
    SetColumn({{1, 1, 0.2, 0.01, 10}, {1, 2, 0.6, 0.02, 10}, {1, 0.5, 0.1, 0.01, 10}}, k, rhs);
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, kOwnPermeabilityVariant);
    // This variant uses the permeability and thickness of the row's own element, so a face gets
    // different couplings from its two sides: 0.2 in row 1 and 0.15 in row 2.
    EXPECT_DOUBLE_EQ(k(1, 3), 0.2 / 1.0);  // own k / own H^2
    EXPECT_DOUBLE_EQ(k(2, 1), 0.6 / 4.0);
    EXPECT_DOUBLE_EQ(k(2, 3), 0.6 / 4.0);
    EXPECT_DOUBLE_EQ(k(3, 1), 0.1 / 0.25);
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, kHarmonicMeanVariant);
    // The harmonic mean of 0.2 and 0.6 is 0.3; divided by both thicknesses, 1 x 2, it gives 0.15
    // in either row.
    EXPECT_DOUBLE_EQ(k(1, 3), 2 * 0.2 * 0.6 / 0.8 / (1 * 2));
    EXPECT_DOUBLE_EQ(k(2, 1), 2 * 0.6 * 0.2 / 0.8 / (2 * 1));
    EXPECT_DOUBLE_EQ(k(2, 3), 2 * 0.6 * 0.1 / 0.7 / (2 * 0.5));
    EXPECT_DOUBLE_EQ(k(3, 1), 2 * 0.1 * 0.6 / 0.7 / (0.5 * 2));
}

// Each face's harmonic coupling, written from the side of the element whose row holds it, to
// the last bit: the row of the lower element must hold what its own formula gives.
TEST(AssembleFlowEquations, EachRowHoldsTheHarmonicCouplingOfItsOwnFormulaExactly) {
    BandMatrix k;
    Table<double> rhs;
    const Element column[] = {
        {1, 0.37, 3.1e-4, 0.011, 5}, {1, 1.3, 7.7e-3, 0.02, 6},  {0, 0, 0, 0, 1},
        {1, 0.71, 1.9e-5, 0.013, 7}, {1, 2.9, 4.3e-2, 0.004, 8}, {1, 0.113, 6.1e-7, 0.03, 9}};
    SetColumn({column[0], column[1], column[2], column[3], column[4], column[5]}, k, rhs);
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, kHarmonicMeanVariant);
    // Doubling is exact and the products and sums commute, so swapping own and other changes the
    // result only where the doubling overflows, which the next test provokes.
    const auto face = [](const Element& own, const Element& other) {
        return 2 * own.perm * other.perm / (own.perm + other.perm) / (own.thick * other.thick);
    };
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        const Element& e = column[i - 1];
        if (e.consol != 1) continue;
        // Row i belongs to column[i - 1], so its neighbours are column[i - 2] above and column[i]
        // below. Faces next to the held element 3 are left out because they follow the
        // half-thickness rule.
        if (i > 1 && column[i - 2].consol == 1) {
            EXPECT_EQ(k(i, 1), face(e, column[i - 2]));
        }
        if (i < 6 && column[i].consol == 1) {
            EXPECT_EQ(k(i, 3), face(e, column[i]));
        }
    }
    EXPECT_EQ(k(4, 1), 2 * column[3].perm / (column[3].thick * column[3].thick));  // held above
}

// A permeability whose doubling overflows raises the overflow flag in the lower element's row,
// even when the upper element's row formed the same face without overflowing.
TEST(AssembleFlowEquations, AnOverflowingCouplingOfTheLowerElementStillRaisesTheFlag) {
    BandMatrix k;
    Table<double> rhs;
    // The upper row forms 2 x 1e-10 x 1e308, which is finite; the lower row starts with 2 x 1e308,
    // beyond the largest double. Copying the upper row's value into the lower row would lose the
    // flag.
    SetColumn({{1, 1, 1e-10, 0.01, 4}, {1, 1, 1e308, 0.01, 4}}, k, rhs);
    ClearFaultFlags();
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, kHarmonicMeanVariant);
    EXPECT_TRUE(FaultFlagsRaised());
    ClearFaultFlags();
}

TEST(AssembleFlowEquations, TheEndsOfTheColumnAreImpermeable) {
    BandMatrix k;
    Table<double> rhs;
    SetColumn({{1, 1, 0.3, 0.01, 4}, {1, 1, 0.3, 0.01, 4}}, k, rhs);
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {2.0, kGw}, kOwnPermeabilityVariant);
    EXPECT_EQ(k(1, 1), 0.0);
    EXPECT_EQ(k(2, 3), 0.0);
    // One coupling of 0.3 and a storage of 0.05 make -0.35. A half-thickness term at the end would
    // let water leave through it.
    EXPECT_DOUBLE_EQ(k(1, 2), -(0.3 + kGw * 0.01 / 2.0));
}

// For equal neighbours the harmonic mean is k itself and the two thicknesses multiply to H^2, so a
// face between them gives 0.2 / 2.25 either way.
TEST(AssembleFlowEquations, WithEqualPermeabilityAndThicknessBothVariantsAgree) {
    BandMatrix own;
    BandMatrix harmonic;
    Table<double> rhs;
    SetColumn(
        {{0, 0, 0, 0, 0}, {1, 1.5, 0.2, 0.01, 3}, {1, 1.5, 0.2, 0.01, 2}, {1, 1.5, 0.2, 0.01, 1}},
        own, rhs);
    // SetColumn has sized only own and rhs.
    harmonic.Resize(4, 3);
    AssembleFlowEquations(TheEngineState(), {own, rhs, 3, 2}, {1.0, kGw}, kOwnPermeabilityVariant);
    AssembleFlowEquations(TheEngineState(), {harmonic, rhs, 3, 2}, {1.0, kGw},
                          kHarmonicMeanVariant);
    for (int i = 1; i <= 4; ++i) {
        for (int c = 1; c <= 3; ++c) EXPECT_DOUBLE_EQ(own(i, c), harmonic(i, c)) << i << "," << c;
    }
}

// A lone element has no neighbours, and with mv 0 its diagonal would be zero and the system could
// not be solved. The row becomes 1 x u = 12.5 instead, which keeps the old pressure.
TEST(AssembleFlowEquations, AnElementWithoutStorageOrFlowIsHeld) {
    BandMatrix k;
    Table<double> rhs;
    SetColumn({{1, 1, 0, 0, 12.5}}, k, rhs);
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, kHarmonicMeanVariant);
    EXPECT_EQ(k(1, 2), 1.0);
    EXPECT_EQ(rhs(1), 12.5);
}

TEST(AssembleFlowEquations, AnUnknownVariantAssemblesNothing) {
    BandMatrix k;
    Table<double> rhs;
    SetColumn({{1, 1, 0.3, 0.01, 4}}, k, rhs);
    // Marker values that an assembly would overwrite; they must survive variant 2.
    k(1, 2) = 99;
    rhs(1) = 98;
    AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, 2);
    EXPECT_EQ(k(1, 2), 99.0);
    EXPECT_EQ(rhs(1), 98.0);
}

TEST(AssembleFlowEquations, EquationsSmallerThanTheColumnAreATableFault) {
    BandMatrix k;
    Table<double> rhs;
    SetColumn({{1, 1, 0.3, 0.01, 4}, {1, 1, 0.3, 0.01, 4}}, k, rhs);
    // One row for two elements: the second must fault on the table's bounds, not write past them.
    k.Resize(1, 3);
    EXPECT_THROW(AssembleFlowEquations(TheEngineState(), {k, rhs, 3, 2}, {1.0, kGw}, 0),
                 TableIndexError);
}

// ---- AssembleAndSolveFlowEquations ------------------------------------------------------------

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// The one pass gives the numbers of the two calls to the last bit, on columns with held
// elements inside and at the ends, very different neighbours, and an element of no storage.
TEST(AssembleAndSolveFlowEquations, GivesTheBitsOfTheAssemblyAndTheSolveOneAfterTheOther) {
    const std::vector<std::vector<Element>> columns = {
        {{1, 0.5, 3e-4, 0.01, 12}},
        {{0, 0, 0, 0, 3},
         {1, 0.37, 3.1e-4, 0.011, 25},
         {1, 1.3, 7.7e-3, 0.02, 26},
         {0, 0, 0, 0, 1},
         {1, 0.71, 1.9e-5, 0.013, 27},
         {1, 2.9, 4.3e-2, 0, 28},
         {1, 0.113, 6.1e-7, 0.03, 29},
         {0, 0, 0, 0, 0}},
        {{1, 1, 0.2, 0.01, 10}, {1, 2, 0.6, 0.02, 11}, {1, 0.5, 0.1, 0.01, 9}},
    };
    for (const auto& column : columns) {
        for (int variant : {kOwnPermeabilityVariant, kHarmonicMeanVariant}) {
            SCOPED_TRACE(::testing::Message() << column.size() << " elements, variant " << variant);
            BandMatrix twoK;
            Table<double> twoF;
            EngineState& st = TheEngineState();
            st.ElemCount = static_cast<std::int16_t>(column.size());
            for (std::size_t i = 0; i < column.size(); ++i) {
                const int e = static_cast<int>(i) + 1;
                st.ElemConsol(e) = static_cast<std::int16_t>(column[i].consol);
                st.ElemCurThick(e) = column[i].thick;
                st.ElemPerm(e) = column[i].perm;
                st.ElemMv(e) = column[i].mv;
                st.ElemPore(e) = column[i].pore;
            }
            const int n = st.ElemCount;
            twoK.Resize(n, 3);
            twoF.Resize(n);
            AssembleFlowEquations(st, {twoK, twoF, 3, 2}, {0.7, kGw}, variant);
            // Solves in place: twoF goes in as the right-hand side and comes out as the pressures.
            SolveBandSystem(twoK, twoF, n, 2);
            BandMatrix oneK(n, 3);
            Table<double> oneF(n);
            // Whatever the separate calls raised must not count against the combined one.
            ClearFaultFlags();
            EXPECT_EQ(AssembleAndSolveFlowEquations(st, oneK, oneF, 0.7, kGw, variant),
                      FlowSolution::Solved);
            for (int i = 1; i <= n; ++i) {
                // Comparing bits tells 0.0 from -0.0, which comparing doubles would not. The
                // matrices are compared after the solve, so what it leaves in them has to match
                // too.
                EXPECT_EQ(Bits(oneF(i)), Bits(twoF(i))) << "pressure " << i;
                for (int c = 1; c <= 3; ++c) EXPECT_EQ(Bits(oneK(i, c)), Bits(twoK(i, c))) << i;
            }
        }
    }
}

// Which of the two raised the flags decides the calculation's code: a consolidating element of
// no thickness is the assembly's fault; two elements without storage leave the solve a zero
// pivot; an unknown variant or an empty column is left to the two calls.
TEST(AssembleAndSolveFlowEquations, SaysWhetherTheAssemblyOrTheSolveRaisedTheFlags) {
    const struct {
        const char* name;
        std::initializer_list<Element> column;
        int variant;
        FlowSolution outcome;
    } cases[] = {
        {"no thickness",
         {{1, 1, 0.3, 0.01, 4}, {1, 0, 0.3, 0.01, 4}},
         1,
         FlowSolution::AssemblyFlags},
        {"no storage", {{1, 1, 0.3, 0, 4}, {1, 1, 0.3, 0, 4}}, 1, FlowSolution::SolveFlags},
        {"no storage, own k", {{1, 1, 0.3, 0, 4}, {1, 1, 0.3, 0, 4}}, 0, FlowSolution::SolveFlags},
        {"unknown variant", {{1, 1, 0.3, 0.01, 4}}, 2, FlowSolution::NotTried},
        {"no element", {}, 1, FlowSolution::NotTried},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BandMatrix k;
        Table<double> rhs;
        SetColumn(c.column, k, rhs);
        ClearFaultFlags();
        // No thickness means a division by 1 x 0 during assembly. Without storage the rows are
        // -0.3, 0.3 and 0.3, -0.3, and eliminating the first leaves -0.3 + 0.3 = 0 as the second
        // pivot.
        EXPECT_EQ(AssembleAndSolveFlowEquations(TheEngineState(), k, rhs, 1.0, kGw, c.variant),
                  c.outcome);
        // Flags raised on purpose here would otherwise reach the tests that follow.
        ClearFaultFlags();
    }
}

}  // namespace
}  // namespace bermwise::engine
