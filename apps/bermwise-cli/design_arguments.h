// apps/bermwise-cli/design_arguments.h - the options of the design figures that the design and
// the report command share (--from, --years, --allow-residual).
#pragma once

#include <CLI/CLI.hpp>
#include <optional>

#include "design/design_figures.h"

namespace bermwise::cli {

struct DesignArguments {
    std::optional<double> from;
    double years = 10;
    std::optional<double> allowResidual;

    /// The figures' options: from (else the project's last day) and years.
    [[nodiscard]] design::DesignOptions Options() const {
        design::DesignOptions options;
        if (from) options.FromDay = *from;
        options.Years = years;
        return options;
    }
};

/// Adds --from, --years and --allow-residual, bound to args.
void AddDesignOptions(CLI::App& sub, DesignArguments& args);

}  // namespace bermwise::cli
