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

#include "shell/addin.h"
#include "shell/calculation.h"
#include "tests/support/fakes.h"
#include "text/key_value.h"
#include "text/number_text.h"

namespace {

using namespace bermwise;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "batch_settings_fuzz: %s\n", what);
    std::abort();
}

// No calculation runs here: reading the settings is all that is fuzzed.
class NoCalculation final : public shell::Calculation {
public:
    void Run(const std::string&, project::ProjectData&) noexcept override { std::abort(); }
    [[nodiscard]] std::int16_t EngineError() const noexcept override { return 0; }
    [[nodiscard]] double SurfaceLevel() const noexcept override { return 0; }
    void MarkShellFailure() noexcept override {}
};

constexpr char kPath[] = "/w/batch.txt";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    test::FakePlatform os;
    os.text.Put(kPath, bytes);
    const std::string before = os.text.Text(kPath);
    NoCalculation calculation;
    shell::AddIn form(calculation);
    form.MaxIterations = 7;  // what a file without "iteration" must leave alone
    form.AllowedError = 0.5F;
    const std::int16_t count = form.ReadBatchSettings(kPath);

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
    if (form.ProjectFiles.Count() != count || form.TargetElevations.Count() != count)
        Fail("the run lists disagree with the count");
    for (int e = 1; e <= count; ++e) {
        if (form.ProjectFiles(e) != files[static_cast<std::size_t>(e - 1)]) Fail("a project path");
        const float target = form.TargetElevations(e);
        const float expected = targets[static_cast<std::size_t>(e - 1)];
        if (!(target == expected || (std::isnan(target) && std::isnan(expected)))) Fail("a target");
    }
    if (form.MaxIterations != iterations) Fail("iteration");
    if (!(form.AllowedError == allowed || (std::isnan(form.AllowedError) && std::isnan(allowed))))
        Fail("allow");
    if (os.text.Text(kPath) != before || !os.text.committed.empty()) Fail("the file was written");
    return 0;
}
