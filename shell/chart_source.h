// shell/chart_source.h - what a project's charts are drawn from: the project calculated once
// more in memory (no file written, the project and its stored results left as they are) with
// every time step kept for the time charts, or its stored output steps with a note when it
// cannot be calculated; and the title block of every sheet.
#pragma once

#include <optional>
#include <string>

#include "plot/result_charts.h"
#include "plot/step_curves.h"
#include "project/project.h"

namespace bermwise::shell {

struct ChartSource {
    /// Every time step of the calculation; nullopt when the project could not be calculated.
    std::optional<plot::StepCurves> curves;
    /// The project holding that calculation's output steps (what the depth charts read), so
    /// that a project saved without results is drawn all the same; nullopt without curves.
    std::optional<project::ProjectData> calculated;
    std::string failure;           ///< the engine's message when it could not, else empty
    std::int16_t engineError = 0;  ///< the engine's code when it could not, else 0
    std::string date;              ///< local date and time of the calculation, empty without one
};

/// Calculates a copy of the project at projectPath in memory: no result file is made and no
/// file changes (the definitions file is looked for beside the project, as the calculation
/// that wrote the results looked for it).
[[nodiscard]] ChartSource CalculateChartSource(const project::ProjectData& project,
                                               const std::string& projectPath);

/// The options of the charts of the project at projectPath drawn from source: its curves (the
/// source must outlive the options), and a title block of the project file's name, the target,
/// the date and the program with its version; a source without curves is noted on the charts.
[[nodiscard]] plot::ChartOptions ChartOptionsFor(const ChartSource& source,
                                                 const std::string& projectPath,
                                                 std::optional<double> target,
                                                 plot::Language language);

}  // namespace bermwise::shell
