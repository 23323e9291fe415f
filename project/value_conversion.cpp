// project/value_conversion.cpp - value texts to field values.
#include "project/value_conversion.h"

#include <algorithm>
#include <cmath>

#include "text/flag.h"
#include "text/key_value.h"
#include "text/number_text.h"

namespace bermwise::project {
namespace {

// The lenient reading stops at the first character it does not take, so "1e999" or a long run
// of digits can still come back as infinity; no field may hold that.
std::optional<double> FiniteNumber(std::string_view text) {
    const double value = text::NumericValue(text);
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

std::optional<float> RealValue(std::string_view text) {
    const auto value = FiniteNumber(text);
    if (!value) return std::nullopt;
    const auto single = text::ToSingle(*value);
    if (!single || !std::isfinite(*single)) return std::nullopt;
    return single;
}

std::optional<double> DoubleValue(std::string_view text) { return FiniteNumber(text); }

std::optional<std::int32_t> LongValue(std::string_view text) {
    const auto value = FiniteNumber(text);
    if (!value) return std::nullopt;
    return text::ToLong(*value);
}

std::optional<std::int16_t> ShortValue(std::string_view text) {
    const auto value = FiniteNumber(text);
    if (!value) return std::nullopt;
    return text::ToShort(*value);
}

std::optional<text::Flag> FlagValue(std::string_view text) {
    const auto value = LongValue(text);
    if (!value) return std::nullopt;
    return text::ToFlag(*value);
}

std::optional<std::string> TextValue(std::string_view text) { return std::string(text); }

std::span<const std::string_view> ListItems::Split(std::string_view value, std::size_t room) {
    if (items_.size() < room) items_.resize(room);
    const std::int32_t found =
        text::SplitListViews(value, std::span<std::string_view>(items_.data(), room));
    const std::size_t stored = std::min(static_cast<std::size_t>(std::max(found, 0)), room);
    return {items_.data(), stored};
}

bool RealItems(std::span<const std::string_view> items, std::vector<float>& out) {
    out.resize(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The writers' own numbers first: finite and within the float range by their form, so
        // RealValue would give just this float.
        if (double quick = 0.0; text::ShortDecimalValue(items[i], quick)) {
            out[i] = static_cast<float>(quick);
            continue;
        }
        const auto value = RealValue(items[i]);
        if (!value) return false;
        out[i] = *value;
    }
    return true;
}

}  // namespace bermwise::project
