// fuzz/read_project_fuzz.cpp - arbitrary bytes as a project file on disk: read, written, read and
// written again. Nothing may crash, hang or read out of bounds, and the file the writer gives must
// read back into a project that writes the same bytes again. One difference is allowed: a number
// may be spelled two ways for one value. FormatReal picks its form on the value before rounding,
// so a 64-bit k0 of 9999.999999 is written "10000.000" and, read back as 10000, "1.000E4".
//
// Every project that reads is also checked and calculated once: the list of its faults must stop
// where the calculation's check stops, every fault of a layer or a stage must name one the
// project has, with its key, value and rule, and a calculation that ends on an input fault must
// find its place. The calculation is bounded (a few elements per layer, a few steps per stage,
// one pass, no stress file, no result file) so that an input costs milliseconds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/control/calculation.h"
#include "engine/core/error_codes.h"
#include "engine/io/engine_io.h"
#include "engine/models/file_lines.h"
#include "platform/platform.h"
#include "project/project.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"
#include "text/flag.h"
#include "text/number_text.h"

namespace {

using namespace bermwise;

// Real files through the code page, with a clock that stands still (a file without "desc" must
// read the same twice) and message boxes that are only counted.
struct Harness {
    test::RealPlatform real;
    test::FakeClock clock;
    test::FakeDialogs dialogs;
    platform::ScopedServices quiet{platform::Services{.clock = &clock, .dialogs = &dialogs}};
    test::TempDir dir;
    std::string input = dir.File("input.kvp");
    std::string first = dir.File("first.kvp");
    std::string second = dir.File("second.kvp");
    std::string csv = dir.File("input.csv");
};

Harness& TheHarness() {
    static Harness harness;
    return harness;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "read_project_fuzz: %s\n", what);
    std::abort();
}

std::vector<std::string_view> Lines(std::string_view bytes) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find("\r\n", start);
        if (end == std::string_view::npos) end = bytes.size();
        lines.push_back(bytes.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Two writer lines agree when they are equal, or the same key with the same number.
bool SameLine(std::string_view a, std::string_view b) {
    if (a == b) return true;
    const std::size_t eq = a.find('=');
    if (eq == std::string_view::npos || a.substr(0, eq + 1) != b.substr(0, eq + 1)) return false;
    return text::NumericValue(a.substr(eq + 1)) == text::NumericValue(b.substr(eq + 1));
}

bool SameFile(std::string_view a, std::string_view b) {
    const auto left = Lines(a);
    const auto right = Lines(b);
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (!SameLine(left[i], right[i])) return false;
    }
    return true;
}

// The codes whose fault belongs to one layer, and the one that belongs to a stage.
bool IsLayerCode(int code) {
    using engine::ErrorCode;
    return code == engine::Code(ErrorCode::LayerElevation) ||
           code == engine::Code(ErrorCode::BottomElevation) ||
           (code >= engine::Code(ErrorCode::Mv) && code <= engine::Code(ErrorCode::VoidRatioPairs));
}
constexpr int kStageCode = engine::Code(engine::ErrorCode::StageDays);

void RequirePlaces(const engine::InputFaults& faults, const project::ProjectData& project,
                   bool warnings) {
    for (const engine::InputFault& fault : faults) {
        if (warnings != (fault.Code == 0)) Fail("a warning with a code, or a fault without one");
        if (fault.Key.empty() || fault.Value.empty() || fault.Rule.empty())
            Fail("a fault without its key, value or rule");
        if (fault.Layer < 0 || fault.Layer > project.Layers.ModelCount)
            Fail("a fault of a layer the project does not have");
        if (fault.Stage < 0 || fault.Stage > project.Process.StageCount)
            Fail("a fault of a stage the project does not have");
        if (fault.Layer > 0 && fault.Stage > 0) Fail("a fault of a layer and a stage at once");
        if (!warnings && IsLayerCode(fault.Code) && fault.Layer == 0)
            Fail("a layer's code without its layer");
        if (!warnings && fault.Code == kStageCode && fault.Stage == 0)
            Fail("a stage's code without its stage");
        if (fault.Layer == 0 && fault.Stage == 0 && fault.Section.empty() && fault.Code != 0)
            Fail("a fault with no place at all");
        if (engine::PlaceText(fault).empty()) Fail("a fault without a text");
    }
}

// The project cut down to a calculation of milliseconds; the checks see it as it was read.
project::ProjectData Bounded(const project::ProjectData& read) {
    constexpr int kMostElements = 4;
    constexpr int kMostSteps = 3;
    project::ProjectData small = read;
    small.Property.UseStressFile = text::kFalse;
    small.Property.FloatEnabled = text::kFalse;
    small.Property.FloatIterations = 1;
    for (auto& layer : small.Layers.Models) {
        if (layer.Divisions > kMostElements) layer.Divisions = kMostElements;
    }
    for (auto& stage : small.Process.Stages) {
        if (stage.TimeDivisions > kMostSteps) stage.TimeDivisions = kMostSteps;
    }
    return small;
}

void CheckAndCalculate(const project::ProjectData& read, const std::string& csv) {
    const engine::InputFaults faults = engine::FindInputFaults(read, {});
    RequirePlaces(faults, read, false);
    RequirePlaces(engine::FindInputWarnings(read, 0.0), read, true);
    if (const auto steps = engine::FindStepFault(read)) RequirePlaces({*steps}, read, false);

    const auto st = std::make_unique<engine::EngineState>();  // large: on the heap
    engine::CheckInput(*st, read, {});
    const engine::InputFault* stopping = engine::StoppingFault(faults);
    if (st->EngineError != (stopping == nullptr ? 0 : stopping->Code))
        Fail("the list of faults does not stop where the check stops");
    // Too many layers or stages for milliseconds: the checks have been seen.
    if (read.Layers.ModelCount > 40 || read.Process.StageCount > 40) return;

    project::ProjectData small = Bounded(read);
    engine::CalculationOptions options;
    options.WriteResultFile = false;
    engine::RunCalculation(csv, small, *st, options);
    const std::int16_t code = st->EngineError;
    if (code < 0) Fail("a negative engine code");
    if ((IsLayerCode(code) || code == kStageCode) &&
        engine::InputFaultPlace(code, csv, small).empty())
        Fail("a calculation ended on an input fault without its place");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    test::WriteBytes(h.input, std::string_view(reinterpret_cast<const char*>(data), size));
    project::ProjectData read;
    if (!project::ReadProject(h.input, read, true)) return 0;
    CheckAndCalculate(read, h.csv);
    if (!project::TryWriteProject(h.first, read, engine::ModelFileLines))
        Fail("the first write failed");
    project::ProjectData again;
    if (!project::ReadProject(h.first, again, true)) Fail("the written file was refused");
    if (!project::TryWriteProject(h.second, again, engine::ModelFileLines))
        Fail("the second write failed");
    if (!SameFile(test::ReadBytes(h.first), test::ReadBytes(h.second))) {
        Fail("the second write differs from the first");
    }
    return 0;
}
