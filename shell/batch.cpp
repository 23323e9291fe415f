// shell/batch.cpp - batch mode: the log and the history of a batch's entries.
#include "shell/batch.h"

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/engine_io.h"
#include "platform/files.h"
#include "shell/messages.h"
#include "shell/result_list.h"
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

// A log that could not be written must never be read as this run's. The user, who on the
// host's system has no console to read, is told in a box, and told that a log still there is the
// previous run's. That log stays: it may not be written (read-only), and so is not removed.
void ReportLostLog(const std::string& path) {
    std::string message = std::string(kProjectNotWritten) + "\n" + path;
    if (platform::Files().FileExists(path)) message += std::string("\n") + kStaleLog;
    ShowError(message);
}

}  // namespace

BatchOutcome RunBatch(const RunSettings& settings, std::int16_t count, Calculation& calculation) {
    std::vector<std::string> log;
    log.reserve(static_cast<std::size_t>(count > 0 ? count : 0) + 1);
    log.emplace_back(kLogHeader);

    const std::vector<EntryOutcome> outcomes = RunEntries(settings, count, calculation);
    for (int entry = 1; entry <= count; ++entry) {
        const EntryOutcome& outcome = outcomes[static_cast<std::size_t>(entry - 1)];
        std::string message = outcome.message;
        // Without a calculation the message stays empty: nothing was calculated for this entry.
        // A run that found no reachable height says so instead of "ended normally".
        if (outcome.status != EntryStatus::Failed && outcome.calculations > 0 && message.empty()) {
            message = engine::ErrorMessage(0);
        }
        log.push_back(LogLine(entry, outcome.flag, outcome.difference, message));
    }

    platform::Process& process = platform::ThisProcess();
    const char separator = process.FolderSeparator();
    const std::string folder =
        text::AddTrailingSeparator(process.ProgramFolder(), std::string_view(&separator, 1));
    BatchOutcome batch;
    const std::string logPath = folder + kLogName;
    batch.logWritten = platform::Text().ReplaceLines(logPath, log);
    if (!batch.logWritten) ReportLostLog(logPath);
    if (settings.writeHistory) {
        std::string csv = std::string(kHistoryHeader) + kCsvLineEnd;
        for (int entry = 1; entry <= count; ++entry) {
            const EntrySetting& setting = settings.entries(entry);
            AppendHistoryLines(csv, entry, setting.projectFile, setting.target,
                               outcomes[static_cast<std::size_t>(entry - 1)].history);
        }
        batch.historyLost = !platform::Text().ReplaceUtf8(folder + kHistoryName, csv);
    }
    return batch;
}

}  // namespace bermwise::shell
