// project/value_conversion.h - the project reader's conversions of a value text to a field.
//
// Each gives nullopt when the value cannot be held by the field (out of range, not finite); the
// reader then skips the line and the field keeps what it held. The numeric reading itself is the
// lenient one the host uses (blanks ignored, the first other character ends the number, no digit
// reads as 0), so "gw=9.8kN" is 9.8 and "gw=" is 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/key_value.h"

namespace bermwise::project {

/// The nearest 32-bit float; nullopt when the number is not finite or outside the float range.
std::optional<float> RealValue(std::string_view text);
/// The 64-bit number itself; nullopt when it is not finite ("1e999").
std::optional<double> DoubleValue(std::string_view text);
/// The nearest 32-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<std::int32_t> LongValue(std::string_view text);
/// The nearest 16-bit integer, halves to the even neighbour; nullopt outside the range.
std::optional<std::int16_t> ShortValue(std::string_view text);
/// Read as a 32-bit integer first (so out of range fails); any non-zero value is true (-1).
std::optional<text::Flag> FlagValue(std::string_view text);
/// The text as the line syntax gives it; never fails.
std::optional<std::string> TextValue(std::string_view text);

/// The items of comma lists (text::SplitListViews) with a room per list: views into the list's
/// text, so the thousands of numbers of a result list are read where they lie, and no
/// allocation once the first list has been split.
class ListItems {
public:
    /// Splits value and returns its first min(found, room) items, valid until the next Split
    /// and as long as value is.
    std::span<const std::string_view> Split(std::string_view value, std::size_t room);

private:
    std::vector<std::string_view> items_;
};

/// Every item as a real (RealValue) into out, resized to items.size(). False as soon as one
/// item does not convert: the reader skips the whole list, so a table is never half replaced.
[[nodiscard]] bool RealItems(std::span<const std::string_view> items, std::vector<float>& out);

}  // namespace bermwise::project
