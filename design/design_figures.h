// design/design_figures.h - what a designer hands in beside the fill height: the degree of
// consolidation of the whole column against time, the days by which it reaches 50, 90 and 95 %
// after the last load change, the residual settlement after the day the road opens, and the
// earliest day a surcharge may come off.
//
// The final settlement is that of the last load: the calculation is continued past the
// project's last day with the loads the last stage leaves in place (its water heads; no more
// fill is placed or taken away) and time steps as long as the last stage's, until the surface
// settles by less than kNegligibleRate or the calculation holds as many steps as it can. The
// degree of consolidation U(t) is the surface settlement at t over that final settlement.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/step_history.h"
#include "project/project.h"

namespace bermwise::design {

/// A settlement rate below this is no settlement any more [m/day]: 1 mm a year.
inline constexpr double kNegligibleRate = 0.001 / 365.0;
/// Days in a year of the residual settlement table.
inline constexpr double kDaysPerYear = 365.0;

/// What the design figures are asked for.
struct DesignOptions {
    /// The day the residual settlement is counted from; negative: the project's last day.
    double FromDay = -1;
    /// Years of the residual settlement asked for beside the table's 1, 3, 10 and 30.
    double Years = 10;
};

/// The residual settlement from the opening day to that day plus Years [m]; NaN when the
/// continued calculation does not reach so far.
struct ResidualRow {
    double Years = 0;
    double Settlement = 0;
};

struct DesignFigures {
    std::int16_t EngineError = 0;  ///< of the continued calculation (0 success)
    double LastDay = 0;            ///< the project's last calculation day
    double LastLoadChangeDay = 0;  ///< the day after which the loads stay as they are
    double EndDay = 0;             ///< the last day of the continued calculation
    double FinalSettlement = 0;    ///< [m], surface, positive downwards
    bool FinalReached = false;     ///< the settlement rate at EndDay is below kNegligibleRate
    /// Days after LastLoadChangeDay at which U reaches 0.5, 0.9, 0.95; NaN when it does not.
    double T50 = 0, T90 = 0, T95 = 0;
    double FromDay = 0;
    std::vector<ResidualRow> Residual;  ///< 1, 3, 10, 30 years and Years, ascending, no repeat
    engine::StepHistory History;        ///< every step of the continued calculation
};

/// The project with one stage more: as long as the last stage's steps allow up to untilDay
/// (never more steps than a calculation holds), with the last stage's water-head loads and
/// neither fill nor removal. A project whose last day is at or after untilDay comes back as it
/// is. The added stage writes no output step.
[[nodiscard]] project::ProjectData ContinuedProject(const project::ProjectData& project,
                                                    double untilDay);

/// The project's last calculation day: the sum of its stages' days.
[[nodiscard]] double LastDayOf(const project::ProjectData& project);

/// The end of the last stage that places or takes away fill, or the end of the first step of
/// the last stage that sets a water head; 0 for a project with no load.
[[nodiscard]] double LastLoadChangeDayOf(const project::ProjectData& project);

/// The surface settlement at `day`, interpolated linearly between the steps (0 at day 0); NaN
/// past the last step.
[[nodiscard]] double SettlementAt(const engine::StepHistory& history, double day);

/// The first day at which the settlement reaches `settlement`, interpolated linearly; NaN when
/// it never does.
[[nodiscard]] double DayReaching(const engine::StepHistory& history, double settlement);

/// The design figures of a project, from calculations in memory (no file is written; csvPath
/// only says where the definitions file is looked for).
[[nodiscard]] DesignFigures CalculateDesignFigures(const project::ProjectData& project,
                                                   const std::string& csvPath,
                                                   const DesignOptions& options);

/// The earliest removal of a surcharge: the day the removal stage starts, moved by lengthening or
/// shortening the stage before it (steps as long as that stage's), at which the residual
/// settlement from the (moved) last day over `years` is within `allowed` [m].
struct RemovalDay {
    std::int16_t EngineError = 0;
    bool Found = false;   ///< false: no surcharge removed, or no day within the search holds
    double Day = 0;       ///< the removal day, a whole day
    double Residual = 0;  ///< the residual settlement with removal on Day [m]
    double ResidualDayBefore = 0;  ///< the same with removal a day earlier [m]
};

/// The residual settlement [m] over `years` from the last day of the project with its removal
/// stage starting on `day`; NaN when the project has no removal or the calculation faults
/// (error then holds the code).
[[nodiscard]] double ResidualWithRemovalOn(const project::ProjectData& project,
                                           const std::string& csvPath, double day, double years,
                                           std::int16_t& error);

/// Searches whole days from the removal stage's earliest possible start (the end of the stage
/// before the waiting stage, plus one day) to `latestDay`, assuming the residual shrinks as the
/// removal comes later.
[[nodiscard]] RemovalDay EarliestRemovalDay(const project::ProjectData& project,
                                            const std::string& csvPath, double allowed,
                                            double years, double latestDay);

/// The design figures as a tab-separated table, one line each, the heading first:
/// "quantity\tvalue\tunit\tnote". Settlements in metres to the millimetre's tenth, days to the
/// tenth; a figure not reached says so in its note and has an empty value. removal may be null
/// (no removal day asked for).
[[nodiscard]] std::vector<std::string> FormatDesignTable(const DesignFigures& figures,
                                                         const RemovalDay* removal,
                                                         double removalYears);

}  // namespace bermwise::design
