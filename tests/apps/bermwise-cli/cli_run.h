// tests/apps/bermwise-cli/cli_run.h - a command line run through a test's table of commands,
// with what it printed on standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "apps/bermwise-cli/command.h"

namespace bermwise::cli {

struct CliRun {
    int code;
    std::string out;
    std::string err;
};

/// Runs "bermwise-cli ARGS..." with the given commands only.
inline CliRun RunCommands(std::span<const Command> commands, std::vector<const char*> args) {
    args.insert(args.begin(), "bermwise-cli");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = RunCommandLine(commands, static_cast<int>(args.size()), args.data());
    std::string err = ::testing::internal::GetCapturedStderr();
    return {code, ::testing::internal::GetCapturedStdout(), std::move(err)};
}

}  // namespace bermwise::cli
