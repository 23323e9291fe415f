// project/result_rows.h - the element rows of one output step in one block of floats.
#pragma once

#include <vector>

#include "project/table.h"

namespace bermwise::project {

/// Count() rows numbered from 1, each holding up to some number of values (a row the file did
/// not fill is empty), stored as one block of Count() x width floats and a count per row: an
/// output step of 999 elements is two allocations instead of a thousand. A row is reached
/// through a small view that reads and writes the block; rows grow as tables do (the block
/// widens when a row outgrows it). Indexes outside 1..Count() are a TableIndexError, as in
/// every table.
class ResultRows {
public:
    class Row;
    class ConstRow;

    ResultRows() = default;
    /// rows empty rows.
    explicit ResultRows(int rows) { Resize(rows); }
    /// The rows of a table of rows, for results built row by row.
    ResultRows(const Table<Table<float>>& rows);  // NOLINT: converts on purpose

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(counts_.size()); }
    [[nodiscard]] bool Empty() const noexcept { return counts_.empty(); }
    /// Grows or shrinks to rows rows, keeping the rows below it; new rows are empty.
    void Resize(int rows);
    void Clear() noexcept {
        counts_.clear();
        block_.clear();
    }
    /// A new last row holding the values of row.
    void Append(const Table<float>& row);
    /// rows rows of width zeros each; the block is kept when it already has the room.
    void Shape(int rows, int width);
    /// As Shape, for a caller that sets every value next: where the rows already are width
    /// wide, the values they hold are left as they are instead of cleared (new room is zero).
    void ShapeForFilling(int rows, int width);
    /// rows rows, the first `filled` holding width values each from values (row-major), the
    /// others empty.
    void Assign(int rows, int width, int filled, const float* values);

    Row operator()(int i);
    ConstRow operator()(int i) const;

    friend bool operator==(const ResultRows& a, const ResultRows& b);

private:
    std::size_t Checked(int i) const {
        if (i < 1 || i > Count()) throw TableIndexError("result row outside 1..Count()");
        return static_cast<std::size_t>(i - 1);
    }
    /// Makes every row room for width values, keeping what they hold.
    void Widen(int width);

    int width_ = 0;
    std::vector<float> block_;  // row r (from 0) at r * width_
    std::vector<int> counts_;   // values held by each row
};

/// A row of ResultRows, valid as long as the rows are not resized or cleared.
class ResultRows::Row {
public:
    [[nodiscard]] int Count() const noexcept { return rows_->counts_[index_]; }
    [[nodiscard]] bool Empty() const noexcept { return Count() == 0; }
    /// Value c (1-based); TableIndexError outside 1..Count().
    float& operator()(int c) const {
        if (c < 1 || c > Count()) throw TableIndexError("result value outside 1..Count()");
        return data()[c - 1];
    }
    [[nodiscard]] float* data() const noexcept {
        return rows_->block_.data() + index_ * static_cast<std::size_t>(rows_->width_);
    }
    float* begin() const noexcept { return data(); }
    float* end() const noexcept { return data() + Count(); }
    void Append(float value);
    /// count values; new ones are 0.
    void Resize(int count);
    void Clear() const noexcept { rows_->counts_[index_] = 0; }
    /// The row holds the values of values, no more.
    const Row& operator=(const Table<float>& values) const;
    operator ConstRow() const noexcept;  // NOLINT: a row reads as a read-only row

private:
    friend class ResultRows;
    Row(ResultRows* rows, std::size_t index) : rows_(rows), index_(index) {}
    ResultRows* rows_;
    std::size_t index_;
};

/// A read-only row of ResultRows.
class ResultRows::ConstRow {
public:
    [[nodiscard]] int Count() const noexcept { return rows_->counts_[index_]; }
    [[nodiscard]] bool Empty() const noexcept { return Count() == 0; }
    const float& operator()(int c) const {
        if (c < 1 || c > Count()) throw TableIndexError("result value outside 1..Count()");
        return data()[c - 1];
    }
    [[nodiscard]] const float* data() const noexcept {
        return rows_->block_.data() + index_ * static_cast<std::size_t>(rows_->width_);
    }
    const float* begin() const noexcept { return data(); }
    const float* end() const noexcept { return data() + Count(); }

private:
    friend class ResultRows;
    ConstRow(const ResultRows* rows, std::size_t index) : rows_(rows), index_(index) {}
    const ResultRows* rows_;
    std::size_t index_;
};

inline ResultRows::Row::operator ConstRow() const noexcept { return {rows_, index_}; }

/// Rows are equal when they hold the same values.
bool operator==(ResultRows::ConstRow a, ResultRows::ConstRow b);

inline ResultRows::Row ResultRows::operator()(int i) { return {this, Checked(i)}; }
inline ResultRows::ConstRow ResultRows::operator()(int i) const { return {this, Checked(i)}; }

}  // namespace bermwise::project
