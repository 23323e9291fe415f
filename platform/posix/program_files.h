// platform/posix/program_files.h - placing a program file whole and runnable.
#pragma once

#include <span>
#include <string>

#include "platform/platform.h"

namespace bermwise::platform::posix {

/// Program files on POSIX: '/' between folders; the file is written to
/// ".bermwise-tmp.<name>.XXXXXX" beside it, given mode 0755 (whatever the umask), flushed to disk
/// and renamed over the target, so a running copy of the old program keeps running and a failed
/// write leaves the old file. A read-only target is refused before anything is written.
class PosixProgramFiles final : public ProgramFiles {
public:
    char FolderSeparator() override { return '/'; }
    [[nodiscard]] bool WriteProgram(const std::string& path,
                                    std::span<const unsigned char> bytes) override;
};

}  // namespace bermwise::platform::posix
