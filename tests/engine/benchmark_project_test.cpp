// tests/engine/benchmark_project_test.cpp - the benchmark project's calculation with output at
// every step, held to the bytes it gave before the engine and the writers were made faster: the
// result file, the surface level's bits and the project written with its [RESULT] section. A
// speed-up that moves a single digit anywhere in 105 MB of results fails here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <string>

#include "bench/engine_bench_project.h"
#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "engine/models/file_lines.h"
#include "project/project.h"
#include "tests/support/real_platform.h"
#include "tests/support/temp_dir.h"

namespace bermwise::engine {
namespace {

/// Size and 64-bit FNV-1a hash of a file's bytes, read in large blocks.
struct Fingerprint {
    std::uint64_t size = 0;
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    friend bool operator==(const Fingerprint&, const Fingerprint&) = default;
};

Fingerprint FingerprintOf(const std::string& path) {
    Fingerprint print;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return print;
    static unsigned char block[1 << 16];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        for (std::size_t i = 0; i < got; ++i) {
            print.hash ^= block[i];
            print.hash *= 0x100000001b3ULL;
        }
        print.size += got;
    }
    std::fclose(file);
    return print;
}

void PrintTo(const Fingerprint& print, std::ostream* out) {
    *out << "size " << print.size << " hash " << std::hex << print.hash << std::dec;
}

TEST(BenchmarkProject, FullOutputKeepsEveryByteAndTheSurfaceLevelBits) {
    test::RealPlatform platform;
    test::TempDir dir;
    const std::string csv = dir.File("bench.csv");
    project::ProjectData p = bench::BenchProject(1000, 2);
    RunCalculation(csv, p);
    const EngineState& st = TheEngineState();
    ASSERT_EQ(st.EngineError, 0);
    // 32.034430020103194, bit for bit.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(st.SurfaceLevel), 0x4040046833f12c03ULL);
    EXPECT_EQ(FingerprintOf(csv), (Fingerprint{105355326, 0x23ac529cdb3e2ca8ULL}));

    // The project with its results, and again once read back. The second file is not the
    // first: a float just above 0.01 is written as "0.010", read back as the float nearest 0.01,
    // which lies below it, and then written in exponent form.
    const std::string kvp = dir.File("bench.kvp");
    ASSERT_TRUE(project::TryWriteProject(kvp, p, engine::ModelFileLines));
    EXPECT_EQ(FingerprintOf(kvp), (Fingerprint{94191127, 0x482efc47e718bca7ULL}));
    project::ProjectData read;
    ASSERT_TRUE(project::ReadProject(kvp, read, false));
    const std::string again = dir.File("again.kvp");
    ASSERT_TRUE(project::TryWriteProject(again, read, engine::ModelFileLines));
    EXPECT_EQ(FingerprintOf(again), (Fingerprint{94191127, 0x13ddb5c8faa6812dULL}));
}

}  // namespace
}  // namespace bermwise::engine
