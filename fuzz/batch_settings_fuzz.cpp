// fuzz/batch_settings_fuzz.cpp - arbitrary bytes as a batch settings file: what the batch makes
// of its keys must agree with the key/value lines the file holds, whatever they are. The file
// itself is only read, never written.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/run_settings.h"
#include "tests/support/fakes.h"
#include "text/key_value.h"
#include "text/number_text.h"

namespace {

using namespace bermwise;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "batch_settings_fuzz: %s\n", what);
    std::abort();
}

constexpr char kPath[] = "/w/batch.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    test::FakePlatform os;
    os.text.Put(kPath, bytes);
    const std::string before = os.text.Text(kPath);
    shell::RunSettings settings;
    settings.seek.maxIterations = 7;  // what a file without "iteration" must leave alone
    settings.seek.allowedError = 0.5F;
    const std::int16_t count = ReadBatchSettings(kPath, settings);

    // The same lines seen directly: every "level" (exactly so spelled) starts an entry, the
    // latest "kvfile" names its project, the latest accepted number sets a setting.
    std::optional<std::vector<std::string>> lines = os.text.ReadLines(kPath);
    text::LineReader file(std::move(*lines));
    text::KeyValueLine line;
    std::vector<std::string> files;
    std::vector<float> targets;
    std::int16_t iterations = 7;
    float allowed = 0.5F;
    while (text::ReadKeyValue(file, line, "#")) {
        const std::optional<double> number = text::StrictNumber(line.Value);
        if (line.Key == "level" && files.size() < 32767) {
            files.emplace_back();
            targets.push_back(number ? text::ToSingle(*number).value_or(0.0F) : 0.0F);
        } else if (line.Key == "kvfile" && !files.empty()) {
            files.back() = line.Value;
        } else if (line.Key == "iteration" && number) {
            iterations = text::ToShort(*number).value_or(iterations);
        } else if (line.Key == "allow" && number) {
            allowed = text::ToSingle(*number).value_or(allowed);
        }
    }
    if (count < 0 || static_cast<std::size_t>(count) != files.size()) Fail("entry count");
    if (settings.entries.Count() != count) Fail("the entries disagree with the count");
    for (int e = 1; e <= count; ++e) {
        if (settings.entries(e).projectFile != files[static_cast<std::size_t>(e - 1)])
            Fail("a project path");
        const float target = settings.entries(e).target;
        const float expected = targets[static_cast<std::size_t>(e - 1)];
        if (!(target == expected || (std::isnan(target) && std::isnan(expected)))) Fail("a target");
    }
    if (settings.seek.maxIterations != iterations) Fail("iteration");
    if (!(settings.seek.allowedError == allowed ||
          (std::isnan(settings.seek.allowedError) && std::isnan(allowed))))
        Fail("allow");
    if (os.text.Text(kPath) != before || !os.text.committed.empty()) Fail("the file was written");
    return 0;
}
