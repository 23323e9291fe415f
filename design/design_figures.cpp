// design/design_figures.cpp - the continued calculation, the degree of consolidation, the
// residual settlement and the search for the removal day.
#include "design/design_figures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/control/calculation.h"
#include "project/kinds.h"

namespace bermwise::design {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A calculation counts its steps in 16 bits.
constexpr long long kMostSteps = INT16_MAX;

// A stage with zero or negative divisions counts as one step, so StepLengthOf never divides by
// zero and StepsOf counts at least one step per stage.
int DivisionsOf(const project::StageRecord& stage) {
    return stage.TimeDivisions <= 0 ? 1 : stage.TimeDivisions;
}

// Adds in 64 bits because each stage holds a 32-bit count. The sum may exceed kMostSteps, and
// ContinuedProject then sees a room of zero or less.
long long StepsOf(const project::ProjectData& project) {
    long long steps = 0;
    for (int j = 1; j <= project.Process.StageCount; ++j)
        steps += DivisionsOf(project.Process.Stages(j));
    return steps;
}

// 30 days in 10 divisions give 3 days. A stage without days gives 1 day, so callers can divide by
// the result and a continued stage moves forward in time.
double StepLengthOf(const project::StageRecord& stage) {
    const double length = static_cast<double>(stage.Days) / DivisionsOf(stage);
    return length > 0 ? length : 1.0;
}

bool Has(const project::StageRecord& stage, project::LoadKind kind) {
    for (int l = 1; l <= stage.LoadCount; ++l)
        if (project::LoadKindOf(stage.Loads(l).Kind) == kind) return true;
    return false;
}

// Searches from the last stage back, so with several removals the last one counts. Stage 1 is left
// out because a removal needs a waiting stage before it whose length can change; 0 means there is
// none.
int RemovalStageOf(const project::ProjectData& project) {
    for (int j = project.Process.StageCount; j >= 2; --j)
        if (Has(project.Process.Stages(j), project::LoadKind::Removal)) return j;
    return 0;
}

// The settlement rate over the last step [m/day].
double EndRate(const engine::StepHistory& history) {
    const std::size_t n = history.Steps();
    // A rate needs two steps. NaN fails every comparison, so a history too short to judge is never
    // taken as settled.
    if (n < 2) return kNaN;
    const double dt = history.Time[n - 1] - history.Time[n - 2];
    return dt > 0 ? (history.Settlement[n - 1] - history.Settlement[n - 2]) / dt : kNaN;
}

std::int16_t CalculateInMemory(const project::ProjectData& project, const std::string& csvPath,
                               engine::StepHistory& history) {
    // The engine gets its own copy, so the caller's project stays as it was for the next trial
    // calculation.
    project::ProjectData copy = project;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    return engine::CalculateProject(csvPath, copy, options).EngineError;
}

}  // namespace

double LastDayOf(const project::ProjectData& project) {
    double day = 0;
    for (int j = 1; j <= project.Process.StageCount; ++j)
        day += static_cast<double>(project.Process.Stages(j).Days);
    return day;
}

// Later stages override earlier ones, and within a stage fill or removal goes before a water head.
// With stages of 10, 20 and 30 days, fill in the first and a water head in the third (10
// divisions), change becomes 10, then 30 + 3 = 33.
double LastLoadChangeDayOf(const project::ProjectData& project) {
    double start = 0;
    double change = 0;
    for (int j = 1; j <= project.Process.StageCount; ++j) {
        const project::StageRecord& stage = project.Process.Stages(j);
        const double end = start + static_cast<double>(stage.Days);
        if (Has(stage, project::LoadKind::Fill) || Has(stage, project::LoadKind::Removal)) {
            change = end;
        } else if (Has(stage, project::LoadKind::WaterHead)) {
            change = start + StepLengthOf(stage);
        }
        start = end;
    }
    return change;
}

