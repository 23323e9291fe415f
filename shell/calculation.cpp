// shell/calculation.cpp - the engine behind the goal seeking's Calculation.
#include "shell/calculation.h"

#include "engine/control/calculation.h"
#include "engine/core/engine_state.h"
#include "engine/io/engine_io.h"
#include "platform/text_files.h"

namespace bermwise::shell {

// Runs the engine on a state each object owns and keeps an unsynced run's result file in held_
// until it is committed or dropped. Runs leave their error code and surface level in that state,
// where the accessors read them.
EngineCalculation::EngineCalculation() : state_(std::make_unique<engine::EngineState>()) {}

// Defined here, where engine_state.h is included, because the header only forward-declares what
// the unique_ptr members point to, and deleting needs the complete types.
EngineCalculation::~EngineCalculation() = default;

void EngineCalculation::Run(const std::string& csvPath, project::ProjectData& project) noexcept {
    // Drops a file still held from RunUnsynced, so that a later CommitResultFile cannot put it
    // over this run's result.
    held_.reset();
    engine::RunCalculation(csvPath, project, *state_);
}

void EngineCalculation::RunUnsynced(const std::string& csvPath,
                                    project::ProjectData& project) noexcept {
    engine::CalculationOptions options;
    options.DurableResultFile = false;
    options.HeldResultFile = &held_;
    engine::RunCalculation(csvPath, project, *state_, options);
}

bool EngineCalculation::CommitResultFile() noexcept {
    if (held_ == nullptr) return true;
    bool committed = false;
    try {
        // An exception leaving this noexcept method would end the program, so it counts as a
        // failed commit.
        committed = held_->Commit();
    } catch (...) {
        committed = false;
    }
    // Released after a failure too: a second call finds nothing held and returns true, so only the
    // first answer counts.
    held_.reset();
    return committed;
}

void EngineCalculation::DropResultFile() noexcept { held_.reset(); }

std::int16_t EngineCalculation::EngineError() const noexcept { return state_->EngineError; }

double EngineCalculation::SurfaceLevel() const noexcept { return state_->SurfaceLevel; }

std::string Calculation::ErrorText() const { return engine::ErrorMessage(EngineError()); }

std::string EngineCalculation::ErrorText() const { return engine::ErrorMessage(*state_); }

void EngineCalculation::MarkShellFailure() noexcept { state_->EngineError = kShellFailure; }

std::unique_ptr<Calculation> EngineCalculation::NewCalculation() const {
    return std::make_unique<EngineCalculation>();
}

}  // namespace bermwise::shell
