// tests/uncertainty/seek_summary_test.cpp - the fill height each sample needs, from its
// surfaces at the calculated heights, and the height for a probability.
#include "uncertainty/seek_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace bermwise::uncertainty {
namespace {

TEST(SeekSummary, EachSampleNeedsTheHeightOnItsOwnLine) {
    // Three samples whose surfaces rise by 0.8, 0.5 and 0 per metre of fill.
    const std::vector<HeightSurfaces> calculated = {
        {2.0, {11.6, 11.0, 9.0}},
        {3.0, {12.4, 11.5, 9.0}},
    };
    const std::vector<double> needed = NeededHeights(calculated, 12.0, 3.0);
    ASSERT_EQ(needed.size(), 3U);
    EXPECT_NEAR(needed[0], 2.5, 1e-12);  // 11.6 + 0.8 (h - 2) = 12
    EXPECT_NEAR(needed[1], 4.0, 1e-12);  // 11.0 + 0.5 (h - 2) = 12
    EXPECT_EQ(needed[2], std::numeric_limits<double>::infinity());
    EXPECT_NEAR(HeightForProbability(needed, 0.5), 4.0, 1e-12);
    EXPECT_NEAR(HeightForProbability(needed, 0.0), 2.5, 1e-12);
    EXPECT_NEAR(HeightForProbability(needed, 0.25), 3.25, 1e-12);
    EXPECT_EQ(HeightForProbability(needed, 0.75), std::numeric_limits<double>::infinity());
}

TEST(SeekSummary, TheTwoHeightsNearestTheAnswerAreUsed) {
    // The first height lies far off, where the surfaces rose differently; the answer is near
    // the second and third. The repeat of a height is no second height.
    const std::vector<HeightSurfaces> calculated = {
        {0.0, {5.0}},
        {3.0, {12.0}},
        {3.0, {12.0}},
        {3.5, {12.5}},
    };
    const std::vector<double> needed = NeededHeights(calculated, 12.25, 3.3);
    ASSERT_EQ(needed.size(), 1U);
    EXPECT_NEAR(needed[0], 3.25, 1e-12);
}

TEST(SeekSummary, OneHeightGivesNoCurve) {
    EXPECT_TRUE(NeededHeights(std::vector<HeightSurfaces>{{2.0, {11.0, 12.0}}}, 12, 2).empty());
    EXPECT_TRUE(
        NeededHeights(std::vector<HeightSurfaces>{{2.0, {11.0}}, {2.0, {11.0}}}, 12, 2).empty());
    EXPECT_TRUE(NeededHeights({}, 12, 2).empty());
}

}  // namespace
}  // namespace bermwise::uncertainty
