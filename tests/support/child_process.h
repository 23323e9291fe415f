// tests/support/child_process.h - a built program run in a child process, as a user would run
// it, with what it wrote to standard error and how it ended.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bermwise::test {

/// How the program is started.
struct ChildOptions {
    /// The whole environment ("NAME=value"); nullopt: this process's own.
    std::optional<std::vector<std::string>> environment;
    /// The folder it runs in; empty: this process's.
    std::string folder;
    /// When not 0, no file the program writes may grow beyond this many bytes (RLIMIT_FSIZE),
    /// as on a disk that is full there; the signal the limit raises is ignored, as a full disk
    /// raises none.
    std::uint64_t fileLimit = 0;
    /// When not 0, the bytes of address space the program may take (RLIMIT_AS), as on a machine
    /// short of memory: an allocation beyond it fails.
    std::uint64_t addressSpaceLimit = 0;
};

struct ChildOutcome {
    int exitCode = -1;   ///< the exit status; -1 when the program was ended by a signal
    std::string errors;  ///< everything it wrote to standard error
};

/// Runs program with arguments (standard input and output on /dev/null) and waits for it.
[[nodiscard]] ChildOutcome RunChild(const std::string& program,
                                    const std::vector<std::string>& arguments,
                                    const ChildOptions& options = {});

}  // namespace bermwise::test
