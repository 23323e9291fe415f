// shell/result_list.cpp - the result list and the history fields of a run.
#include "shell/result_list.h"

#include <cmath>
#include <string>

#include "text/flag.h"
#include "text/number_text.h"

namespace bermwise::shell {

std::array<std::string, 4> HistoryFields(std::size_t k, const SeekPoint& point, float target) {
    // Six decimals: enough to follow a difference down to the smallest allowed error.
    auto real = [](double x) { return text::FormatReal(x, 6, false); };
    return {std::to_string(k), real(point.height), real(point.surface),
            real(point.surface - static_cast<double>(target))};
}

std::array<ResultRow, 6> ShowResults(std::int32_t calculations, FillLoadRef fill, double surface,
                                     float target, float allowedError,
                                     const project::ProjectData& project) {
    const project::LoadRecord& load = project.Process.Stages(fill.stage).Loads(fill.load);
    const double difference = surface - static_cast<double>(target);
    auto real = [](double x) { return text::FormatReal(x, 3, true); };

    // The settlement of the calculation is the first value of the first element row of the
    // last result step; a project without one has nothing to show there.
    std::string settlement = kNoSettlement;
    const auto& results = project.Results;
    if (results.StepCount >= 1 && results.StepCount <= results.Steps.Count()) {
        const auto& values = results.Steps(results.StepCount).Values;
        if (values.Count() >= 1 && values(1).Count() >= 1) settlement = real(values(1)(1));
    }

    // The icon compares in 64 bits, without the rounding of the convergence test, so within a
    // rounding step of the allowed error it may disagree with it.
    const char* differenceIcon =
        static_cast<double>(allowedError) >= std::fabs(difference) ? "success" : "error";
    return {{
        {load.ByElevation != text::kFalse ? "入力標高" : "入力層厚", real(load.Height), "file"},
        {"ステージ", std::to_string(fill.stage), "file"},
        {"誤差", real(difference), differenceIcon},
        {"目標標高", real(surface), "standard"},
        {"沈下量", settlement, "standard"},
        {"計算回数", std::to_string(calculations), "standard"},
    }};
}

}  // namespace bermwise::shell
