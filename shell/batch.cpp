// shell/batch.cpp - batch mode: the settings file, the entries, and the log.
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/engine_io.h"
#include "platform/platform.h"
#include "shell/addin.h"
#include "text/key_value.h"
#include "text/number_text.h"
#include "text/paths.h"
#include "text/utf8.h"

namespace bermwise::shell {
namespace {

// text right-aligned in a field of width characters; a longer text is not cut.
void AppendRightAligned(std::string& out, const std::string& text, std::size_t width) {
    const std::size_t length = text::CodePointCount(text);
    if (length < width) out.append(width - length, ' ');
    out += text;
}

std::string LogLine(int entry, text::Flag flag, double difference, const std::string& message) {
    std::string line;
    AppendRightAligned(line, std::to_string(entry), 5);
    AppendRightAligned(line, std::to_string(flag), 5);
    AppendRightAligned(line, text::FormatReal(difference, 3, true), 10);
    line += ' ';
    line += message;
    return line;
}

}  // namespace

std::int16_t AddIn::ReadBatchSettings(const std::string& path) {
    ProjectFiles.Clear();
    TargetElevations.Clear();
    std::int16_t count = 0;

    std::optional<std::vector<std::string>> lines = platform::Text().ReadLines(path);
    if (!lines) return count;
    text::LineReader file(std::move(*lines));
    text::KeyValueLine line;
    while (text::ReadKeyValue(file, line, "#")) {
        // Keys are compared exactly: "Level" is not "level". A number the strict conversion
        // rejects leaves its setting as it was.
        const std::optional<double> number = text::StrictNumber(line.Value);
        if (line.Key == "iteration") {
            if (number) {
                if (const auto iterations = text::ToShort(*number)) MaxIterations = *iterations;
            }
        } else if (line.Key == "allow") {
            if (number) {
                if (const auto allowed = text::ToSingle(*number)) AllowedError = *allowed;
            }
        } else if (line.Key == "level") {
            // Every "level" line starts an entry, even one whose value is rejected: the entry
            // numbers in the log then still match the file.
            if (count == std::numeric_limits<std::int16_t>::max()) continue;
            ++count;
            std::optional<float> target;
            if (number) target = text::ToSingle(*number);
            ProjectFiles.Append(std::string());
            TargetElevations.Append(target.value_or(0.0F));
        } else if (line.Key == "kvfile") {
            if (count > 0) ProjectFiles(count) = line.Value;
        } else if (line.Key == "jobs") {
            if (number) {
                if (const auto jobs = text::ToShort(*number)) Jobs = *jobs;
            }
        }
    }
    return count;
}

bool AddIn::RunBatch(std::int16_t count) {
    std::vector<std::string> log;
    log.reserve(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
    log.emplace_back(kLogHeader);

    const std::vector<EntryRun> runs = RunEntries(count);
    for (int entry = 1; entry <= count; ++entry) {
        const auto e = static_cast<std::int16_t>(entry);
        const EntryOutcome& outcome = runs[static_cast<std::size_t>(entry - 1)].outcome;

        std::string message = outcome.message;
        double difference = 0;
        if (outcome.status != EntryStatus::Failed) {
            // Without a calculation the difference is that of whatever surface the engine holds
            // from before, and the message stays empty: nothing was calculated for this entry.
            difference = runs[static_cast<std::size_t>(entry - 1)].surfaceLevel -
                         static_cast<double>(TargetElevations(e));
            if (outcome.calculations > 0) message = engine::ErrorMessage(0);
        }
        log.push_back(LogLine(entry, outcome.flag, difference, message));
    }

    platform::Process& process = platform::ThisProcess();
    const char separator = process.FolderSeparator();
    const std::string logPath =
        text::AddTrailingSeparator(process.ProgramFolder(), std::string_view(&separator, 1)) +
        kLogName;
    return platform::Text().ReplaceLines(logPath, log);
}

}  // namespace bermwise::shell
