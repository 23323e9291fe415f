// project/table.h - a growable table numbered from 1, as the host numbers its layers, stages,
// loads and result rows.
#pragma once

#include <stdexcept>
#include <utility>
#include <vector>

namespace bermwise::project {

/// Thrown by a table for an index outside 1..Count(). In the engine it is a fault of the
/// running phase; elsewhere it is our own bug.
class TableIndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

/// Entries 1..Count(), owned by the table; copying copies them.
template <class T>
class Table {
public:
    Table() = default;
    explicit Table(int count) : items_(count > 0 ? static_cast<std::size_t>(count) : 0) {}

    [[nodiscard]] int Count() const noexcept { return static_cast<int>(items_.size()); }
    [[nodiscard]] bool Empty() const noexcept { return items_.empty(); }

    /// Entry i (1-based); TableIndexError outside 1..Count().
    T& operator()(int i) { return items_[Checked(i)]; }
    const T& operator()(int i) const { return items_[Checked(i)]; }

    /// Grows or shrinks to count entries, keeping the entries below it; new entries are T{}.
    void Resize(int count) { items_.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }
    void Reserve(int count) {
        if (count > 0) items_.reserve(static_cast<std::size_t>(count));
    }
    void Clear() noexcept { items_.clear(); }
    T& Append(T value) { return items_.emplace_back(std::move(value)); }

    auto begin() noexcept { return items_.begin(); }
    auto end() noexcept { return items_.end(); }
    auto begin() const noexcept { return items_.begin(); }
    auto end() const noexcept { return items_.end(); }
    [[nodiscard]] T* data() noexcept { return items_.data(); }
    [[nodiscard]] const T* data() const noexcept { return items_.data(); }

    friend bool operator==(const Table&, const Table&) = default;

private:
    std::size_t Checked(int i) const {
        if (i < 1 || i > Count()) throw TableIndexError("table index outside 1..Count()");
        return static_cast<std::size_t>(i - 1);
    }
    std::vector<T> items_;
};

}  // namespace bermwise::project
