// The element rows of an output step in one block: rows that grow past the block's width keep
// what every row held, partly filled and empty rows stay so, and indexes outside a row or the
// rows are table faults.
#include "project/result_rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace bermwise::project {
namespace {

std::vector<float> ValuesOf(ResultRows::ConstRow row) { return {row.begin(), row.end()}; }

TEST(ResultRows, ARowGrowingPastTheBlockKeepsEveryRowsValues) {
    ResultRows rows;
    rows.Shape(3, 2);  // three rows of two zeros
    rows(1)(1) = 1;
    rows(1)(2) = 2;
    rows(3).Clear();
    rows(3).Append(7);
    for (float v = 3; v <= 12; ++v) rows(2).Append(v);  // widens the block more than once
    const ResultRows& read = rows;
    EXPECT_EQ(ValuesOf(read(1)), (std::vector<float>{1, 2}));
    EXPECT_EQ(ValuesOf(read(2)), (std::vector<float>{0, 0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(ValuesOf(read(3)), (std::vector<float>{7}));
    rows(1).Resize(4);  // new values are zero, as new table entries are
    EXPECT_EQ(ValuesOf(read(1)), (std::vector<float>{1, 2, 0, 0}));
}

// Shaping for a writer that sets every value: every row is full width again, also one that was
// emptied; the values stay where the width stays, new rows are zero, another width clears all.
TEST(ResultRows, ShapingForFillingMakesEveryRowFullWidth) {
    ResultRows rows;
    rows.Shape(2, 3);
    rows(1)(2) = 5;
    rows(2).Clear();
    rows.ShapeForFilling(3, 3);
    ASSERT_EQ(rows.Count(), 3);
    EXPECT_EQ(ValuesOf(rows(1)), (std::vector<float>{0, 5, 0}));
    EXPECT_EQ(ValuesOf(rows(2)), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(ValuesOf(rows(3)), (std::vector<float>{0, 0, 0}));
    rows.ShapeForFilling(2, 2);
    EXPECT_EQ(ValuesOf(rows(1)), (std::vector<float>{0, 0}));
    EXPECT_EQ(rows.Count(), 2);
}

TEST(ResultRows, AssignFillsTheFirstRowsAndLeavesTheRestEmpty) {
    const std::vector<float> numbers = {1, 2, 3, 4, 5, 6, 7};
    ResultRows rows;
    rows.Assign(4, 3, 2, numbers.data());
    ASSERT_EQ(rows.Count(), 4);
    EXPECT_EQ(ValuesOf(rows(2)), (std::vector<float>{4, 5, 6}));
    EXPECT_TRUE(rows(3).Empty());
    EXPECT_TRUE(rows(4).Empty());
}

TEST(ResultRows, EqualRowsAreEqualWhateverTheBlocksWidth) {
    Table<Table<float>> table(2);
    table(1).Append(1);
    table(1).Append(2);
    const ResultRows fromTable = table;  // two rows in a block two wide
    ResultRows grown(2);
    grown(1).Append(1);
    grown(1).Append(2);  // the same values in a block eight wide
    EXPECT_EQ(fromTable, grown);
    grown(2).Append(0);
    EXPECT_FALSE(fromTable == grown);  // an empty row is not a row holding a zero
}

TEST(ResultRows, IndexesOutsideTheRowsOrARowAreTableFaults) {
    ResultRows rows(2);
    rows(1).Append(5);
    EXPECT_THROW((void)rows(0), TableIndexError);
    EXPECT_THROW((void)rows(3), TableIndexError);
    EXPECT_THROW((void)rows(1)(2), TableIndexError);
    EXPECT_THROW((void)rows(2)(1), TableIndexError);
    rows.Resize(1);
    EXPECT_THROW((void)rows(2), TableIndexError);
    EXPECT_EQ(rows(1)(1), 5);
}

}  // namespace
}  // namespace bermwise::project