project::ProjectData ContinuedProject(const project::ProjectData& project, double untilDay) {
    const int count = project.Process.StageCount;
    const double lastDay = LastDayOf(project);
    if (count < 1 || untilDay <= lastDay) return project;
    const project::StageRecord& last = project.Process.Stages(count);
    const double length = StepLengthOf(last);
    // Steps left under the 16-bit limit: a project of 1000 steps leaves 31767.
    const long long room = kMostSteps - StepsOf(project);
    // One step more than the days need: the steps' sum in the engine's arithmetic may fall
    // short of untilDay by a rounding.
    const long long wanted = static_cast<long long>(std::ceil((untilDay - lastDay) / length)) + 1;
    // From day 60 to day 100 in steps of 3 days: 40 / 3 rounds up to 14, plus one is 15 steps,
    // ending on day 105. When room is the smaller, the continued project ends before untilDay, so
    // callers must allow for a history that stops short.
    const long long steps = std::min(room, wanted);
    if (steps < 1) return project;

    project::ProjectData continued = project;
    project::StageRecord stage;
    stage.Label = "continued";
    // Days and TimeDivisions are set together so that their quotient stays the last stage's step
    // length.
    stage.Days = static_cast<float>(static_cast<double>(steps) * length);
    stage.TimeDivisions = static_cast<std::int32_t>(steps);
    stage.ResultFlag = 0;
    for (int l = 1; l <= last.LoadCount; ++l) {
        // A fill or removal load copied here would be applied a second time; only the water heads
        // carry on.
        if (project::LoadKindOf(last.Loads(l).Kind) != project::LoadKind::WaterHead) continue;
        stage.Loads.Append(last.Loads(l));
        ++stage.LoadCount;
    }
    continued.Process.Stages.Append(std::move(stage));
    // The loops over stages run to StageCount, not to the size of Stages, so an appended stage
    // counts only once this is raised too.
    continued.Process.StageCount = count + 1;
    return continued;
}

namespace {

// From the origin (0, 0) along the steps: where `along` first reaches `at`, `other`
// interpolated linearly between the steps around it; NaN when it never does.
double Across(const std::vector<double>& along, const std::vector<double>& other, double at) {
    double beforeAlong = 0;
    double beforeOther = 0;
    for (std::size_t k = 0; k < along.size() && k < other.size(); ++k) {
        // A plain scan from the start, since settlement need not rise at every step: the first
        // crossing is wanted, and a binary search would need sorted values.
        if (along[k] >= at) {
            // Only the first step can get here, when it has not risen above the origin and `at` is
            // no higher; a later step follows one that fell short of `at`. It keeps the division
            // below from a zero divisor.
            if (along[k] <= beforeAlong) return other[k];
            // Between (10, 0.2) and (20, 0.3), at = 15 gives 0.2 + 0.1 * 5 / 10 = 0.25.
            return beforeOther +
                   (other[k] - beforeOther) * (at - beforeAlong) / (along[k] - beforeAlong);
        }
        beforeAlong = along[k];
        beforeOther = other[k];
    }
    return kNaN;
}

}  // namespace

double SettlementAt(const engine::StepHistory& history, double day) {
    return Across(history.Time, history.Settlement, day);
}

// The inverse of SettlementAt: the same scan with the two series exchanged.
double DayReaching(const engine::StepHistory& history, double settlement) {
    return Across(history.Settlement, history.Time, settlement);
}

