// apps/bermwise-cli/command.cpp - argument parsing and dispatch for the command table.
#include "apps/bermwise-cli/command.h"

#include <CLI/CLI.hpp>
#include <cstddef>
#include <iostream>
#include <new>
#include <vector>

#include "bermwise_version.h"
#include "engine/control/calculation.h"
#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "project/project.h"
#include "shell/messages.h"

namespace bermwise::cli {

int RunCommandLine(std::span<const Command> commands, int argc, const char* const* argv) {
    CLI::App app{"bermwise-cli: the bermwise libraries on the command line, without a window",
                 "bermwise-cli"};
    app.require_subcommand(1);
    // The same version as the Windows programs' version resources.
    app.set_version_flag("--version", std::string("bermwise-cli ") + BERMWISE_VERSION_TEXT);
    // On Windows CLI11 would take "/p/site.kvp" for an option named p; our options are "-" and
    // "--" only, so a path is a path on every system.
    app.allow_windows_style_options(false);
    std::vector<std::pair<CLI::App*, Action>> chosen;
    chosen.reserve(commands.size());
    for (const Command& command : commands) {
        CLI::App* sub = app.add_subcommand(command.name, command.help);
        chosen.emplace_back(sub, command.configure(*sub));
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help and the version are answers; any other is a mistake in the arguments, said in
        // the system's words with the usage line of the command it concerns.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);
        const CLI::App* concerned = &app;
        for (const auto& [sub, action] : chosen) {
            if (sub->parsed()) concerned = sub;
        }
        std::cerr << ArgumentErrorText(e.what(), concerned->help()) << std::flush;
        return e.get_exit_code();
    }
    for (auto& [sub, action] : chosen) {
        if (!sub->parsed()) continue;
        try {
            return action();
        } catch (const std::bad_alloc&) {
            // Out of memory anywhere, in a worker thread too: an answer, not a crash. Whatever
            // was being written was a temporary that is gone with its sink, so every file is as
            // it was.
            ReportError(kOutOfMemory);
            return kFailure;
        }
    }
    return kFailure;  // require_subcommand(1) lets no parse end here
}

std::span<const Command> CommandsFor(std::span<const Command> commands, int argc,
                                     const char* const* argv) {
    if (argc < 2 || argv[1] == nullptr) return commands;
    const std::string_view first(argv[1]);
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (first == commands[i].name) return commands.subspan(i, 1);
    }
    return commands;
}

std::string ArgumentErrorText(std::string_view what, std::string_view help) {
    // CLI11's words for the mistakes engineers make, in the system's.
    enum class Rest { After, Before, Around };  // where the rest of CLI11's text stays
    const struct {
        std::string_view english;
        std::string_view japanese;
        Rest rest;
    } kWords[] = {
        {"Could not convert: ", "値を数に変換できません: ", Rest::After},
        {"The following arguments were not expected: ", "余分な引数があります: ", Rest::After},
        {"The following argument was not expected: ", "余分な引数があります: ", Rest::After},
        {"A subcommand is required", "コマンドを指定して下さい", Rest::After},
        {" is required", " を指定して下さい", Rest::Before},
        {" excludes ", " と ", Rest::Around},
    };
    std::string detail(what);
    for (const auto& words : kWords) {
        const std::size_t at = detail.find(words.english);
        if (at == std::string::npos) continue;
        const std::string before = detail.substr(0, at);
        const std::string after = detail.substr(at + words.english.size());
        switch (words.rest) {
            case Rest::After:
                detail = std::string(words.japanese) + after;
                break;
            case Rest::Before:
                detail = before + std::string(words.japanese);
                break;
            case Rest::Around:
                detail = before + std::string(words.japanese) + after + " は同時に指定できません";
                break;
        }
        break;
    }
    std::string text = "bermwise-cli: 引数が不正です。\n" + detail + "\n";
    const std::size_t usage = help.find("Usage: ");
    if (usage != std::string_view::npos) {
        const std::size_t end = help.find('\n', usage);
        text += "使い方: ";
        if (!help.substr(usage + 7).starts_with("bermwise-cli")) text += "bermwise-cli ";
        text += help.substr(usage + 7, end == std::string_view::npos ? end : end - usage - 7);
        text += "\n";
    }
    return text;
}

std::vector<Command> AllCommands() {
    return {FmtCommand(),     CheckCommand(), CalcCommand(),   SeekCommand(),  PlotCommand(),
            ObserveCommand(), FitCommand(),   DesignCommand(), ReportCommand()};
}

void ReportError(const std::string& text) {
    platform::Ui().ShowMessage(project::kProgramTitle, text, platform::MessageIcon::Error);
}

void ReportErrorAt(const std::string& text, const std::string& place) {
    ReportError(place.empty() ? text : text + "\n" + place);
}

void ReportCalculationError(const std::string& text, std::int16_t code, const std::string& csvPath,
                            const project::ProjectData& project) {
    ReportErrorAt(text, engine::InputFaultPlace(code, csvPath, project));
}

void ReportCalculationError(std::int16_t code, const std::string& csvPath,
                            const project::ProjectData& project) {
    ReportCalculationError(engine::ErrorMessage(code), code, csvPath, project);
}

bool ReadProjectArgument(const std::string& path, project::ProjectData& project) {
    if (!platform::Files().FileExists(path)) {
        ReportError(shell::kProjectNotFound);
        return false;
    }
    // A file another program holds without sharing is in use, not malformed: asked only when
    // the read failed, since a file shared for reading reads well.
    if (project::ReadProject(path, project, false)) return true;
    if (platform::Files().InUse(path)) {
        ReportError(shell::kFileInUse);
        return false;
    }
    return project::ReadProject(path, project, true);  // on false the reader said why
}

std::optional<shell::HeldProject> HoldProject(const std::string& path) {
    shell::HeldProject held(path);
    if (held.Held()) return held;
    ReportError(shell::kFileInUse);
    return std::nullopt;
}

bool WriteHeldProject(const shell::HeldProject& held, const project::ProjectData& project) {
    switch (held.WriteBack(project)) {
        case shell::HeldProject::WriteOutcome::Written:
            return true;
        case shell::HeldProject::WriteOutcome::Changed:
            ReportError(shell::kFileInUse);
            return false;
        case shell::HeldProject::WriteOutcome::NotWritten:
            break;
    }
    ReportError("ﾌｧｲﾙに書き込めません。元のﾌｧｲﾙはそのままです。: " + held.Path());
    return false;
}

}  // namespace bermwise::cli
