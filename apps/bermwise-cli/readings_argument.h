// apps/bermwise-cli/readings_argument.h - the readings file a command was given, with the
// options every command that reads one shares (--plate, --start-date).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "monitoring/readings.h"

namespace bermwise::cli {

struct ReadingsArguments {
    std::string path;
    std::string plate;
    std::string startDate;
};

/// Adds --plate and --start-date, bound to args.
void AddReadingsOptions(CLI::App& sub, ReadingsArguments& args);

/// Reads the readings file; false, after telling the user why, when it cannot be read or its
/// start date is not a date.
[[nodiscard]] bool ReadReadingsArgument(const ReadingsArguments& args,
                                        monitoring::ReadingsFile& file);

}  // namespace bermwise::cli
