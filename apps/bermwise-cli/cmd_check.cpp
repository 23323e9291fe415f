// apps/bermwise-cli/cmd_check.cpp - `check PROJECT`: the engine's input checks of a project and
// the definitions file beside it, without calculating.
#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>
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
constexpr char kDefinitionsFile[] = "zizyucons.def";

struct CheckArguments {
    std::string project;
};

int PrintCode(int code) {
    std::cout << "code " << code << ": " << engine::ErrorMessage(code) << '\n';
    return code == 0 ? kSuccess : kFailure;
}

int RunCheck(const CheckArguments& args) {
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;

    engine::SelfWeightDefs defs;
    const std::string definitions = text::SplitPath(args.project, 0) + kDefinitionsFile;
    if (text::FileExists(definitions)) {
        bool read = false;
        try {
            read = engine::ReadDefinitions(definitions, defs);
        } catch (const std::exception&) {
            read = false;
        }
        if (!read) return PrintCode(kSetUpFaultCode);
    }
    const auto st = std::make_unique<engine::EngineState>();  // large: on the heap
    engine::CheckInput(*st, data, defs);
    return PrintCode(st->EngineError);
}

Action ConfigureCheck(CLI::App& sub) {
    auto args = std::make_shared<CheckArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2) to check")->required();
    return [args] { return RunCheck(*args); };
}

}  // namespace

Command CheckCommand() {
    return {"check",
            "run the calculation's input checks on a project and the definitions file beside it; "
            "prints \"code <n>: <message>\"",
            ConfigureCheck};
}

}  // namespace bermwise::cli
