// shell/run_settings.h - the run settings: the entries to run (a project file and a target
// elevation each), how each entry seeks, and in batch mode how the batch runs; and the batch
// settings file that fills them.
//
// The settings are a value: start-up fills them (one entry for the window, the settings file's
// entries for a batch), the window takes its seek settings from its boxes at every start, and
// every run of an entry is given the settings it works with.
#pragma once

#include <cstdint>
#include <string>

#include "project/table.h"
#include "shell/goal_seek_strategy.h"

namespace bermwise::shell {

/// One run entry: the project file and the target elevation of its surface.
struct EntrySetting {
    std::string projectFile;
    float target = 0;  ///< [m]
    /// False when the settings gave the target as something that is no number ("3.0m", "3,0",
    /// full-width digits, nothing): such an entry fails without touching its project.
    bool targetGiven = true;
    friend bool operator==(const EntrySetting&, const EntrySetting&) = default;
};

/// How the run of one entry seeks its fill height.
struct SeekSettings {
    float allowedError = 0;          ///< largest accepted |surface - target| [m]
    std::int16_t maxIterations = 0;  ///< largest number of calculations per entry
    SeekMethod method = SeekMethod::Fixed;
    friend bool operator==(const SeekSettings&, const SeekSettings&) = default;
};

struct RunSettings {
    project::Table<EntrySetting> entries;  ///< numbered from 1
    SeekSettings seek;
    /// Whether the batch writes the calculations of every entry to its history file.
    bool writeHistory = false;
    /// Largest number of batch entries calculated at the same time; 0 or less: one per hardware
    /// thread of the machine. 1 runs them one after the other.
    std::int16_t jobs = 0;
};

/// Empties the entries and fills the settings from a batch settings file (key/value syntax, "#"
/// comments), saved as UTF-8 with or without a byte-order mark or in code page 932 (told apart
/// by the bytes, text/text_bytes.h): "iteration", "allow", "jobs", "level" (starts an entry)
/// and "kvfile" (the latest entry's project), keys compared exactly; numbers by the strict
/// conversion, a rejected one leaving its setting unchanged and a rejected "level" starting
/// its entry with target 0 and targetGiven false.
/// "method" sets the seek method ("secant" or "fixed"; another value leaves it) and "history"
/// writeHistory (a number: 1 on, 0 off; another value leaves it). Other lines are ignored.
/// Returns the number of entries; 0 when the file cannot be read. Entries beyond 32767 are
/// ignored.
std::int16_t ReadBatchSettings(const std::string& path, RunSettings& settings);

}  // namespace bermwise::shell