DesignFigures CalculateDesignFigures(const project::ProjectData& project,
                                     const std::string& csvPath, const DesignOptions& options) {
    DesignFigures figures;
    figures.LastDay = LastDayOf(project);
    figures.LastLoadChangeDay = LastLoadChangeDayOf(project);
    figures.FromDay = options.FromDay < 0 ? figures.LastDay : options.FromDay;

    // Sorted so that years.back() is the longest span and sets how far to calculate. Years = 5
    // gives 1, 3, 5, 10, 30; Years = 10 adds no second row.
    std::vector<double> years = {1, 3, 10, 30};
    if (options.Years > 0) years.push_back(options.Years);
    std::sort(years.begin(), years.end());
    years.erase(std::unique(years.begin(), years.end()), years.end());

    // Far enough for the longest residual asked for; once more up to the most steps a
    // calculation holds while the surface still settles.
    const double until = figures.FromDay + years.back() * kDaysPerYear;
    figures.EngineError =
        CalculateInMemory(ContinuedProject(project, until), csvPath, figures.History);
    // Written as a negated "less than" so that a NaN rate also asks for the longer calculation;
    // ">=" would be false for NaN and skip it.
    if (figures.EngineError == 0 && !(std::fabs(EndRate(figures.History)) < kNegligibleRate)) {
        const double further = std::numeric_limits<double>::max();
        figures.EngineError =
            CalculateInMemory(ContinuedProject(project, further), csvPath, figures.History);
    }
    const engine::StepHistory& history = figures.History;
    // On a fault the times are NaN, which the table prints as empty, and Residual stays without
    // rows.
    if (figures.EngineError != 0 || history.Steps() == 0) {
        figures.T50 = figures.T90 = figures.T95 = kNaN;
        return figures;
    }
    figures.EndDay = history.Time.back();
    // Taken from the last step even when the surface still settles; FinalReached tells the two
    // cases apart.
    figures.FinalSettlement = history.Settlement.back();
    figures.FinalReached = std::fabs(EndRate(history)) < kNegligibleRate;

    const auto after = [&](double degree) {
        const double day = DayReaching(history, degree * figures.FinalSettlement);
        // The NaN test must come first, since std::max(0.0, NaN) gives 0.0 and a degree never
        // reached would read as reached at once. A degree reached before the last load change, say
        // on day 25 with the change on day 33, gives 0 rather than -8.
        return std::isnan(day) ? kNaN : std::max(0.0, day - figures.LastLoadChangeDay);
    };
    figures.T50 = after(0.50);
    figures.T90 = after(0.90);
    figures.T95 = after(0.95);

    const double from = SettlementAt(history, figures.FromDay);
    for (const double y : years) {
        // NaN past the end of the history carries through the subtraction, which marks the row as
        // not reached.
        const double to = SettlementAt(history, figures.FromDay + y * kDaysPerYear);
        figures.Residual.push_back({y, to - from});
    }
    return figures;
}

// Changes the length of the stage before the removal in a copy, then calculates the whole project
// anew and reads two settlements from its history.
double ResidualWithRemovalOn(const project::ProjectData& project, const std::string& csvPath,
                             double day, double years, std::int16_t& error) {
    error = 0;
    const int removal = RemovalStageOf(project);
    if (removal == 0) return kNaN;
    project::ProjectData moved = project;
    // A reference into the copy, so the edits below reach the calculation. The index is at least 1
    // because RemovalStageOf returns 2 or more here.
    project::StageRecord& waiting = moved.Process.Stages(removal - 1);
    double start = 0;
    for (int j = 1; j < removal - 1; ++j)
        start += static_cast<double>(project.Process.Stages(j).Days);
    // Must be read before Days and TimeDivisions are overwritten below.
    const double length = StepLengthOf(waiting);
    const double days = day - start;
    if (days <= 0) return kNaN;
    // With steps of 3 days, 40 days give 13 steps of about 3.08 days; a single day rounds to 0 and
    // is raised to 1.
    const auto steps = std::max<long long>(1, std::llround(days / length));
    waiting.Days = static_cast<float>(days);
    waiting.TimeDivisions = static_cast<std::int32_t>(steps);

    // The later stages keep their lengths, so the opening day moves along with the removal day.
    const double opening = LastDayOf(moved);
    engine::StepHistory history;
    error = CalculateInMemory(ContinuedProject(moved, opening + years * kDaysPerYear), csvPath,
                              history);
    if (error != 0) return kNaN;
    return SettlementAt(history, opening + years * kDaysPerYear) - SettlementAt(history, opening);
}

