// project/result_rows.cpp - the element rows of an output step in one block.
#include "project/result_rows.h"

#include <algorithm>

namespace bermwise::project {

// Keeps rows of differing length in one flat block: row r, counted from 0, starts at r * width_,
// and its entry in counts_ says how many of its floats belong to it. Whole-table calls set the
// shape, while writes through a Row view call Widen when that row needs more room. Widening
// replaces the block for all rows, so float pointers taken earlier no longer hold.
ResultRows::ResultRows(const Table<Table<float>>& rows) {
    int width = 0;
    for (const Table<float>& row : rows) width = std::max(width, row.Count());
    Shape(rows.Count(), width);
    // The width already fits the longest row, so no assignment widens; each cuts its row's count
    // from the full width to its own length.
    for (int i = 1; i <= rows.Count(); ++i) (*this)(i) = rows(i);
}

void ResultRows::Resize(int rows) {
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    counts_.resize(count, 0);
    block_.resize(count * static_cast<std::size_t>(width_), 0.0F);
}

void ResultRows::Append(const Table<float>& row) {
    Resize(Count() + 1);
    (*this)(Count()) = row;
}

void ResultRows::Shape(int rows, int width) {
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    width_ = std::max(width, 0);
    counts_.assign(count, width_);
    block_.assign(count * static_cast<std::size_t>(width_), 0.0F);
}

void ResultRows::ShapeForFilling(int rows, int width) {
    // Another width would shift where rows start, so old values could not stay in place.
    if (std::max(width, 0) != width_) {
        Shape(rows, width);
        return;
    }
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    counts_.assign(count, width_);
    block_.resize(count * static_cast<std::size_t>(width_), 0.0F);
}

void ResultRows::Assign(int rows, int width, int filled, const float* values) {
    Shape(rows, width);
    const int full = std::clamp(filled, 0, Count());
    std::copy_n(values, static_cast<std::size_t>(full) * static_cast<std::size_t>(width_),
                block_.begin());
    // With 5 rows of width 3 and filled 2, six floats are copied and rows 3 to 5 get count 0.
    std::fill(counts_.begin() + full, counts_.end(), 0);
}

void ResultRows::Widen(int width) {
    if (width <= width_) return;
    std::vector<float> wider(counts_.size() * static_cast<std::size_t>(width), 0.0F);
    for (std::size_t r = 0; r < counts_.size(); ++r) {
        // Only counted values move; leftovers beyond a row's count become 0.
        std::copy_n(
            block_.begin() + static_cast<std::ptrdiff_t>(r * static_cast<std::size_t>(width_)),
            counts_[r],
            wider.begin() + static_cast<std::ptrdiff_t>(r * static_cast<std::size_t>(width)));
    }
    block_ = std::move(wider);
    width_ = width;
}

bool operator==(ResultRows::ConstRow a, ResultRows::ConstRow b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

bool operator==(const ResultRows& a, const ResultRows& b) {
    if (a.Count() != b.Count()) return false;
    // Widths are not compared, as spare room is no part of a row's value.
    for (int i = 1; i <= a.Count(); ++i) {
        if (!(a(i) == b(i))) return false;
    }
    return true;
}

void ResultRows::Row::Append(float value) {
    const int count = Count();
    // Widening copies every row, so room doubles: 0, 8, 16, 32.
    if (count == rows_->width_) rows_->Widen(std::max(2 * count, 8));
    data()[count] = value;
    rows_->counts_[index_] = count + 1;
}

void ResultRows::Row::Resize(int count) {
    count = std::max(count, 0);
    // When shrinking, this does nothing and the fill range is empty.
    rows_->Widen(count);
    // Values beyond the old count are 0, as new table entries are.
    std::fill(data() + Count(), data() + std::max(count, Count()), 0.0F);
    rows_->counts_[index_] = count;
}

const ResultRows::Row& ResultRows::Row::operator=(const Table<float>& values) const {
    rows_->Widen(values.Count());
    // data() must be read after Widen, which may have moved the row.
    std::copy(values.begin(), values.end(), data());
    rows_->counts_[index_] = values.Count();
    return *this;
}

}  // namespace bermwise::project
