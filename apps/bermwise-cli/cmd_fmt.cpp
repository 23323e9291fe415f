// apps/bermwise-cli/cmd_fmt.cpp - `fmt PROJECT [-o OUT]`: a project read and written back in the
// writer's form, to OUT or over PROJECT.
#include <CLI/CLI.hpp>
#include <memory>
#include <optional>
#include <string>

#include "apps/bermwise-cli/command.h"
#include "project/project.h"

namespace bermwise::cli {
namespace {

struct FmtArguments {
    std::string project;
    std::string output;
};

int RunFmt(const FmtArguments& args) {
    const std::string& target = args.output.empty() ? args.project : args.output;
    // The file written is kept from other runs from before the read to after the write.
    const std::optional<shell::HeldProject> held = HoldProject(target);
    if (!held) return kFailure;
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;
    return WriteHeldProject(*held, data) ? kSuccess : kFailure;
}

Action ConfigureFmt(CLI::App& sub) {
    auto args = std::make_shared<FmtArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2) to read")->required();
    sub.add_option("-o,--output", args->output,
                   "file to write; without it the project is rewritten in place");
    return [args] { return RunFmt(*args); };
}

}  // namespace

Command FmtCommand() {
    return {"fmt", "read a project and write it back in the writer's form", ConfigureFmt};
}

}  // namespace bermwise::cli
