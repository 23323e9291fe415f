// shell/startup.cpp - start-up: the decision on the command line.
#include <string>

#include "platform/platform.h"
#include "shell/addin.h"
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

LoadOutcome AddIn::Form_Load(std::string_view cmd) {
    StartRequest request = ReadCommandLine(cmd);
    switch (request.mode) {
        case StartMode::Batch: {
            if (!text::FileExists(request.path)) {
                ShowError(kSettingsNotFound);
                return LoadOutcome::SettingsMissing;
            }
            const std::int16_t count = ReadBatchSettings(request.path);
            if (count == 0) {
                ShowError(kNoEntries);
                return LoadOutcome::NoEntries;
            }
            if (!RunBatch(count)) return LoadOutcome::BatchLogLost;
            return HistoryLost() ? LoadOutcome::BatchHistoryLost : LoadOutcome::BatchDone;
        }
        case StartMode::Interactive:
            // The start command tests the path and takes the target from the window's box.
            ProjectFiles.Clear();
            ProjectFiles.Append(std::move(request.path));
            TargetElevations.Clear();
            TargetElevations.Append(0.0F);
            return LoadOutcome::WindowReady;
        case StartMode::Refused:
            break;
    }
    ShowError(std::string(kHostName) + kRunFromHost);
    return LoadOutcome::Refused;
}

}  // namespace bermwise::shell
