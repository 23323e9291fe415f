// engine/core/input_fault.h - where an input check found a value it cannot calculate with, and
// which value: what a person reads beside the code's message, which the host reads unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bermwise::engine {

/// One value an input check refused (Code the check's code), or one it lets through though it
/// is almost certainly not meant (a warning, Code 0). The place is a layer, a stage or neither:
/// then Section names the part of the input it lies in ("[property]", "zizyucons.def").
struct InputFault {
    std::int16_t Code = 0;
    int Layer = 0;        ///< 1.., 0 when the value belongs to no layer
    int Stage = 0;        ///< 1.., 0 when the value belongs to no stage
    std::string Name;     ///< the layer's or the stage's label
    std::string Section;  ///< where a value of neither lies
    std::string Key;      ///< the value's key as the project file spells it ("cv", "upper")
    std::string Value;    ///< the value as the check read it
    std::string Rule;     ///< the rule it breaks, in the system's words
    friend bool operator==(const InputFault&, const InputFault&) = default;
};

using InputFaults = std::vector<InputFault>;

/// The place and the value, for example "層 2 (Ac1): cv = 0 (0 より大きい値が必要です)" or
/// "ステージ 3 (放置): days = -60 (0 以上の値が必要です)"; a label left empty is not shown.
[[nodiscard]] std::string PlaceText(const InputFault& fault);

/// A value as a check read it, in the fewest digits that give it back: a value widened from a
/// 32-bit float in the digits of that float ("0.001", not "0.0010000000474974513").
[[nodiscard]] std::string ValueText(double value);

/// A count or a number of the input that is a whole number.
[[nodiscard]] std::string CountText(long long value);

/// The number and the label of a layer or a stage, as PlaceText names it ("層 2 (Ac1)").
[[nodiscard]] std::string LayerPlace(int layer, std::string_view name);
[[nodiscard]] std::string StagePlace(int stage, std::string_view name);

}  // namespace bermwise::engine
