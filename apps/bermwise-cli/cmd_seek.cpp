// apps/bermwise-cli/cmd_seek.cpp - `seek PROJECT [--target T] [--allow A] [--max N]`: the goal
// seeking of one project as the window's start command runs it, with the window's result list
// printed as caption and value, one row a line.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "platform/platform.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/addin.h"

namespace bermwise::cli {
namespace {

/// The run ended after --max calculations without reaching the target.
constexpr int kNotConverged = 3;

// The window's defaults.
struct SeekArguments {
    std::string project;
    float target = 20.0F;  ///< [m]
    float allow = 0.1F;    ///< [m]
    std::int16_t max = 10;
};

int RunSeek(const SeekArguments& args) {
    shell::EngineCalculation calculation;
    shell::AddIn form(calculation);
    form.ProjectFiles.Append(args.project);
    form.TargetElevations.Append(args.target);
    form.AllowedError = args.allow;
    form.MaxIterations = args.max;

    project::ProjectData project;
    const shell::EntryOutcome outcome = form.RunEntry(1, project);
    if (outcome.status == shell::EntryStatus::Failed) {
        platform::Ui().ShowMessage(shell::kMessageTitle, outcome.message,
                                   platform::MessageIcon::Error);
        return kFailure;
    }
    for (const shell::ResultRow& row :
         form.ShowResults(outcome.calculations, outcome.fill, project)) {
        std::cout << row.caption << '\t' << row.value << '\n';
    }
    return outcome.status == shell::EntryStatus::Converged ? kSuccess : kNotConverged;
}

Action ConfigureSeek(CLI::App& sub) {
    auto args = std::make_shared<SeekArguments>();
    sub.add_option("PROJECT", args->project,
                   "project file (format 1.2); rewritten with the "
                   "corrected fill height")
        ->required();
    sub.add_option("--target", args->target, "target elevation of the surface [m]")
        ->capture_default_str();
    sub.add_option("--allow", args->allow, "largest accepted |surface - target| [m]")
        ->capture_default_str();
    sub.add_option("--max", args->max, "largest number of calculations")
        ->check(CLI::Range(0, 32767))
        ->capture_default_str();
    return [args] { return RunSeek(*args); };
}

}  // namespace

Command SeekCommand() {
    return {"seek",
            "find the fill height at which the surface meets the target after settlement; exit 0 "
            "converged, 3 not within --max calculations, 1 failed",
            ConfigureSeek};
}

}  // namespace bermwise::cli
