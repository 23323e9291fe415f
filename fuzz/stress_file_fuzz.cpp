// fuzz/stress_file_fuzz.cpp - arbitrary bytes as a project's stress file: the reader accepts it
// (code 0) or refuses it with 7003 and empty tables, its counts are those of its tables, and a
// whole calculation with the file in place ends with a code.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/engine_input_fuzz.h"

namespace {

using namespace bermwise;

constexpr char kTarget[] = "stress_file_fuzz";
constexpr char kPath[] = "/w/loads.str";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    test::FakePlatform os;
    os.text.Put(kPath, bytes);
    const std::string before = os.text.Text(kPath);
    project::ProjectData project = fuzz::SmallProject(os, true);

    engine::EngineState& st = engine::TheEngineState();
    st.EngineError = 0;
    engine::ReadStressFile(st, project);
    if (st.EngineError != 0 && st.EngineError != 7003) fuzz::Fail(kTarget, "an unknown code");
    if (st.EngineError == 7003 && (st.LoadTimeCount != 0 || st.RectLoadCount != 0))
        fuzz::Fail(kTarget, "a refused file left records");
    if (st.LoadTimeCount < 0 || st.RectLoadCount < 0) fuzz::Fail(kTarget, "negative counts");
    if (st.LoadTimeCount != st.LoadTimes.Count() || st.RectLoadCount != st.RectLoads.Count())
        fuzz::Fail(kTarget, "the counts disagree with the tables");
    fuzz::CalculateWhole(kTarget, project);
    if (os.text.Text(kPath) != before) fuzz::Fail(kTarget, "the stress file was written");
    return 0;
}
