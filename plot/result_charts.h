// plot/result_charts.h - the charts of a project's results: settlement of the surface against
// time (linear and log time), surface elevation and fill thickness against time, isochrones of
// the excess pore-water pressure against elevation, and effective and consolidation yield stress
// against elevation at the last output step; in Japanese or English, written as SVG files.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plot/chart.h"
#include "plot/step_curves.h"
#include "project/project.h"

namespace bermwise::plot {

enum class Language { Japanese, English };

enum class ChartKind {
    Settlement,
    SettlementLog,
    Surface,
    Isochrones,
    Stress,
    Consolidation,     ///< degree of consolidation of the column against time (every step)
    ConsolidationLog,  ///< the same on a log time axis
    LayerSettlement,   ///< compression of each layer against time (every step)
};

/// Every chart, in the order "all" writes them.
inline constexpr ChartKind kAllCharts[] = {ChartKind::Settlement,       ChartKind::SettlementLog,
                                           ChartKind::Surface,          ChartKind::Isochrones,
                                           ChartKind::Stress,           ChartKind::Consolidation,
                                           ChartKind::ConsolidationLog, ChartKind::LayerSettlement};

/// The chart's name on the command line and in file names: "settlement", "settlement-log",
/// "surface", "isochrones", "stress", "consolidation", "consolidation-log", "layer-settlement".
[[nodiscard]] std::string_view ChartName(ChartKind kind) noexcept;
/// The chart of that name (exact, lower case); nullopt for any other text.
[[nodiscard]] std::optional<ChartKind> ChartNamed(std::string_view name) noexcept;

/// The most isochrones one chart draws.
inline constexpr int kMostIsochrones = 8;

struct ChartOptions {
    Language language = Language::Japanese;
    /// The target elevation, drawn on the surface chart as a dashed line [m].
    std::optional<double> target;
    /// Times of the isochrones [days]; each takes the output step nearest to it, and 0 (or
    /// less) the t = 0 line (InitialExcessPressures). Empty: the t = 0 line and up to
    /// kMostIsochrones steps chosen evenly in log time.
    std::vector<double> isochroneTimes;
    /// Every time step of a calculation of this project, drawn by the time charts instead of
    /// the stored output steps; null: the charts draw the project's result section. Not owned.
    const StepCurves* curves = nullptr;
    /// Set when the project could not be calculated again for its charts: the time charts then
    /// say under their title that they show the stored output steps only.
    bool storedStepsOnly = false;
    /// The title block's texts as shown: the project file's name, the date and time of the
    /// calculation and the program with its version; the target is written from `target`. No
    /// title block when all three are empty.
    std::string projectFile;
    std::string calculationDate;
    std::string program;
};

/// The text every chart needs and a project without results lacks.
inline constexpr char kNoResults[] = "結果がありません。";

/// True when the project holds at least one output step (the time charts can be drawn).
[[nodiscard]] bool HasResults(const project::ProjectData& project);
/// True when the last output step also holds the element values up to the consolidation yield
/// stress (item 7) for at least one element, on a mesh of at least one element (the depth
/// charts can be drawn).
[[nodiscard]] bool HasElementValues(const project::ProjectData& project);
/// True for the charts of the surface against time (settlement, settlement-log, surface).
[[nodiscard]] bool IsTimeChart(ChartKind kind) noexcept;
/// HasResults for the time charts, HasElementValues for the isochrones and the stress chart;
/// false for the charts of every step (NeedsCurves), which the project alone cannot give.
[[nodiscard]] bool CanDraw(ChartKind kind, const project::ProjectData& project);
/// CanDraw with what the options bring: the charts of every step need options.curves with at
/// least one step, the degree of consolidation also a positive finalSettlement, the settlement
/// of each layer a compression for every step and layer.
[[nodiscard]] bool CanDraw(ChartKind kind, const project::ProjectData& project,
                           const ChartOptions& options);
/// True for the charts drawn only from a calculation's every step (StepCurves), never from the
/// stored results: the degree of consolidation and the settlement of each layer.
[[nodiscard]] bool NeedsCurves(ChartKind kind) noexcept;

/// The output steps (numbers from 1, increasing) that the isochrones show. Without times:
/// every step of positive time when there are at most `most`, else the steps nearest in log
/// time to `most` times spread evenly in log time from the first positive time to the last
/// (the first and the last step always among them; a step nearest to two times counts once).
/// With times: the step nearest to each (in time), each step once, at most `most`.
[[nodiscard]] std::vector<int> IsochroneSteps(const project::ResultSection& results,
                                              std::span<const double> times,
                                              int most = kMostIsochrones);

/// The time of the last output step [days]; 0 without output steps.
[[nodiscard]] double LastResultTime(const project::ResultSection& results);

/// The first of times outside the results: below 0 or after the last output step (beyond a
/// rounding of the stored time); nullopt when every time lies within them.
[[nodiscard]] std::optional<double> TimeOutsideResults(const project::ResultSection& results,
                                                       std::span<const double> times);

/// The initial effective vertical stress at the mid-point of every element of the result mesh
/// (entry e - 1 for element e) [kN/m²], as the element column starts a calculation: the unit
/// weight of the layers above times their thickness, less the buoyancy below the water table
/// (taken at the ground top when the water level stands above it). Empty for a project without
/// layers or a result mesh. A self-weight deposition and a stress file's initial loads, which
/// the column does not know, are not in it.
[[nodiscard]] std::vector<double> InitialEffectiveStresses(const project::ProjectData& project);

/// The t = 0 isochrone: the excess pore-water pressure of the first output step's load placed
/// at once, before any water drains [kN/m²] (entry e - 1 for element e). That load is the total
/// stress the first output step adds to the initial effective stress, sigma' + u - sigma'v0;
/// elements that drain at once (drainage layers, drained boundaries: compression model 0) carry
/// none. For one load placed in the first step, the classic isochrone of t = 0. Empty when the
/// depth charts cannot be drawn or InitialEffectiveStresses is empty.
[[nodiscard]] std::vector<double> InitialExcessPressures(const project::ProjectData& project);

/// The spans of the construction stages in days from the start (stage k from the sum of the
/// days before it to that sum plus its own days), labelled with the stage's label, or
/// "ステージ k" ("Stage k") when it has none. Stages of no length are left out.
[[nodiscard]] std::vector<Band> StageBands(const project::ProjectData& project, Language language);

/// The title block of options; nullopt when they name no project file, date or program.
[[nodiscard]] std::optional<TitleBlock> TitleBlockOf(const ChartOptions& options);

/// The chart of kind from the project's results, without drawing it. A project that cannot
/// draw it (CanDraw false) gives a chart with its title and axes but no series.
[[nodiscard]] Chart BuildChart(ChartKind kind, const project::ProjectData& project,
                               const ChartOptions& options);

/// BuildChart laid out, for a window: its name, its picture and that picture as SVG.
[[nodiscard]] platform::ChartSheet ChartSheetOf(ChartKind kind, const project::ProjectData& project,
                                                const ChartOptions& options);

/// BuildChart drawn: the SVG document text.
[[nodiscard]] std::string ChartSvg(ChartKind kind, const project::ProjectData& project,
                                   const ChartOptions& options);

/// Replaces the file at path whole with the SVG text (UTF-8) through the platform's safe
/// replacement; false leaves an existing file as it was.
[[nodiscard]] bool WriteChartFile(const std::string& path, std::string_view svg);

/// A time or a stress for a label, in plain digits without an exponent: whole numbers from 1000
/// on ("12346"), four significant digits below ("30", "1.234", "455.5", "0.01").
[[nodiscard]] std::string ShortNumber(double value);

}  // namespace bermwise::plot
