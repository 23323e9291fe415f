// apps/bermwise-cli/cmd_design.cpp - `design PROJECT [--from DAY] [--years N]
// [--allow-residual METRES]`: what a designer hands in beside the fill height, as a
// tab-separated table: the final settlement, the days to 50, 90 and 95 % consolidation, the
// residual settlement after the opening day and the earliest removal of a surcharge.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/design_arguments.h"
#include "design/design_figures.h"
#include "engine/io/engine_io.h"
#include "project/project.h"
#include "shell/project_files.h"

namespace bermwise::cli {
namespace {

struct DesignCommandArguments : DesignArguments {
    std::string project;
};

// How much later than the project has it a surcharge may come off in the search.
constexpr double kLongestWaitDays = 10 * design::kDaysPerYear;

int RunDesign(const DesignCommandArguments& args) {
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;
    // Nothing is written; the definitions file is looked for beside the project.
    const std::string csv = shell::ResultFileOf(args.project);

    const design::DesignFigures figures = design::CalculateDesignFigures(data, csv, args.Options());
    if (figures.EngineError != 0) {
        ReportCalculationError(figures.EngineError, csv, data);
        return kFailure;
    }
    std::optional<design::RemovalDay> removal;
    if (args.allowResidual) {
        removal = design::EarliestRemovalDay(data, csv, *args.allowResidual, args.years,
                                             figures.LastDay + kLongestWaitDays);
        if (removal->EngineError != 0) {
            ReportCalculationError(removal->EngineError, csv, data);
            return kFailure;
        }
    }
    for (const std::string& line :
         design::FormatDesignTable(figures, removal ? &*removal : nullptr, args.years))
        std::cout << line << '\n';
    if (removal && !removal->Found) {
        ReportError("除荷する盛土がないか、許容残留沈下量を満たす除荷日がありません。");
        return kFailure;
    }
    return kSuccess;
}

Action ConfigureDesign(CLI::App& sub) {
    auto args = std::make_shared<DesignCommandArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2)")->required();
    AddDesignOptions(sub, *args);
    return [args] { return RunDesign(*args); };
}

}  // namespace

Command DesignCommand() {
    return {"design",
            "the design figures of a project: final settlement, t50/t90/t95, residual settlement "
            "and the removal day of a surcharge; a tab-separated table on standard output",
            ConfigureDesign};
}

}  // namespace bermwise::cli
