// apps/bermwise-cli/cmd_check.cpp - `check PROJECT`: the engine's input checks of a project and
// the definitions file beside it, without calculating: every value refused, then the warnings.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "engine/control/calculation.h"
#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "project/project.h"
#include "text/paths.h"

namespace bermwise::cli {
namespace {

// A definitions file that cannot be read ends a calculation before its checks with this code.
constexpr int kSetUpFaultCode = engine::Code(engine::ErrorCode::SetUpFault);

struct CheckArguments {
    std::string project;
    std::optional<double> target;
};

// One line per fault: its code, the message the host shows for it, and where and which value.
void PrintFault(int code, const std::string& place) {
    std::cout << "code " << code << ": " << engine::ErrorMessage(code);
    if (!place.empty()) std::cout << ' ' << place;
    std::cout << '\n';
}

int RunCheck(const CheckArguments& args) {
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;

    engine::SelfWeightDefs defs;
    const std::string definitions = text::SplitPath(args.project, 0) + engine::kDefinitionsFileName;
    if (text::FileExists(definitions)) {
        bool read = false;
        try {
            read = engine::ReadDefinitions(definitions, defs);
        } catch (const std::exception&) {
            read = false;
        }
        if (!read) {
            PrintFault(kSetUpFaultCode,
                       std::string(engine::kDefinitionsFileName) + ": 読み込めない行があります");
            return kFailure;
        }
    }
    engine::InputFaults faults = engine::FindInputFaults(data, defs);
    // What the calculation finds next, once its checks pass: a project cut short has no stage.
    if (auto steps = engine::FindStepFault(data)) faults.push_back(std::move(*steps));
    for (const engine::InputFault& fault : faults) PrintFault(fault.Code, engine::PlaceText(fault));
    if (faults.empty()) PrintFault(0, {});
    for (const engine::InputFault& warning : engine::FindInputWarnings(data, args.target))
        std::cout << "警告: " << engine::PlaceText(warning) << '\n';
    return faults.empty() ? kSuccess : kFailure;
}

Action ConfigureCheck(CLI::App& sub) {
    auto args = std::make_shared<CheckArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2) to check")->required();
    sub.add_option("--target", args->target,
                   "target elevation [m] of the goal seek, warned of below the profile");
    return [args] { return RunCheck(*args); };
}

}  // namespace

Command CheckCommand() {
    return {"check",
            "run the calculation's input checks on a project and the definitions file beside it; "
            "prints \"code <n>: <message> <place>\" for every value refused (\"code 0: ...\" "
            "when none), then a \"警告: <place>\" line for each value that is almost certainly "
            "not meant",
            ConfigureCheck};
}

}  // namespace bermwise::cli
