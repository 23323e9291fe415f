// report/report.h - the printable report a designer hands in: the project with its layers and
// stages, the fill height the goal seek found with its calculations, the design figures
// (final settlement, t50/t90/t95, residual settlement, removal day of a surcharge) and every
// chart, as one self-contained HTML document laid out for A4 paper.
//
// The document carries everything inside itself: UTF-8, the charts as inline SVG, its style
// sheet in the head, no script, no image or font fetched from anywhere, so that it prints the
// same on any machine and may be mailed as one file. Pages break where the document says so:
// the project on the first page, the seek and the design figures on the second, then two
// charts a page, each kept whole.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "design/design_figures.h"
#include "plot/result_charts.h"
#include "plot/step_curves.h"
#include "project/project.h"

namespace bermwise::report {

using plot::Language;

/// One calculation of the goal seek: the signed fill height it calculated and the surface it
/// reached [m].
struct SeekRow {
    double height = 0;
    double surface = 0;
};

/// The goal seek whose fill height the report shows.
struct SeekSummary {
    double target = 0;        ///< target elevation of the surface [m]
    double allowedError = 0;  ///< [m]
    bool converged = false;
    bool unreachable = false;  ///< no fill height reaches the target
    double height = 0;         ///< the signed fill height kept in the project [m]
    double surface = 0;        ///< final surface of the last calculation [m]
    int stage = 0;             ///< the stage of the fill load the seek corrected (from 1)
    std::vector<SeekRow> history;
    /// Under uncertain ground: the probability with which the surface reaches the target and
    /// the number of samples; the surfaces are then the samples' quantile at that probability.
    std::optional<double> probability;
    std::size_t samples = 0;
};

/// The design figures as the report and the chart window show them.
struct DesignPart {
    design::DesignFigures figures;
    /// The earliest removal of the surcharge, when an allowed residual settlement was given.
    std::optional<design::RemovalDay> removal;
    double allowedResidual = 0;  ///< [m], with removal
};

/// What the report is asked to show beside the project.
struct ReportRequest {
    std::string projectName;  ///< the project file's name as the user knows it
    Language language = Language::Japanese;
    std::optional<SeekSummary> seek;
    std::string date;     ///< when the calculation ran, as the clock gives it
    std::string program;  ///< the program's name and version
};

/// One chart of the report: its title and its SVG document, or no document (and the reason
/// in note) when the project's results cannot draw it.
struct ReportChart {
    std::string title;
    std::string svg;
    std::string note;
};

/// The design figures of the project from calculations in memory (no file is written; csvPath
/// says where the definitions file is looked for), with the earliest removal day when
/// allowedResidual is given (searched up to ten years after the project's last day). The
/// figures' EngineError, or the removal's, is not 0 when a calculation faults.
[[nodiscard]] DesignPart CalculateDesignPart(const project::ProjectData& project,
                                             const std::string& csvPath,
                                             const design::DesignOptions& options,
                                             std::optional<double> allowedResidual);

/// The engine's code of the first calculation of the design part that faulted; 0 when none.
[[nodiscard]] std::int16_t DesignError(const DesignPart& part) noexcept;

/// The design figures as caption and value rows (the value with its unit), in the language:
/// final settlement, t50, t90, t95, the residual settlement of each span (the one of
/// options.Years marked), the planned removal day of a surcharge and, when asked for, the
/// earliest. A figure not reached shows "-".
struct FigureRow {
    std::string caption;
    std::string value;
};
[[nodiscard]] std::vector<FigureRow> DesignFigureRows(const DesignPart& part,
                                                      const project::ProjectData& project,
                                                      double years, Language language);

/// The time steps of a calculation up to lastDay as the charts read them, with the project's
/// layer labels.
[[nodiscard]] plot::StepCurves StepCurvesOf(
    const engine::StepHistory& history, const project::ProjectData& project,
    double lastDay = std::numeric_limits<double>::infinity());

/// The steps of the project's own days out of the design figures' continued calculation, with
/// the final settlement it reached, for the charts of every step.
[[nodiscard]] plot::StepCurves StepCurvesOf(const design::DesignFigures& figures,
                                            const project::ProjectData& project);

/// Every chart of plot::kAllCharts drawn from the project's results, in that order; the charts
/// of every step from options.curves, or when it is not set from the steps of the design
/// part's calculation (StepCurvesOf).
[[nodiscard]] std::vector<ReportChart> ReportCharts(const project::ProjectData& project,
                                                    plot::ChartOptions options,
                                                    const DesignPart& design);

/// The day the project's last removal stage starts (the sum of the days before it); nullopt
/// for a project that takes no fill away after its first stage.
[[nodiscard]] std::optional<double> PlannedRemovalDay(const project::ProjectData& project);

/// The report as one HTML document (UTF-8). Every text of the project and the request (labels,
/// the description, the file name) is escaped, so no label can add markup.
[[nodiscard]] std::string ReportHtml(const project::ProjectData& project,
                                     const ReportRequest& request, const DesignPart& design,
                                     double years, std::span<const ReportChart> charts);

/// Text made safe inside an HTML element or a quoted attribute: &, <, >, " and ' as entities,
/// controls and bytes that are not UTF-8 as U+FFFD.
[[nodiscard]] std::string EscapeHtml(std::string_view text);

/// The charts that share one printed page.
inline constexpr int kChartsPerPage = 2;

}  // namespace bermwise::report
