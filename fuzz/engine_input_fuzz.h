// fuzz/engine_input_fuzz.h - the harness of the fuzz targets for the files a calculation reads
// beside its project (definitions file, stress file): a small project in memory, and one whole
// calculation with the fuzzed file in place, which must end with a code and crash nothing.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "project/project.h"
#include "tests/support/fakes.h"

namespace bermwise::fuzz {

/// One clay layer under a 2 m fill, calculated over 10 steps of 100 days.
inline constexpr char kSmallProject[] =
    "KVP12#\n[property]\ngw=9.8\nenstr=%d\nstrsf=\"/w/loads.str\"\n[layer]\nlower=0\n"
    "[model]\nlabel=clay\nupper=10\ndiv=10\ngt=16\nmdl=1\nmv=0.001\ncv=100\n"
    "[model]\nlabel=sand\nupper=4\ndiv=4\ngt=18\nmdl=0\nhd=1\nmv=0.0001\n"
    "[process]\n[stage]\nlabel=fill\ndays=100\ndivd=10\n[bank]\ngt=18\nh=2.0\n";

[[noreturn]] inline void Fail(const char* target, const char* what) {
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

/// The small project, with or without its stress file, read from the fake files.
inline project::ProjectData SmallProject(test::FakePlatform& os, bool stressFile) {
    char text[sizeof kSmallProject + 8];
    std::snprintf(text, sizeof text, kSmallProject, stressFile ? 1 : 0);
    os.text.Put("/w/site.kvp", text);
    project::ProjectData project;
    if (!project::ReadProject("/w/site.kvp", project, false)) std::abort();
    return project;
}

/// Runs the calculation with the result file /w/site.csv: it must return, with 0 or a code of
/// its own (never a negative one, which only the shell sets).
inline void CalculateWhole(const char* target, project::ProjectData& project) {
    engine::RunCalculation("/w/site.csv", project);
    if (engine::TheEngineState().EngineError < 0) Fail(target, "a negative engine code");
}

}  // namespace bermwise::fuzz
