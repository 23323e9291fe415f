// shell/calculation.h - how the goal seeking calls the consolidation calculation.
//
// The goal seeking needs three things of a calculation: run it on the project, then read its
// error code and the final surface elevation. Behind this interface they come from the engine
// (EngineCalculation); a test puts a scripted calculation in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "project/project.h"

namespace bermwise::engine {
struct EngineState;
}

namespace bermwise::platform {
class TextSink;
}

namespace bermwise::shell {

/// The error code the shell leaves for its own failures (missing or invalid project, no fill):
/// the message is then the shell's text, not an engine message.
inline constexpr std::int16_t kShellFailure = -1;

class Calculation {
public:
    virtual ~Calculation() = default;
    /// One complete calculation of the project from its initial state: checks it, calculates
    /// every stage, replaces the result file at csvPath and the project's results. Reports only
    /// through EngineError(); never throws.
    virtual void Run(const std::string& csvPath, project::ProjectData& project) noexcept = 0;
    /// Run for a calculation of a goal seek: its result file stays a temporary, not flushed to
    /// disk, until CommitResultFile (or the next calculation, or DropResultFile, drops it), so
    /// that a run that fails or is refused leaves the old file. The caller syncs the committed
    /// file (platform::FileSystem::SyncFile). This default is Run itself.
    virtual void RunUnsynced(const std::string& csvPath, project::ProjectData& project) noexcept {
        Run(csvPath, project);
    }
    /// Replaces the result file with the one the last RunUnsynced left; true when it did, or
    /// when there is none to commit.
    [[nodiscard]] virtual bool CommitResultFile() noexcept { return true; }
    /// Drops the result file the last RunUnsynced left: the old file stays as it was.
    virtual void DropResultFile() noexcept {}
    /// 0 after a successful calculation, the engine's code after a failed one, kShellFailure
    /// after MarkShellFailure(). Before any calculation: 0.
    [[nodiscard]] virtual std::int16_t EngineError() const noexcept = 0;
    /// Ground-surface elevation [m] at the last calculation day of the last calculation; after a
    /// failed one whatever it had reached; 0 before any calculation.
    [[nodiscard]] virtual double SurfaceLevel() const noexcept = 0;
    /// Sets EngineError() to kShellFailure until the next Run.
    virtual void MarkShellFailure() noexcept = 0;
    /// A new calculation of the same kind with nothing calculated yet, that may run on another
    /// thread at the same time as this one; nullptr when this kind cannot (the batch then runs
    /// its entries one after the other).
    [[nodiscard]] virtual std::unique_ptr<Calculation> NewCalculation() const { return nullptr; }
    /// The message of the last calculation's EngineError(): the engine's ErrorMessage, which for
    /// a result file cut short on the way (a full disk) says so rather than that the file could
    /// not be opened.
    [[nodiscard]] virtual std::string ErrorText() const;
};

/// A Calculation held by reference that, unlike a reference, can be pointed at another one: a
/// copy of the add-in's run settings calculates a batch entry on a calculation of its own.
class CalculationRef {
public:
    explicit CalculationRef(Calculation& calculation) noexcept : calculation_(&calculation) {}
    void Run(const std::string& csvPath, project::ProjectData& project) noexcept {
        calculation_->Run(csvPath, project);
    }
    [[nodiscard]] std::int16_t EngineError() const noexcept { return calculation_->EngineError(); }
    [[nodiscard]] double SurfaceLevel() const noexcept { return calculation_->SurfaceLevel(); }
    void MarkShellFailure() noexcept { calculation_->MarkShellFailure(); }
    [[nodiscard]] std::string ErrorText() const { return calculation_->ErrorText(); }
    [[nodiscard]] Calculation& Get() const noexcept { return *calculation_; }

private:
    Calculation* calculation_;  // never null
};

/// The engine: RunCalculation on an engine state of this object's own, so that two
/// EngineCalculation objects may calculate at the same time on two threads.
class EngineCalculation final : public Calculation {
public:
    EngineCalculation();
    ~EngineCalculation() override;
    EngineCalculation(const EngineCalculation&) = delete;
    EngineCalculation& operator=(const EngineCalculation&) = delete;

    void Run(const std::string& csvPath, project::ProjectData& project) noexcept override;
    void RunUnsynced(const std::string& csvPath, project::ProjectData& project) noexcept override;
    [[nodiscard]] std::int16_t EngineError() const noexcept override;
    [[nodiscard]] double SurfaceLevel() const noexcept override;
    void MarkShellFailure() noexcept override;
    [[nodiscard]] std::string ErrorText() const override;
    [[nodiscard]] std::unique_ptr<Calculation> NewCalculation() const override;
    [[nodiscard]] bool CommitResultFile() noexcept override;
    void DropResultFile() noexcept override;

private:
    std::unique_ptr<engine::EngineState> state_;  // large: on the heap
    std::unique_ptr<platform::TextSink> held_;    // the result file RunUnsynced left
};

}  // namespace bermwise::shell
