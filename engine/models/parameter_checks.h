// engine/models/parameter_checks.h - the check of one soil parameter, by its letter: what every
// model's input check is made of, and the record of the values a layer's checks refuse.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/input_fault.h"

namespace bermwise::engine {

/// 0 when value passes (greater than 0, or with allowZero 0 or greater; NaN never passes), else
/// the code of the check letter ("MV", "CV", "CC", "D", ...). With allowZero only "E0" has a
/// code of its own; an unknown letter gives 9999.
[[nodiscard]] std::int16_t CheckValue(double value, std::string_view letter, bool allowZero);

/// A parameter the host keeps as a 32-bit float, checked as the double it widens to.
inline double Widened(float value) { return static_cast<double>(value); }

/// The rules of CheckValue in the words a fault names them with.
inline constexpr char kPositiveRule[] = "0 より大きい値が必要です";
inline constexpr char kNotNegativeRule[] = "0 以上の値が必要です";

/// The checks of one layer: every refused value becomes a fault of the layer (its number and
/// label) in the list, in the order the checks run, and the checks go on after it, so that the
/// first fault is the one a calculation stops with and the others are there to be listed.
class LayerChecks {
public:
    LayerChecks(InputFaults& faults, int layer, std::string_view name)
        : faults_(faults), layer_(layer), name_(name), first_(faults.size()) {}

    /// CheckValue of value by its letter; a failure is a fault of key (the project file's key,
    /// or the words that say which entry of a list). True when the value passes.
    bool Value(double value, std::string_view letter, bool allowZero, std::string_view key) {
        const std::int16_t code = CheckValue(value, letter, allowZero);
        if (code == 0) return true;
        Add(code, key, ValueText(value), allowZero ? kNotNegativeRule : kPositiveRule);
        return false;
    }
    /// A fault of the layer that is no single parameter's (a list too short, a weight).
    void Add(std::int16_t code, std::string_view key, std::string value, std::string_view rule) {
        InputFault fault;
        fault.Code = code;
        fault.Layer = layer_;
        fault.Name = std::string(name_);
        fault.Key = std::string(key);
        fault.Value = std::move(value);
        fault.Rule = std::string(rule);
        faults_.push_back(std::move(fault));
    }
    /// A warning of the layer: a value that calculates but is almost certainly not meant.
    void Warn(std::string_view key, std::string value, std::string_view rule) {
        Add(0, key, std::move(value), rule);
    }
    /// No fault of this layer yet: what a check derives counts only for a layer whose checks
    /// so far have passed, as the calculation stops at its first fault.
    [[nodiscard]] bool Passed() const noexcept { return faults_.size() == first_; }

private:
    InputFaults& faults_;
    int layer_;
    std::string_view name_;
    std::size_t first_;
};

}  // namespace bermwise::engine
