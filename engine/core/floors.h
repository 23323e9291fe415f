// engine/core/floors.h - the smallest values the engine lets a physical quantity take where a
// logarithm, a division or a comparison would otherwise meet zero or rounding.
#pragma once

namespace bermwise::engine {

/// Effective stresses entering a logarithm are floored here.
inline constexpr double kSmallestStress = 0.0001;
/// The thinnest element or thickness a compression rule divides by or multiplies with [m].
inline constexpr double kSmallestThickness = 0.0001;
/// A stress this close below its yield stress counts as at it.
inline constexpr double kYieldTolerance = 0.0001;

}  // namespace bermwise::engine
