// shell/batch.h - batch mode: the entries of a settings file run without a window, each reported
// in one line of the log, and on request the calculations of every entry in a history file.
//
// Entries that touch different files run on several threads at once, each on a calculation of
// its own; entries that name the same project file or share a result file run one after the
// other in entry order, so the log, the projects and the result files are those of a run one
// after the other.
#pragma once

#include <cstdint>
#include <vector>

#include "shell/calculation.h"
#include "shell/entry_run.h"
#include "shell/run_settings.h"

namespace bermwise::shell {

/// The batch log, in the program's own folder.
inline constexpr char kLogName[] = "bermwise.log";
/// The calculations of every batch entry, beside the log, when the settings ask for it.
inline constexpr char kHistoryName[] = "bermwise.history.csv";
/// First line of the batch log: No, converged, error, error message.
inline constexpr char kLogHeader[] = "#  No  収束   誤差   エラーメッセージ";

/// What became of a batch's files.
struct BatchOutcome {
    bool logWritten = false;
    /// The history was asked for and could not be written.
    bool historyLost = false;
};

/// Runs entries 1..count of settings, each reported in the log only, then replaces
/// "bermwise.log" in the program's folder whole (code page 932, CR LF); a log that cannot be
/// written leaves the projects written all the same. With settings.writeHistory it then replaces
/// "bermwise.history.csv" beside the log whole (UTF-8, CR LF, a header line, then one line per
/// calculation of every entry). Entries run as RunEntries runs them.
BatchOutcome RunBatch(const RunSettings& settings, std::int16_t count, Calculation& calculation);

/// Runs entries 1..count of settings on up to settings.jobs threads at once when the
/// calculation allows it (NewCalculation), each on a calculation of its own; entries that name
/// the same project file or share a result file (as the system resolves the paths) run one after
/// the other in entry order. The messages of an entry are shown in entry order, each once the
/// entries before it have been shown. Entry e's outcome is element e - 1. A run-time failure
/// that escapes an entry ends the batch after the entries before it and is thrown again.
std::vector<EntryOutcome> RunEntries(const RunSettings& settings, std::int16_t count,
                                     Calculation& calculation);

}  // namespace bermwise::shell
