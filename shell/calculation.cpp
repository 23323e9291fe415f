// shell/calculation.cpp - the engine behind the goal seeking's Calculation.
#include "shell/calculation.h"

#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "engine/io/engine_io.h"

namespace bermwise::shell {

void EngineCalculation::Run(const std::string& csvPath, project::ProjectData& project) noexcept {
    engine::RunCalculation(csvPath, project);
}

std::int16_t EngineCalculation::EngineError() const noexcept {
    return engine::TheEngineState().EngineError;
}

double EngineCalculation::SurfaceLevel() const noexcept {
    return engine::TheEngineState().SurfaceLevel;
}

std::string Calculation::ErrorText() const { return engine::ErrorMessage(EngineError()); }

std::string EngineCalculation::ErrorText() const {
    return engine::ErrorMessage(engine::TheEngineState());
}

void EngineCalculation::MarkShellFailure() noexcept {
    engine::TheEngineState().EngineError = kShellFailure;
}

}  // namespace bermwise::shell
