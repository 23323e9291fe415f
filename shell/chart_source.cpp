// shell/chart_source.cpp - the project calculated in memory for its charts, and their options.
#include "shell/chart_source.h"

#include "bermwise_version.h"
#include "engine/control/calculation.h"
#include "engine/core/step_history.h"
#include "engine/io/engine_io.h"
#include "platform/files.h"
#include "report/report.h"
#include "shell/project_files.h"
#include "text/paths.h"

namespace bermwise::shell {

// Calculates a project in memory, with no result file written, and prepares what its charts need.
// The calculation works on a copy, so the caller's project stays unchanged, and yields either
// curves with the calculated copy and a date, or a failure text with its code. ChartOptionsFor
// accepts either kind of source.
ChartSource CalculateChartSource(const project::ProjectData& project,
                                 const std::string& projectPath) {
    ChartSource source;
    project::ProjectData copy = project;  // the calculation records its output steps in it
    engine::StepHistory history;
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    options.History = &history;
    const engine::CalculationOutcome outcome =
        engine::CalculateProject(ResultFileOf(projectPath), copy, options);
    // A run without an error that recorded no steps also ends here, with engineError 0, so a zero
    // code alone does not mean there are curves.
    if (outcome.EngineError != 0 || history.Steps() == 0) {
        source.failure = engine::ErrorMessage(outcome.EngineError);
        source.engineError = outcome.EngineError;
        return source;
    }
    // Must come before the move below, which empties copy into the source.
    source.curves = report::StepCurvesOf(history, copy);
    source.calculated = std::move(copy);
    source.date = platform::WallClock().NowGeneralDate();
    return source;
}

plot::ChartOptions ChartOptionsFor(const ChartSource& source, const std::string& projectPath,
                                   std::optional<double> target, plot::Language language) {
    plot::ChartOptions options;
    options.language = language;
    options.target = target;
    // Points into source without owning the curves: source must outlive the options, so a
    // temporary must not be passed if they are kept.
    options.curves = source.curves ? &*source.curves : nullptr;
    options.storedStepsOnly = !source.curves;
    options.projectFile = text::SplitPath(projectPath, 3);
    options.calculationDate = source.date;
    options.program = std::string(project::kProgramTitle) + " " + BERMWISE_VERSION_TEXT;
    return options;
}

}  // namespace bermwise::shell
