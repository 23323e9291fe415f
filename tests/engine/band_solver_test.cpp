// tests/engine/band_solver_test.cpp - the band solver against dense systems with known solutions.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <vector>

#include "engine/core/flow_equations.h"

namespace bermwise::engine {
namespace {

using Dense = std::vector<std::vector<double>>;

// Stores the band of a dense matrix in the solver's layout: A(i, j) at (i, j - i + nb).
BandMatrix BandOf(const Dense& a, int nb) {
    const int n = static_cast<int>(a.size());
    // nb counts the diagonal, so each row holds nb - 1 entries on either side of it and the
    // diagonal sits in column nb. For nb = 2 there are 3 columns: A(1, 1) goes to (1, 2), A(1, 2)
    // to (1, 3) and A(2, 1) to (2, 1).
    BandMatrix k(n, 2 * nb - 1);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // Entries outside the band are dropped without a word, so a test matrix must be zero
            // there or the system solved is not the one written down. The solver's tables count
            // from 1, the dense rows from 0.
            if (std::abs(j - i) < nb) k(i, j - i + nb) = a[i - 1][j - 1];
        }
    }
    return k;
}

// Builds the right-hand side from a chosen solution, using the full dense matrix. The expected
// answer is thus known without a second solver.
Table<double> Product(const Dense& a, const std::vector<double>& x) {
    Table<double> f(static_cast<int>(a.size()));
    for (std::size_t i = 0; i < a.size(); ++i) {
        double sum = 0;
        for (std::size_t j = 0; j < x.size(); ++j) sum += a[i][j] * x[j];
        f(static_cast<int>(i) + 1) = sum;
    }
    return f;
}

// One system: the half band width nb with the diagonal counted in, the dense matrix and the
// solution to be recovered.
struct BandCase {
    const char* name;
    int nb;
    Dense a;
    std::vector<double> x;
};

class SolveBandSystemTest : public ::testing::TestWithParam<BandCase> {};

TEST_P(SolveBandSystemTest, RecoversTheKnownSolution) {
    const BandCase& c = GetParam();
    BandMatrix k = BandOf(c.a, c.nb);
    Table<double> f = Product(c.a, c.x);
    // The solver works in place: f goes in as the right-hand side and comes out as the solution,
    // and k is overwritten, so both are built anew for each case.
    SolveBandSystem(k, f, static_cast<int>(c.a.size()), c.nb);
    for (std::size_t i = 0; i < c.x.size(); ++i) {
        // Well-conditioned systems of a few rows: round-off stays near the last digits.
        EXPECT_NEAR(f(static_cast<int>(i) + 1), c.x[i], 1e-12 * (1 + std::fabs(c.x[i])))
            << "row " << i + 1;
    }
}

// The cases vary the half band from 1, where there is nothing beside the diagonal, to 3. OneRow
// has a band wider than its matrix, so the columns beside its diagonal stand for no matrix entry.
INSTANTIATE_TEST_SUITE_P(
    Bands, SolveBandSystemTest,
    ::testing::Values(BandCase{"OneRow", 2, {{4}}, {2.5}},
                      BandCase{"SymmetricTridiagonal",
                               2,
                               {{-4, 1, 0, 0}, {1, -4, 1, 0}, {0, 1, -4, 1}, {0, 0, 1, -4}},
                               {1, -2, 3, 0.5}},
                      // The own-permeability assembly gives rows that are not symmetric.
                      BandCase{"NonSymmetricTridiagonal",
                               2,
                               {{-3, 2, 0, 0, 0},
                                {0.5, -4, 3, 0, 0},
                                {0, 1.5, -5, 1, 0},
                                {0, 0, 2, -6, 3.5},
                                {0, 0, 0, 0.25, -2}},
                               {1, -2, 3, 0.5, 4}},
                      // A held element: its row is the identity inside a coupled system.
                      BandCase{"IdentityRow",
                               2,
                               {{-3, 1, 0, 0}, {1, -3, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, -3}},
                               {2, 7, -1.5, 4}},
                      BandCase{"HalfBandThree",
                               3,
                               {{10, 2, 1, 0, 0, 0},
                                {1, 9, -2, 1, 0, 0},
                                {-1, 2, 11, 3, 0.5, 0},
                                {0, 1, 1, 8, -1, 2},
                                {0, 0, 2, -3, 12, 1},
                                {0, 0, 0, 1, 2, 7}},
                               {1, 2, 3, -1, 0.5, -2}},
                      BandCase{
                          "DiagonalOnly", 1, {{2, 0, 0}, {0, -4, 0}, {0, 0, 0.5}}, {3, 1, -6}}),
    [](const ::testing::TestParamInfo<BandCase>& param) { return param.param.name; });

TEST(SolveBandSystem, LeavesTheUpperBandScaledAndTheLowerBandAsItWas) {
    const Dense a = {{2, 4, 0}, {1, 5, 2}, {0, 3, 4}};
    BandMatrix k = BandOf(a, 2);
    // The right-hand side is 6, 8, 7. Elimination gives 6 / 2 = 3, then (8 - 1 * 3) / 3 = 5/3,
    // then (7 - 3 * 5/3) / 2 = 1, the last unknown.
    Table<double> f = Product(a, {1, 1, 1});
    SolveBandSystem(k, f, 3, 2);
    EXPECT_DOUBLE_EQ(k(1, 3), 2.0);        // 4 / 2
    EXPECT_DOUBLE_EQ(k(2, 3), 2.0 / 3.0);  // 2 / (5 - 1 * 2)
    // Column 1 holds the entries left of the diagonal: A(2, 1) = 1 here and A(3, 2) = 3 in the
    // next row.
    EXPECT_DOUBLE_EQ(k(2, 1), 1.0);        // lower band untouched
    EXPECT_DOUBLE_EQ(k(3, 1), 3.0);
}

TEST(SolveBandSystem, AZeroPivotLeavesNonFiniteValuesAndRaisesTheFlags) {
    BandMatrix k(3, 3);  // all zero: what an assembly that assembled nothing leaves
    Table<double> f(3);
    // The floating-point flags stay set until cleared, so earlier arithmetic could otherwise pass
    // the check below.
    std::feclearexcept(FE_ALL_EXCEPT);
    SolveBandSystem(k, f, 3, 2);
    // Either flag will do: zero divided by zero raises the invalid flag, any other finite number
    // divided by zero the division flag.
    EXPECT_NE(std::fetestexcept(FE_DIVBYZERO | FE_INVALID), 0);
    EXPECT_FALSE(std::isfinite(f(3)));
    // Leaves no raised flags behind for tests that run later in the same process.
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(SolveBandSystem, ASystemLargerThanItsStorageIsATableFault) {
    BandMatrix k(3, 3);
    Table<double> f(3);
    // Ones on the diagonal, which is column 2 for a half band of 2, keep a zero pivot out of the
    // first call; what remains wrong there is the size.
    k(1, 2) = k(2, 2) = k(3, 2) = 1;
    EXPECT_THROW(SolveBandSystem(k, f, 4, 2), TableIndexError);
    // A half band of 3 needs 2 * 3 - 1 = 5 columns and the matrix has 3. The call above exceeds
    // the rows instead, 4 against 3.
    EXPECT_THROW(SolveBandSystem(k, f, 3, 3), TableIndexError);
}

}  // namespace
}  // namespace bermwise::engine
