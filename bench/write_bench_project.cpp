// bench/write_bench_project.cpp - writes the engine's benchmark project (999 elements in three
// layers, the fill over the first tenth of the steps) to a project file, so that whole-process
// timings of `bermwise-cli calc` and the result file's checksum work on the same calculation
// the in-process benchmarks run.
//
//   write_bench_project PATH [STEPS [RESULT-FLAG [ELEMENTS]]]
//
// Defaults: 1000 steps, flag 2 (output at every step), 999 elements.
#include <charconv>
#include <cstdio>
#include <string_view>

#include "bench/engine_bench_project.h"
#include "engine/models/file_lines.h"
#include "platform/posix/posix_platform.h"
#include "project/project.h"

namespace {

int Number(const char* text, int fallback) {
    int value = fallback;
    const std::string_view s(text);
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    return error == std::errc{} && end == s.data() + s.size() ? value : -1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bermwise;
    if (argc < 2 || argc > 5) {
        std::fputs("usage: write_bench_project PATH [STEPS [RESULT-FLAG [ELEMENTS]]]\n", stderr);
        return 2;
    }
    const int steps = argc > 2 ? Number(argv[2], 1000) : 1000;
    const int flag = argc > 3 ? Number(argv[3], 2) : 2;
    const int elements = argc > 4 ? Number(argv[4], 999) : 999;
    if (steps < 10 || flag < 0 || elements < 11 || elements > 999) {
        std::fputs("STEPS must be 10 or more, RESULT-FLAG 0 or more, ELEMENTS 11 to 999\n", stderr);
        return 2;
    }
    platform::posix::PosixPlatform posix(argc, argv);
    platform::ScopedServices scope(posix.services());
    if (!project::TryWriteProject(argv[1], bench::BenchProject(steps, flag, elements),
                                  engine::ModelFileLines)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
