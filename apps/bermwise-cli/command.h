// apps/bermwise-cli/command.h - the command table of bermwise-cli: each command is one file that
// defines its Command (name, help, options, action); AllCommands() lists them and
// RunCommandLine parses the arguments with CLI11 and runs the one chosen.
//
// To add a command: write cmd_<name>.cpp defining `Command <Name>Command()`, declare it below,
// add the source to CMakeLists.txt and the call to AllCommands() in command.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "project/project.h"
#include "shell/project_files.h"

namespace CLI {
class App;
}

namespace bermwise::project {
struct ProjectData;
}

namespace bermwise::cli {

/// Exit codes: 0 success; 1 a failure the command reported (message on standard error); CLI11's
/// own codes for arguments it refused; kInternalError for anything unforeseen.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kInternalError = 70;
/// What a command that ran out of memory tells the user (exit kFailure, every file as it was).
inline constexpr char kOutOfMemory[] = "メモリが不足しています。";

/// What a command does once its arguments are parsed: the process's exit code.
using Action = std::function<int()>;

/// One subcommand. configure adds the command's options and positionals to the subcommand CLI11
/// made for it, binding them to storage the returned action owns (capture a shared_ptr).
struct Command {
    const char* name;
    const char* help;
    Action (*configure)(CLI::App& sub);
};

/// Parses argv (argv[0] is the program) with one subcommand required, runs the chosen command and
/// returns its exit code. --help prints the usage and gives 0; refused arguments print CLI11's
/// message and usage on standard error and give its non-zero code. An action that runs out of
/// memory (std::bad_alloc, also from a worker thread) reports kOutOfMemory and gives kFailure;
/// other exceptions of an action pass on to the caller (main's last catch).
int RunCommandLine(std::span<const Command> commands, int argc, const char* const* argv);

/// The commands RunCommandLine needs for argv: the one command argv[1] names, else all of them
/// (no command, an option first, a name that is none of them). Setting up the options of every
/// command is most of what parsing a command line costs, and once the first argument has chosen
/// a command the others can no longer change what the line means: one subcommand is required
/// and no more are taken, so the parse, its messages and its help are the same either way.
std::span<const Command> CommandsFor(std::span<const Command> commands, int argc,
                                     const char* const* argv);

/// Tells the user about a failure: the platform's message box with the error icon and the
/// program's title (standard error when there is no display).
void ReportError(const std::string& text);

/// ReportError of text, with the place and value of an input fault on a line below it when
/// there is one (place empty: text alone). The place is what engine::InputFaultPlace gave.
void ReportErrorAt(const std::string& text, const std::string& place);

/// ReportErrorAt of text, the place found for the calculation's code (engine::InputFaultPlace):
/// for the commands that tell a failed calculation in their own words around its message.
void ReportCalculationError(const std::string& text, std::int16_t code, const std::string& csvPath,
                            const project::ProjectData& project);

/// ReportCalculationError of the code's own message.
void ReportCalculationError(std::int16_t code, const std::string& csvPath,
                            const project::ProjectData& project);

/// Reads the project file a command was given: false, after telling the user, when it does not
/// exist ("ﾌｧｲﾙが見つかりません。") or fails the reader's tag check (the reader's own message).
[[nodiscard]] bool ReadProjectArgument(const std::string& path, project::ProjectData& project);

/// Holds a project that a command reads and then rewrites in place, as the add-in's runs hold
/// theirs (shell/project_files.h): nullopt, after telling the user ("ﾌｧｲﾙが他で使用中です。"),
/// when another run keeps it.
[[nodiscard]] std::optional<shell::HeldProject> HoldProject(const std::string& path);

/// Writes a held project back; false after telling the user why not: "ﾌｧｲﾙが他で使用中です。"
/// when the file changed on disk since it was held (someone else's change is not overwritten),
/// "ﾌｧｲﾙに書き込めません。元のﾌｧｲﾙはそのままです。: <path>" when it could not be replaced.
[[nodiscard]] bool WriteHeldProject(const shell::HeldProject& held,
                                    const project::ProjectData& project);

// The commands.
/// fmt PROJECT [-o OUT]: reads the project and writes it back in the writer's form.
Command FmtCommand();
/// check PROJECT: runs the input checks; prints "code <n>: <message>", exit 0 only for code 0.
Command CheckCommand();
/// calc PROJECT [--csv PATH] [--write]: one calculation; prints "EngineError=<n>
/// SurfaceLevel=<17 significant digits>" and the message of a code that is not 0.
Command CalcCommand();
/// seek PROJECT [--target T] [--allow A] [--max N] [--method fixed|secant] [--history]: the goal
/// seeking of one project, the window's result list on standard output (then, with --history,
/// one tab-separated line per calculation); exit 0 converged, 3 not converged, 4 no height
/// reaches the target, 1 failed.
Command SeekCommand();
/// The options of the seek under uncertain ground (cmd_seek_uncertain.cpp), added to the seek
/// command's; RunUncertainSeek gives nullopt when --uncertain was not given (the deterministic
/// seek runs), else the exit code of the probabilistic seek.
struct UncertainSeekOptions;
std::shared_ptr<UncertainSeekOptions> AddUncertainSeekOptions(CLI::App& sub);
/// Of those the sampling alone (--uncertain, --probability, --samples, --seed, --sampling,
/// --threads), bound to options: for a command that runs the seek under uncertain ground and
/// shows what it found (the report).
void AddUncertainSamplingOptions(CLI::App& sub, UncertainSeekOptions& options);
std::optional<int> RunUncertainSeek(const UncertainSeekOptions& options,
                                    const std::string& projectPath, float target, float allow,
                                    std::int16_t max, bool history);
/// plot PROJECT [--chart NAME|all] [--out FILE-or-FOLDER] [--target T] [--lang ja|en]: the
/// charts of the project's results as SVG files; "結果がありません。" and exit 1 without results.
Command PlotCommand();
/// observe READINGS [--method M] [--from D] [--to D] [--interval D] [--at D,...] [--project P]:
/// predictions from settlement-plate readings alone; exit 1 when a file cannot be read or no
/// method fits.
Command ObserveCommand();
/// fit PROJECT READINGS [--vary ...] [--layers ...] [--out FITTED]: factors fitted to the
/// readings, the fitted project written; exit 3 not converged (nothing written), 1 failed.
Command FitCommand();
/// design PROJECT [--from DAY] [--years N] [--allow-residual METRES]: the design figures as a
/// tab-separated table; exit 1 when the calculation faults or no removal day is found.
Command DesignCommand();
/// report PROJECT [--out FILE.html] [--target T] [--lang ja|en] [...]: the printable report as
/// one HTML file; exit 1 when a calculation faults or the file cannot be written.
Command ReportCommand();

/// Every command, in the order --help lists them: one list for both systems' main(), so that
/// a command cannot be missing from one of them.
[[nodiscard]] std::vector<Command> AllCommands();

/// What a refused command line is told, in the system's words: "bermwise-cli: 引数が不正です。",
/// the mistake (CLI11's text what, its common phrases in Japanese) and the usage line of help
/// ("使い方: ..."), each on a line of its own.
[[nodiscard]] std::string ArgumentErrorText(std::string_view what, std::string_view help);

}  // namespace bermwise::cli
