// shell/run_settings.cpp - the batch settings file.
#include "shell/run_settings.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "text/key_value.h"
#include "text/number_text.h"

namespace bermwise::shell {

std::int16_t ReadBatchSettings(const std::string& path, RunSettings& settings) {
    settings.entries.Clear();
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
                if (const auto iterations = text::ToShort(*number))
                    settings.seek.maxIterations = *iterations;
            }
        } else if (line.Key == "allow") {
            if (number) {
                if (const auto allowed = text::ToSingle(*number))
                    settings.seek.allowedError = *allowed;
            }
        } else if (line.Key == "level") {
            // Every "level" line starts an entry, even one whose value is rejected: the entry
            // numbers in the log then still match the file.
            if (count == std::numeric_limits<std::int16_t>::max()) continue;
            ++count;
            std::optional<float> target;
            if (number) target = text::ToSingle(*number);
            settings.entries.Append({std::string(), target.value_or(0.0F)});
        } else if (line.Key == "kvfile") {
            if (count > 0) settings.entries(count).projectFile = line.Value;
        } else if (line.Key == "method") {
            // Settings written for the host never name a method; an unknown one is not a guess.
            if (line.Value == "secant") settings.seek.method = SeekMethod::Secant;
            if (line.Value == "fixed") settings.seek.method = SeekMethod::Fixed;
        } else if (line.Key == "history") {
            if (number == 1.0) settings.writeHistory = true;
            if (number == 0.0) settings.writeHistory = false;
        } else if (line.Key == "jobs") {
            if (number) {
                if (const auto jobs = text::ToShort(*number)) settings.jobs = *jobs;
            }
        }
    }
    return count;
}

}  // namespace bermwise::shell
