// shell/run_settings.cpp - the batch settings file.
#include "shell/run_settings.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/text_files.h"
#include "text/key_value.h"
#include "text/number_text.h"
#include "text/text_bytes.h"

namespace bermwise::shell {

std::int16_t ReadBatchSettings(const std::string& path, RunSettings& settings) {
    settings.entries.Clear();
    std::int16_t count = 0;

    // Many editors save UTF-8, some with a byte-order mark: read as code page 932, its first
    // key would be lost to the mark and a Japanese path would name no file.
    const std::optional<std::string> bytes =
        platform::Text().ReadPrefix(path, std::numeric_limits<std::size_t>::max());
    if (!bytes) return count;
    platform::TextFiles& files = platform::Text();
    const std::string content = text::DecodeUtf8OrAnsi(
        *bytes, [&files](std::string_view ansi) { return files.DecodeAnsi(ansi); });
    std::vector<std::string> lines;
    for (const std::string_view line : text::SplitLines(content)) lines.emplace_back(line);
    text::LineReader file(std::move(lines));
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
            settings.entries.Append({std::string(), target.value_or(0.0F), target.has_value()});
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
