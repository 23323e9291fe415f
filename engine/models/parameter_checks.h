// engine/models/parameter_checks.h - the check of one soil parameter, by its letter: what every
// model's input check is made of.
#pragma once

#include <cstdint>
#include <string_view>

namespace bermwise::engine {

/// 0 when value passes (greater than 0, or with allowZero 0 or greater; NaN never passes), else
/// the code of the check letter ("MV", "CV", "CC", "D", ...). With allowZero only "E0" has a
/// code of its own; an unknown letter gives 9999.
[[nodiscard]] std::int16_t CheckValue(double value, std::string_view letter, bool allowZero);

/// A parameter the host keeps as a 32-bit float, checked as the double it widens to.
inline double Widened(float value) { return static_cast<double>(value); }

}  // namespace bermwise::engine
