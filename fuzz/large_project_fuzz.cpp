// fuzz/large_project_fuzz.cpp - a small input placed where a large project's parts meet: a valid
// project of about 17 MB (a [RESULT] of many steps) has the input's pieces written over it at
// the 4 MB boundaries of the line splitting and the 8 MB boundaries of the parallel read. The
// file is read on every thread the readers use and again on one thread alone; both must give
// the same lines, the same verdict and a project that writes the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/models/file_lines.h"
#include "platform/cp932/cp932.h"
#include "platform/parallel.h"
#include "platform/platform.h"
#include "project/project.h"
#include "tests/support/fakes.h"
#include "tests/support/large_project.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace bermwise;

constexpr std::size_t kBoundary = std::size_t{4} << 20;

// Real files through the code page, with a clock that stands still and message boxes that are
// only counted; the body is made once.
struct Harness {
    test::RealPlatform real;
    test::FakeClock clock;
    test::FakeDialogs dialogs;
    platform::ScopedServices quiet{platform::Services{.clock = &clock, .dialogs = &dialogs}};
    test::TempDir dir;
    std::string input = dir.File("input.kvp");
    std::string written = dir.File("written.kvp");
    std::string body = MakeBody();

    std::string MakeBody() const {
        const std::string path = dir.File("body.kvp");
        if (!project::TryWriteProject(path, test::LargeProject("large", 999, 190, 0.0F),
                                      engine::ModelFileLines)) {
            std::abort();
        }
        std::string bytes = test::ReadBytes(path);
        // Read in parts on several threads only from 16 MB on.
        if (bytes.size() < 4 * kBoundary) std::abort();
        return bytes;
    }
};

Harness& TheHarness() {
    static Harness harness;
    return harness;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "large_project_fuzz: %s\n", what);
    std::abort();
}

// The body with the input's pieces over it: each piece is [back][length][bytes], written from
// `back` bytes before the next boundary (4, 8, 12 MB ...), so that a CR LF, a double-byte
// character, a quote or a continuation may stand across it.
std::string Placed(const Harness& h, std::string_view input) {
    std::string bytes = h.body;
    std::size_t boundary = kBoundary;
    for (std::size_t at = 0; at + 2 <= input.size() && boundary < bytes.size();
         boundary += kBoundary) {
        const std::size_t back = static_cast<unsigned char>(input[at]) % 64;
        const std::size_t length =
            std::min<std::size_t>(static_cast<unsigned char>(input[at + 1]), input.size() - at - 2);
        const std::size_t from = boundary - back;
        bytes.replace(from, std::min(length, bytes.size() - from), input.substr(at + 2, length));
        at += 2 + length;
    }
    return bytes;
}

struct Reading {
    bool read = false;
    std::string written;  // the project as the writer gives it back
    int messages = 0;
    std::vector<std::string> lines;
};

// The file read as a project and as lines, on the threads WorkerThreads gives.
Reading Read(Harness& h) {
    Reading r;
    const int before = static_cast<int>(h.dialogs.messages.size());
    project::ProjectData data;
    r.read = project::ReadProject(h.input, data, true);
    r.messages = static_cast<int>(h.dialogs.messages.size()) - before;
    if (r.read) {
        if (!project::TryWriteProject(h.written, data, engine::ModelFileLines))
            Fail("the write failed");
        r.written = test::ReadBytes(h.written);
    }
    std::optional<platform::TextLines> lines = platform::Text().ReadTextLines(h.input);
    if (!lines) Fail("the lines could not be read");
    r.lines.assign(lines->Lines().begin(), lines->Lines().end());
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Harness& h = TheHarness();
    const std::string bytes =
        Placed(h, std::string_view(reinterpret_cast<const char*>(data), size));
    test::WriteBytes(h.input, bytes);
    const Reading parallel = Read(h);
    // The switch a run short of memory flips: every reader on the calling thread alone.
    platform::detail::ShortOfMemory() = true;
    const Reading single = Read(h);
    platform::detail::ShortOfMemory() = false;
    if (parallel.lines != single.lines) Fail("the lines differ between the readers");
    if (parallel.lines != platform::Cp932::Instance().DecodeLines(bytes)) {
        Fail("the lines differ from a reading of the bytes in one piece");
    }
    if (parallel.read != single.read || parallel.messages != single.messages) {
        Fail("the verdict differs between the readers");
    }
    if (parallel.written != single.written) Fail("the projects read differ between the readers");
    return 0;
}
