// apps/bermwise-cli/cmd_seek.cpp - `seek PROJECT [--target T] [--allow A] [--max N] [--method M]
// [--history]`: the goal seeking of one project as the window's start command runs it (or with
// the secant method), with the window's result list printed as caption and value, one row a
// line, and on request one line per calculation after it. With --uncertain FILE the seek under
// uncertain ground runs instead (cmd_seek_uncertain.cpp).
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "project/project.h"
#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "shell/messages.h"
#include "shell/result_list.h"

namespace bermwise::cli {
namespace {

/// The run ended after --max calculations without reaching the target.
constexpr int kNotConverged = 3;
/// The secant method found that no fill height reaches the target.
constexpr int kUnreachable = 4;

// The window's defaults.
struct SeekArguments {
    std::string project;
    float target = 20.0F;  ///< [m]
    float allow = 0.1F;    ///< [m]
    std::int16_t max = 10;
    std::string method = "fixed";
    bool history = false;
};

int RunSeek(const SeekArguments& args) {
    shell::EngineCalculation calculation;
    shell::SeekSettings seek;
    seek.allowedError = args.allow;
    seek.maxIterations = args.max;
    seek.method = args.method == "secant" ? shell::SeekMethod::Secant : shell::SeekMethod::Fixed;

    project::ProjectData project;
    const shell::EntryOutcome outcome =
        shell::RunEntry({args.project, args.target}, seek, calculation, project);
    if (outcome.status == shell::EntryStatus::Failed) {
        shell::ShowError(outcome.MessageWithPlace());
        return kFailure;
    }
    for (const shell::ResultRow& row :
         shell::ShowResults(outcome.calculations, outcome.fill, outcome.surface, args.target,
                            args.allow, project)) {
        std::cout << row.caption << '\t' << row.value << '\n';
    }
    if (args.history) {
        for (std::size_t k = 0; k < outcome.history.size(); ++k) {
            const auto fields = shell::HistoryFields(k + 1, outcome.history[k], args.target);
            std::cout << fields[0] << '\t' << fields[1] << '\t' << fields[2] << '\t' << fields[3]
                      << '\n';
        }
    }
    if (outcome.Converged()) return kSuccess;
    if (outcome.message == shell::kTargetUnreachable) {
        // The project holds the height that came closest; the user must hear why it stopped.
        shell::ShowError(outcome.message);
        return kUnreachable;
    }
    return kNotConverged;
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
    sub.add_option("--method", args->method,
                   "fixed: correct by the whole remaining difference (the window's way); "
                   "secant: the safeguarded secant, fewer calculations")
        ->check(CLI::IsMember({"fixed", "secant"}))
        ->capture_default_str();
    sub.add_flag("--history", args->history,
                 "after the result list, one line per calculation: number, signed fill height, "
                 "surface, surface - target (tab-separated)");
    const std::shared_ptr<UncertainSeekOptions> uncertain = AddUncertainSeekOptions(sub);
    return [args, uncertain] {
        if (const std::optional<int> code = RunUncertainSeek(
                *uncertain, args->project, args->target, args->allow, args->max, args->history)) {
            return *code;
        }
        return RunSeek(*args);
    };
}

}  // namespace

Command SeekCommand() {
    return {"seek",
            "find the fill height at which the surface meets the target after settlement; exit 0 "
            "converged, 3 not within --max calculations, 4 no height reaches the target "
            "(--method secant), 1 failed",
            ConfigureSeek};
}

}  // namespace bermwise::cli
