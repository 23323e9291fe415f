// shell/result_list.h - what a run of an entry shows: the window's result list (also printed by
// the console program's seek) and the lines of its calculations.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "project/project.h"
#include "shell/fill_load.h"
#include "shell/goal_seek_strategy.h"

namespace bermwise::shell {

/// One row of the result list: caption, value text and the key of its icon ("file",
/// "success", "error", "standard").
struct ResultRow {
    std::string caption;
    std::string value;
    std::string icon;
    friend bool operator==(const ResultRow&, const ResultRow&) = default;
};

/// Value text of the settlement row when the project holds no result value to show.
inline constexpr char kNoSettlement[] = "-";

/// The result list after a run of `calculations` calculations on the fill load `fill` of
/// project, whose last calculation reached `surface` [m] against target with allowedError: six
/// rows (input height, stage, remaining difference, final surface elevation, settlement of the
/// last result step, number of calculations), values in FormatReal(…, 3, true) or decimal
/// digits. Without a first value in the last result step the settlement row shows
/// kNoSettlement.
[[nodiscard]] std::array<ResultRow, 6> ShowResults(std::int32_t calculations, FillLoadRef fill,
                                                   double surface, float target, float allowedError,
                                                   const project::ProjectData& project);

/// Calculation k (from 1) of a goal seek as its history shows it: k, the signed height, the
/// surface and surface - target, the numbers in FormatReal(…, 6, false).
[[nodiscard]] std::array<std::string, 4> HistoryFields(std::size_t k, const SeekPoint& point,
                                                       float target);

}  // namespace bermwise::shell
