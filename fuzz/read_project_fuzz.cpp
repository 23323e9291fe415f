// fuzz/read_project_fuzz.cpp - arbitrary bytes as a project file on disk: read, written, read and
// written again. Nothing may crash, hang or read out of bounds, and the file the writer gives must
// read back into a project that writes exactly the same bytes again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "project/delmdMain.h"
#include "tests/support/fakes.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    test::WriteBytes(h.input, std::string_view(reinterpret_cast<const char*>(data), size));
    project::ProjectData read;
    if (!project::ReadProject(h.input, read, true)) return 0;
    if (!project::TryWriteProject(h.first, read)) Fail("the first write failed");
    project::ProjectData again;
    if (!project::ReadProject(h.first, again, true)) Fail("the written file was refused");
    if (!project::TryWriteProject(h.second, again)) Fail("the second write failed");
    if (test::ReadBytes(h.first) != test::ReadBytes(h.second)) {
        Fail("the second write differs from the first");
    }
    return 0;
}
