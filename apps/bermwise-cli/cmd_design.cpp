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
#include "design/design_figures.h"
#include "engine/io/engine_io.h"
#include "project/project.h"
#include "shell/project_files.h"

namespace bermwise::cli {
namespace {

struct DesignArguments {
    std::string project;
    std::optional<double> from;
    double years = 10;
    std::optional<double> allowResidual;
};

// How much later than the project has it a surcharge may come off in the search.
constexpr double kLongestWaitDays = 10 * design::kDaysPerYear;

int RunDesign(const DesignArguments& args) {
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;
    // Nothing is written; the definitions file is looked for beside the project.
    const std::string csv = shell::ResultFileOf(args.project);

    design::DesignOptions options;
    if (args.from) options.FromDay = *args.from;
    options.Years = args.years;
    const design::DesignFigures figures = design::CalculateDesignFigures(data, csv, options);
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
    auto args = std::make_shared<DesignArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2)")->required();
    sub.add_option("--from", args->from,
                   "the day the residual settlement is counted from (the road opens); default "
                   "the project's last day")
        ->check(CLI::NonNegativeNumber);
    sub.add_option("--years", args->years,
                   "years of residual settlement beside the table's 1, 3, 10 and 30 (default 10)")
        ->check(CLI::PositiveNumber);
    sub.add_option("--allow-residual", args->allowResidual,
                   "the residual settlement allowed over --years after opening [m]: finds the "
                   "earliest day the surcharge may come off")
        ->check(CLI::PositiveNumber);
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
