// apps/bermwise-cli/cmd_calc.cpp - `calc PROJECT [--csv PATH] [--write]`: one consolidation
// calculation of a project, as one iteration of the goal seeking runs it.
#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "project/project.h"
#include "shell/messages.h"
#include "shell/project_files.h"

namespace bermwise::cli {
namespace {

struct CalcArguments {
    std::string project;
    std::string csv;
    bool write = false;
};

// Seventeen significant digits: enough to tell any two 64-bit values apart.
std::string Exact(double value) {
    std::array<char, 40> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::general, 17);
    return {digits.data(), result.ptr};
}

int RunCalc(const CalcArguments& args) {
    // A calculation written back holds the project as the add-in's runs do.
    std::optional<shell::HeldProject> held;
    if (args.write) {
        held = HoldProject(args.project);
        if (!held) return kFailure;
    }
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;

    // Where the add-in puts it.
    const std::string csv = args.csv.empty() ? shell::ResultFileOf(args.project) : args.csv;
    if (platform::Files().InUse(csv)) {  // a spreadsheet showing it: in use, not a full disk
        ReportError(shell::kFileInUse);
        return kFailure;
    }
    // The documented entry point: its outcome stays in this thread's state, where the tests
    // of the command read it too.
    engine::RunCalculation(csv, data);
    const engine::EngineState& st = engine::TheEngineState();
    std::cout << "EngineError=" << st.EngineError << " SurfaceLevel=" << Exact(st.SurfaceLevel)
              << '\n';
    if (st.EngineError != 0) {
        // As in the add-in: a failed calculation leaves the project file as it was.
        std::cout << engine::ErrorMessage(st) << '\n';
        // Which value and where, for the person at the console; the lines above stay as
        // scripts read them.
        const std::string place = engine::InputFaultPlace(st.EngineError, csv, data);
        if (!place.empty()) std::cerr << place << '\n';
        return kFailure;
    }
    if (args.write && !WriteHeldProject(*held, data)) return kFailure;
    return kSuccess;
}

Action ConfigureCalc(CLI::App& sub) {
    auto args = std::make_shared<CalcArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2) to calculate")->required();
    sub.add_option("--csv", args->csv,
                   "result file to write; without it the project's folder and name with .csv");
    sub.add_flag("--write", args->write,
                 "after a calculation without error, write the project back with its new "
                 "[RESULT] section");
    return [args] { return RunCalc(*args); };
}

}  // namespace

Command CalcCommand() {
    return {"calc",
            "calculate a project once; prints \"EngineError=<n> SurfaceLevel=<value>\" and the "
            "message of a code that is not 0",
            ConfigureCalc};
}

}  // namespace bermwise::cli
