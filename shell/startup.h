// shell/startup.h - start-up: the decision on the command line, and what the program does with
// it (the run settings of the window's one entry, a whole batch, or the refusal).
#pragma once

#include <string>
#include <string_view>

#include "shell/calculation.h"
#include "shell/run_settings.h"

namespace bermwise::shell {

enum class StartMode {
    Interactive,  ///< "-a" or "/a": the window for one project
    Batch,        ///< "-c" or "/c": the entries of a settings file, without a window
    Refused,      ///< anything else
};

struct StartRequest {
    StartMode mode = StartMode::Refused;
    std::string path;  ///< the project file (Interactive) or the settings file (Batch)
};

/// The decision on the command-line text that follows the program path. The first two
/// characters, lower-cased, are the option; the path is the text from the fourth character
/// (code point) on, so exactly one separator after the option is skipped, whatever it is, and
/// nothing else is removed. For "-a" one pair of enclosing double quotes is removed; for "-c" the
/// quotes stay. A text shorter than four characters gives an empty path.
[[nodiscard]] StartRequest ReadCommandLine(std::string_view cmd);

/// What Form_Load did, for the program's exit status.
enum class LoadOutcome {
    WindowReady,       ///< "-a": run settings of one entry prepared; the window is to be shown
    BatchDone,         ///< "-c": every entry ran and the log was written
    BatchLogLost,      ///< "-c": every entry ran, the projects were written, the log was not
    BatchHistoryLost,  ///< "-c": every entry ran and the log was written; the history was not
    Refused,           ///< no or another option: the refusal was shown
    SettingsMissing,   ///< "-c": the settings file does not exist; shown
    NoEntries,         ///< "-c": the settings file has no "level" entry; shown
};

struct StartUp {
    LoadOutcome outcome = LoadOutcome::Refused;
    /// The window's: one entry, the path (not tested here) and the target 0. A batch's: what the
    /// settings file gave.
    RunSettings settings;
};

/// The start-up decision on the command-line text (see ReadCommandLine). Batch: a missing
/// settings file shows "計算用ファイルが見つかりません。", one without entries shows
/// "ファイルが設定されていません。", otherwise every entry is run on calculation (RunBatch) and
/// the log written. Interactive: the settings of the window's one entry. Refused: shows
/// "Kolvaneから実行して下さい。". Run-time failures other than the ones reported (a
/// TableIndexError from an inconsistent project) propagate.
[[nodiscard]] StartUp Form_Load(std::string_view cmd, Calculation& calculation);

}  // namespace bermwise::shell
