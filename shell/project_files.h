// shell/project_files.h - the files of one project's run: the result file beside the project,
// and the project held from before its read to after its write-back.
//
// A run that rewrites a project keeps other runs out while it works (the update lock, taken
// before the read and kept until after the write) and keeps the stamp of the file as it was
// when the lock was taken, so that a project someone else saved meanwhile (the host, an editor)
// is not overwritten. The add-in's entry run and the console program's commands that rewrite a
// project both hold it this way.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/locks.h"
#include "project/project.h"

namespace bermwise::shell {

/// How long a run waits for another run on the same project to finish before it gives up.
inline constexpr std::chrono::milliseconds kUpdateLockWait{2000};

/// The result file of a project: its folder and name up to the name's first ".", then ".csv"
/// ("site.a.kvp" and "site.b.kvp" in one folder share "site.csv").
[[nodiscard]] std::string ResultFileOf(const std::string& projectPath);

/// A project file held for one read and one write-back. Move-only; the lock goes with it.
class HeldProject {
public:
    /// Takes the update lock of path, waiting up to wait for another run; Held() tells whether
    /// it was had: not when another run holds the lock, nor when another program holds the
    /// file itself (FileSystem::InUse). Keeps the file's stamp as it is now, before the read.
    explicit HeldProject(std::string path, std::chrono::milliseconds wait = kUpdateLockWait);

    [[nodiscard]] bool Held() const noexcept { return lock_ != nullptr; }
    [[nodiscard]] const std::string& Path() const noexcept { return path_; }

    /// True while the file on disk is as it was when the lock was taken.
    [[nodiscard]] bool Unchanged() const;

    enum class WriteOutcome {
        Written,
        Changed,     ///< the file changed on disk meanwhile: someone else's change is kept
        NotWritten,  ///< the file could not be replaced; the old one is whole
    };
    /// Replaces the file with project, unless it changed on disk since the lock was taken.
    [[nodiscard]] WriteOutcome WriteBack(const project::ProjectData& project) const;
    /// WriteBack of a project stored together with another file (its result file):
    /// beforeCommit runs once the project is whole in its temporary, after the test for a
    /// change; false from it is NotWritten with the old project kept.
    [[nodiscard]] WriteOutcome WriteBack(const project::ProjectData& project,
                                         const std::function<bool()>& beforeCommit) const;

private:
    std::string path_;
    std::unique_ptr<platform::FileLock> lock_;
    std::optional<platform::FileStamp> stamp_;
};

}  // namespace bermwise::shell
