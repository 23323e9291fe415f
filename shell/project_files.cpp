// shell/project_files.cpp - the result file's name, and the update lock and stamp of a project
// held from its read to its write-back.
#include "shell/project_files.h"

#include <utility>

#include "engine/models/file_lines.h"
#include "platform/files.h"
#include "text/paths.h"

namespace bermwise::shell {

std::string ResultFileOf(const std::string& projectPath) {
    return text::SplitPath(projectPath, 4) + ".csv";
}

HeldProject::HeldProject(std::string path, std::chrono::milliseconds wait)
    : path_(std::move(path)), lock_(platform::Locks().LockForUpdate(path_, wait)) {
    // A file another program holds (an editor that opened it without sharing) could be read
    // wrongly or not replaced at the end: it is not had, as a file another run holds.
    if (lock_ && platform::Files().InUse(path_)) lock_.reset();
    if (lock_) stamp_ = platform::Locks().Stamp(path_);
}

bool HeldProject::Unchanged() const { return platform::Locks().Stamp(path_) == stamp_; }

HeldProject::WriteOutcome HeldProject::WriteBack(const project::ProjectData& project) const {
    if (!Unchanged()) return WriteOutcome::Changed;
    return project::TryWriteProject(path_, project, engine::ModelFileLines)
               ? WriteOutcome::Written
               : WriteOutcome::NotWritten;
}

}  // namespace bermwise::shell
