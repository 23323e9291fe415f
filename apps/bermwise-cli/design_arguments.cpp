// apps/bermwise-cli/design_arguments.cpp - the design figures' options of a command.
#include "apps/bermwise-cli/design_arguments.h"

namespace bermwise::cli {

// Registers the three design options on a subcommand and binds them to the fields of args, so args
// must outlive the parse; an option left out keeps the value already in its field.
void AddDesignOptions(CLI::App& sub, DesignArguments& args) {
    // Day 0 passes this check, while the two options below refuse 0.
    sub.add_option("--from", args.from,
                   "the day the residual settlement is counted from (the road opens); default "
                   "the project's last day")
        ->check(CLI::NonNegativeNumber);
    sub.add_option("--years", args.years,
                   "years of residual settlement beside the table's 1, 3, 10 and 30 (default 10)")
        ->check(CLI::PositiveNumber);
    sub.add_option("--allow-residual", args.allowResidual,
                   "the residual settlement allowed over --years after opening [m]: finds the "
                   "earliest day the surcharge may come off")
        ->check(CLI::PositiveNumber);
}

}  // namespace bermwise::cli
