// report/report.cpp - the design part from calculations in memory, its rows, and the charts.
#include "report/report.h"

#include <algorithm>
#include <cmath>

#include "project/kinds.h"
#include "report/report_words.h"

namespace bermwise::report {
namespace {

// How much later than the project has it a surcharge may come off in the search.
constexpr double kLongestWaitDays = 10 * design::kDaysPerYear;

// The loop runs to LoadCount rather than to the size of Loads, so LoadCount must not exceed the
// entries Loads holds.
bool TakesFillAway(const project::StageRecord& stage) {
    for (int l = 1; l <= stage.LoadCount; ++l) {
        if (project::LoadKindOf(stage.Loads(l).Kind) == project::LoadKind::Removal) return true;
    }
    return false;
}

// NaN is how a figure says it was not reached; it has to be caught here, before the number is
// formatted and given its unit.
std::string Days(double days, const Words& words) {
    return std::isnan(days) ? std::string(kNotReached) : Fixed(days, 1) + " " + words.day;
}

std::string Metres(double metres) {
    return std::isnan(metres) ? std::string(kNotReached) : Fixed(metres, 4) + " m";
}

}  // namespace

DesignPart CalculateDesignPart(const project::ProjectData& project, const std::string& csvPath,
                               const design::DesignOptions& options,
                               std::optional<double> allowedResidual) {
    DesignPart part;
    part.figures = design::CalculateDesignFigures(project, csvPath, options);
    // The removal search needs figures without an engine fault, since its time limit is built on
    // their LastDay. PlannedRemovalDay is tested for presence, not for its value, so a planned day
    // of 0 still counts. Otherwise removal stays empty and allowedResidual stays 0.
    if (part.figures.EngineError == 0 && allowedResidual && PlannedRemovalDay(project)) {
        part.allowedResidual = *allowedResidual;
        part.removal = design::EarliestRemovalDay(project, csvPath, *allowedResidual, options.Years,
                                                  part.figures.LastDay + kLongestWaitDays);
    }
    return part;
}

std::int16_t DesignError(const DesignPart& part) noexcept {
    // A removal exists only when the figures came out with error 0, so the two codes never
    // compete.
    if (part.figures.EngineError != 0) return part.figures.EngineError;
    return part.removal ? part.removal->EngineError : std::int16_t{0};
}

std::optional<double> PlannedRemovalDay(const project::ProjectData& project) {
    std::optional<double> day;
    double start = 0;
    for (int j = 1; j <= project.Process.StageCount; ++j) {
        // Each later removal stage overwrites day, so the last one wins. start grows only after
        // the test and is therefore the stage's first day: with stages of 30, 60 and 90 days and a
        // removal in the third, the result is 30 + 60 = 90.
        const project::StageRecord& stage = project.Process.Stages(j);
        // A removal in the first stage takes away no surcharge: nothing was placed before it.
        if (j >= 2 && TakesFillAway(stage)) day = start;
        start += static_cast<double>(stage.Days);
    }
    return day;
}

std::vector<FigureRow> DesignFigureRows(const DesignPart& part, const project::ProjectData& project,
                                        double years, Language language) {
    const Words& words = WordsOf(language);
    const design::DesignFigures& f = part.figures;
    std::vector<FigureRow> rows = {
        {words.finalSettlement, Metres(f.FinalSettlement)},
        {words.t50, Days(f.T50, words)},
        {words.t90, Days(f.T90, words)},
        {words.t95, Days(f.T95, words)},
    };
    for (const design::ResidualRow& row : f.Residual) {
        std::string caption = ResidualCaption(row.Years, words);
        // This is an exact comparison of doubles: years must be the very value held in the row, or
        // no row gets the mark.
        if (row.Years == years) caption += words.chosenMark;
        rows.push_back({caption, Metres(row.Settlement)});
    }
    if (const std::optional<double> planned = PlannedRemovalDay(project)) {
        rows.push_back({words.plannedRemoval, Days(*planned, words)});
    }
    if (part.removal) {
        rows.push_back({words.earliestRemoval, part.removal->Found ? Days(part.removal->Day, words)
                                                                   : std::string(kNotReached)});
    }
    return rows;
}

plot::StepCurves StepCurvesOf(const engine::StepHistory& h, const project::ProjectData& data,
                              double lastDay) {
    // The steps kept are the leading ones up to and including lastDay: times 0, 10, 20, 30 with
    // lastDay 20 keep three. Counting stops at the first later time, so Time must ascend, and the
    // other series need at least as many entries as are kept.
    plot::StepCurves curves;
    std::size_t steps = 0;
    while (steps < h.Steps() && h.Time[steps] <= lastDay) ++steps;
    const auto first = [steps](const std::vector<double>& v) {
        return std::vector<double>(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(steps));
    };
    curves.time = first(h.Time);
    curves.settlement = first(h.Settlement);
    curves.surface = first(h.Surface);
    curves.fill = first(h.FillThickness);
    curves.layerCount = h.LayerCount;
    // LayerSettlement holds LayerCount values for each step, one step after another, so three
    // steps of four layers are its first 12 values.
    curves.layerCompression.assign(
        h.LayerSettlement.begin(),
        h.LayerSettlement.begin() +
            static_cast<std::ptrdiff_t>(steps * static_cast<std::size_t>(h.LayerCount)));
    const project::LayerSection& layers = data.Layers;
    for (int b = 1; b <= h.LayerCount; ++b) {
        // A layer without a model gets an empty name, which keeps layerNames as long as
        // layerCount.
        curves.layerNames.push_back(b <= layers.Models.Count() ? layers.Models(b).Label
                                                               : std::string());
    }
    return curves;
}

plot::StepCurves StepCurvesOf(const design::DesignFigures& figures,
                              const project::ProjectData& data) {
    plot::StepCurves curves = StepCurvesOf(figures.History, data, figures.LastDay);
    // Zero, a negative value or NaN leaves the curves' own default in place.
    if (figures.FinalSettlement > 0) curves.finalSettlement = figures.FinalSettlement;
    return curves;
}

std::vector<ReportChart> ReportCharts(const project::ProjectData& project,
                                      plot::ChartOptions options, const DesignPart& design) {
    // options keeps a pointer to this local, so it must live until the loop ends. options itself
    // is a copy, and the caller's stays unchanged.
    const plot::StepCurves curves = StepCurvesOf(design.figures, project);
    if (options.curves == nullptr) options.curves = &curves;
    std::vector<ReportChart> charts;
    for (const plot::ChartKind kind : plot::kAllCharts) {
        const plot::Chart chart = plot::BuildChart(kind, project, options);
        ReportChart shown{chart.title, {}, {}};
        if (plot::CanDraw(kind, project, options)) {
            // Each chart's clip paths under a name of its own: the page holds them all.
            std::string prefix = "chart";
            // The number is the chart's position, counting those that could not be drawn: if the
            // second has only a note, the third is still "chart3-plot".
            prefix += std::to_string(charts.size() + 1);
            prefix += "-plot";
            shown.svg = plot::RenderChart(chart, prefix);
        } else {
            shown.note = WordsOf(options.language).noResults;
        }
        charts.push_back(std::move(shown));
    }
    return charts;
}

}  // namespace bermwise::report