// Every probe is a full calculation, so the range is halved rather than walked: ends 400 days
// apart cost two probes and at most nine more.
RemovalDay EarliestRemovalDay(const project::ProjectData& project, const std::string& csvPath,
                              double allowed, double years, double latestDay) {
    RemovalDay found;
    const int removal = RemovalStageOf(project);
    if (removal == 0) return found;
    double start = 0;
    for (int j = 1; j < removal - 1; ++j)
        start += static_cast<double>(project.Process.Stages(j).Days);

    // NaN counts as not holding. EngineError is rewritten by each probe, so it speaks for the
    // latest one only.
    const auto holds = [&](double day, double& residual) {
        residual = ResidualWithRemovalOn(project, csvPath, day, years, found.EngineError);
        return found.EngineError == 0 && !std::isnan(residual) && residual <= allowed;
    };
    // Bisection on whole days: low never holds (or is the earliest day), high holds.
    auto low = static_cast<long long>(std::floor(start)) + 1;
    auto high = static_cast<long long>(std::ceil(latestDay));
    double residual = 0;
    // The latest day goes first: as the residual is taken to shrink with time, no earlier day can
    // hold if this one does not.
    if (high < low || !holds(static_cast<double>(high), residual)) return found;
    double highResidual = residual;
    if (holds(static_cast<double>(low), residual)) {
        found.Found = true;
        found.Day = static_cast<double>(low);
        found.Residual = residual;
        // No day before low is searched, so there is no residual to report; FormatDesignTable
        // leaves the remark out on NaN.
        found.ResidualDayBefore = kNaN;
        return found;
    }
    double lowResidual = residual;
    // Ends with low and high one day apart, which makes lowResidual the residual for the day
    // before Day.
    while (high - low > 1) {
        const long long middle = low + (high - low) / 2;
        if (holds(static_cast<double>(middle), residual)) {
            high = middle;
            highResidual = residual;
        } else {
            // A fault says nothing about the residual, so the search stops with Found false
            // instead of moving low.
            if (found.EngineError != 0) return found;
            low = middle;
            lowResidual = residual;
        }
    }
    found.Found = true;
    found.Day = static_cast<double>(high);
    found.Residual = highResidual;
    found.ResidualDayBefore = lowResidual;
    return found;
}

namespace {

std::string Fixed(double value, int decimals) {
    if (std::isnan(value)) return "";
    std::array<char, 64> digits{};
    // std::to_chars ignores the locale, so the decimal sign is a point on every machine.
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, decimals);
    return {digits.data(), result.ptr};
}

std::string Line(const std::string& quantity, const std::string& value, const std::string& unit,
                 const std::string& note) {
    return quantity + "\t" + value + "\t" + unit + "\t" + note;
}

}  // namespace

std::vector<std::string> FormatDesignTable(const DesignFigures& figures, const RemovalDay* removal,
                                           double removalYears) {
    std::vector<std::string> lines = {"quantity\tvalue\tunit\tnote"};
    lines.push_back(Line("last_day", Fixed(figures.LastDay, 1), "day", ""));
    lines.push_back(Line("last_load_change", Fixed(figures.LastLoadChangeDay, 1), "day", ""));
    lines.push_back(Line("final_settlement", Fixed(figures.FinalSettlement, 4), "m",
                         figures.FinalReached
                             ? "settling less than 1 mm a year by day " + Fixed(figures.EndDay, 0)
                             : "still settling at day " + Fixed(figures.EndDay, 0) +
                                   ", the last day a calculation reaches"));
    const struct {
        const char* name;
        double days;
    } times[] = {{"t50", figures.T50}, {"t90", figures.T90}, {"t95", figures.T95}};
    for (const auto& t : times) {
        lines.push_back(Line(t.name, Fixed(t.days, 1), "day",
                             std::isnan(t.days) ? "not reached by day " + Fixed(figures.EndDay, 0)
                                                : "after the last load change"));
    }
    for (const ResidualRow& row : figures.Residual) {
        const double to = figures.FromDay + row.Years * kDaysPerYear;
        const std::string span = "day " + Fixed(figures.FromDay, 0) + " to " + Fixed(to, 0);
        // Whole years print without decimals, others with one: 10 gives residual_10y, 2.5 gives
        // residual_2.5y.
        lines.push_back(
            Line("residual_" + Fixed(row.Years, row.Years == std::floor(row.Years) ? 0 : 1) + "y",
                 Fixed(row.Settlement, 4), "m",
                 std::isnan(row.Settlement) ? span + ": beyond day " + Fixed(figures.EndDay, 0) +
                                                  ", the last day a calculation reaches"
                                            : span));
    }
    if (removal != nullptr) {
        const std::string over = Fixed(removalYears, 0) + " years after opening";
        if (removal->Found) {
            std::string note = "residual " + Fixed(removal->Residual, 4) + " m " + over;
            if (!std::isnan(removal->ResidualDayBefore))
                note += "; a day earlier " + Fixed(removal->ResidualDayBefore, 4) + " m";
            lines.push_back(Line("removal_day", Fixed(removal->Day, 0), "day", note));
        } else {
            lines.push_back(Line(
                "removal_day", "", "day",
                "no day within the search keeps the residual " + over + " within the allowance"));
        }
    }
    return lines;
}

}  // namespace bermwise::design
