// fuzz/definitions_fuzz.cpp - arbitrary bytes as the definitions file "zizyucons.def" beside a
// project: the reader ends with a record that holds what it counted, reads the same file the
// same way twice, and a whole calculation with the file in place ends with a code.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/engine_input_fuzz.h"

namespace {

using namespace bermwise;

constexpr char kTarget[] = "definitions_fuzz";
constexpr char kPath[] = "/w/zizyucons.def";

bool SameRecord(const engine::SelfWeightDefs& a, const engine::SelfWeightDefs& b) {
    auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    if (a.CalcSelfWeight != b.CalcSelfWeight || !same(a.IniLevel, b.IniLevel) ||
        a.LoadMethod != b.LoadMethod || a.MaterialCount != b.MaterialCount ||
        a.DepositCount != b.DepositCount || a.Materials.Count() != b.Materials.Count() ||
        a.Deposits.Count() != b.Deposits.Count()) {
        return false;
    }
    for (int i = 1; i <= a.Deposits.Count(); ++i) {
        const engine::DepositLoad& x = a.Deposits(i);
        const engine::DepositLoad& y = b.Deposits(i);
        if (!same(x.DueTime, y.DueTime) || !same(x.Level, y.Level) || x.Material != y.Material)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    test::FakePlatform os;
    os.text.Put(kPath, bytes);
    engine::SelfWeightDefs first;
    engine::SelfWeightDefs second;
    const bool read = engine::ReadDefinitions(kPath, first);
    if (engine::ReadDefinitions(kPath, second) != read || !SameRecord(first, second))
        fuzz::Fail(kTarget, "the same file read two ways");
    if (read && (first.MaterialCount != first.Materials.Count() ||
                 first.DepositCount != first.Deposits.Count())) {
        fuzz::Fail(kTarget, "the counts disagree with the tables");
    }
    const std::string before = os.text.Text(kPath);
    project::ProjectData project = fuzz::SmallProject(os, false);
    fuzz::CalculateWhole(kTarget, project);
    if (os.text.Text(kPath) != before) fuzz::Fail(kTarget, "the definitions file was written");
    return 0;
}
