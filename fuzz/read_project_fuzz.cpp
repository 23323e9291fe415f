// fuzz/read_project_fuzz.cpp - arbitrary bytes as a project file on disk: read, written, read and
// written again. Nothing may crash, hang or read out of bounds, and the file the writer gives must
// read back into a project that writes the same bytes again. One difference is allowed: a number
// may be spelled two ways for one value. FormatReal picks its form on the value before rounding,
// so a 64-bit k0 of 9999.999999 is written "10000.000" and, read back as 10000, "1.000E4".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models/file_lines.h"
#include "platform/platform.h"
#include "project/project.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    test::WriteBytes(h.input, std::string_view(reinterpret_cast<const char*>(data), size));
    project::ProjectData read;
    if (!project::ReadProject(h.input, read, true)) return 0;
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
