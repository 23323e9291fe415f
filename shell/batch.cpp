// shell/batch.cpp - batch mode: the settings file, the entries, and the log.
#include <limits>
#include <optional>
#include <span>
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

// The columns of the history: entry, its project file, the calculation's number, the signed
// fill height it calculated, the surface it reached and surface - target [m].
constexpr char kHistoryHeader[] = "entry,project,calculation,height,surface,difference";
// The line end of the host's system, which the programs that read such files expect.
constexpr char kCsvLineEnd[] = "\r\n";

// text right-aligned in a field of width characters; a longer text is not cut.
void AppendRightAligned(std::string& out, const std::string& text, std::size_t width) {
    const std::size_t length = text::CodePointCount(text);
    if (length < width) out.append(width - length, ' ');
    out += text;
}

// A CSV field: quoted when it holds a separator, a quote or a line end, quotes doubled.
std::string CsvField(const std::string& value) {
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string field = "\"";
    for (const char c : value) {
        if (c == '"') field += '"';
        field += c;
    }
    field += '"';
    return field;
}

// The calculations of one entry, one line each.
void AppendHistoryLines(std::string& csv, int entry, const std::string& project, float target,
                        std::span<const SeekPoint> history) {
    const std::string head = std::to_string(entry) + ',' + CsvField(project);
    for (std::size_t k = 0; k < history.size(); ++k) {
        csv += head;
        for (const std::string& field : HistoryFields(k + 1, history[k], target)) {
            csv += ',';
            csv += field;
        }
        csv += kCsvLineEnd;
    }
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
        } else if (line.Key == "method") {
            // Settings written for the host never name a method; an unknown one is not a guess.
            if (line.Value == "secant") seekMethod = SeekMethod::Secant;
            if (line.Value == "fixed") seekMethod = SeekMethod::Fixed;
        } else if (line.Key == "history") {
            if (number == 1.0) writeHistory = true;
            if (number == 0.0) writeHistory = false;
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
            // A run that found no reachable height says so instead of "ended normally".
            difference = runs[static_cast<std::size_t>(entry - 1)].surfaceLevel -
                         static_cast<double>(TargetElevations(e));
            if (outcome.calculations > 0 && message.empty()) message = engine::ErrorMessage(0);
        }
        log.push_back(LogLine(entry, outcome.flag, difference, message));
    }

    platform::Process& process = platform::ThisProcess();
    const char separator = process.FolderSeparator();
    const std::string folder =
        text::AddTrailingSeparator(process.ProgramFolder(), std::string_view(&separator, 1));
    const bool logged = platform::Text().ReplaceLines(folder + kLogName, log);
    historyLost_ = false;
    if (writeHistory) {
        std::string csv = std::string(kHistoryHeader) + kCsvLineEnd;
        for (int entry = 1; entry <= count; ++entry) {
            AppendHistoryLines(csv, entry, ProjectFiles(entry), TargetElevations(entry),
                               runs[static_cast<std::size_t>(entry - 1)].outcome.history);
        }
        historyLost_ = !platform::Text().ReplaceUtf8(folder + kHistoryName, csv);
    }
    return logged;
}

}  // namespace bermwise::shell
