// apps/bermwise-cli/readings_argument.cpp - the readings file of a command.
#include "apps/bermwise-cli/readings_argument.h"

#include "apps/bermwise-cli/command.h"

namespace bermwise::cli {

// Binds the shared options to a struct, then turns the parsed struct into a loaded readings file.
// CLI11 keeps references to the fields, so args must outlive the parse; args.path is not bound
// here.
void AddReadingsOptions(CLI::App& sub, ReadingsArguments& args) {
    sub.add_option("--plate", args.plate,
                   "the plate to use when the file holds several (its plate / 測点 column)");
    sub.add_option("--start-date", args.startDate,
                   "calendar date of the project's day 0 (YYYY-MM-DD), for a file of dates");
}

bool ReadReadingsArgument(const ReadingsArguments& args, monitoring::ReadingsFile& file) {
    monitoring::ReadingsOptions options;
    options.plate = args.plate;
    if (!args.startDate.empty()) {
        options.startDate = monitoring::ParseCalendarDate(args.startDate);
        // Checked before the file is read, so a bad date leaves the caller's file untouched.
        if (!options.startDate) {
            ReportError("--start-date の日付が不正です。: 「" + args.startDate + "」");
            return false;
        }
    }
    file = monitoring::ReadReadingsFile(args.path, options);
    // By now file is already overwritten, even on failure.
    if (!file.Ok()) {
        ReportError(file.error);
        return false;
    }
    return true;
}

}  // namespace bermwise::cli
