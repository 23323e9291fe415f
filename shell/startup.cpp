// shell/startup.cpp - start-up: the decision on the command line.
#include "shell/startup.h"

#include <string>
#include <utility>

#include "shell/batch.h"
#include "shell/messages.h"
#include "text/paths.h"
#include "text/utf8.h"

namespace bermwise::shell {
StartRequest ReadCommandLine(std::string_view cmd) {
    const std::string_view afterOption = text::FromCodePoint(cmd, 2);
    const std::string option = text::AsciiLower(cmd.substr(0, cmd.size() - afterOption.size()));
    // The option and whatever single character follows it (normally the blank) are skipped;
    // the host passes the path unquoted or quoted, never with more separators.
    std::string path(text::FromCodePoint(cmd, 3));

    StartRequest request;
    if (option == "-c" || option == "/c") {
        // A settings path keeps its quotes: the host never quotes one, a user who does gets the
        // existence test's message.
        request.mode = StartMode::Batch;
        request.path = std::move(path);
    } else if (option == "-a" || option == "/a") {
        // The host quotes a project path that holds blanks.
        if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
            path = path.substr(1, path.size() - 2);
        }
        request.mode = StartMode::Interactive;
        request.path = std::move(path);
    }
    return request;
}

StartUp Form_Load(std::string_view cmd, Calculation& calculation) {
    StartRequest request = ReadCommandLine(cmd);
    StartUp started;
    auto end = [&](LoadOutcome outcome) {
        started.outcome = outcome;
        return std::move(started);
    };
    switch (request.mode) {
        case StartMode::Batch: {
            if (!text::FileExists(request.path)) {
                ShowError(kSettingsNotFound);
                return end(LoadOutcome::SettingsMissing);
            }
            const std::int16_t count = ReadBatchSettings(request.path, started.settings);
            if (count == 0) {
                ShowError(kNoEntries);
                return end(LoadOutcome::NoEntries);
            }
            const BatchOutcome batch = RunBatch(started.settings, count, calculation);
            if (!batch.logWritten) return end(LoadOutcome::BatchLogLost);
            return end(batch.historyLost ? LoadOutcome::BatchHistoryLost : LoadOutcome::BatchDone);
        }
        case StartMode::Interactive:
            // The start command tests the path and takes the target from the window's box.
            started.settings.entries.Append({std::move(request.path), 0.0F});
            return end(LoadOutcome::WindowReady);
        case StartMode::Refused:
            break;
    }
    ShowError(std::string(kHostName) + kRunFromHost);
    return end(LoadOutcome::Refused);
}

}  // namespace bermwise::shell
