// apps/bermwise-cli/cmd_fit.cpp - `fit PROJECT READINGS [--vary permeability,compressibility]
// [--layers all|N,M,...] [--per-layer] [--out FITTED]`: factors on the soil parameters fitted so
// that the calculation passes through the settlement-plate readings, and the fitted project
// written beside the original, which stays as it was.
#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "apps/bermwise-cli/command.h"
#include "apps/bermwise-cli/readings_argument.h"
#include "engine/models/file_lines.h"
#include "monitoring/back_analysis.h"
#include "platform/platform.h"
#include "project/project.h"
#include "text/paths.h"

namespace bermwise::cli {
namespace {

/// Exit code of a fit that did not converge within its calculations (as the seek's).
constexpr int kNotConverged = 3;

// Filled in by the options ConfigureFit binds to these fields; a field whose option is absent
// keeps the default given here. An empty `out` means the name is derived from the project in
// RunFit.
struct FitArguments {
    std::string project;
    ReadingsArguments readings;
    std::vector<std::string> vary{"permeability", "compressibility"};
    std::vector<std::string> layers{"all"};
    bool perLayer = false;
    std::string out;
    int maxCalculations = 200;
    int threads = 0;
};

// Eight significant digits in the general format, so 0.123456789 prints as 0.12345679 and 2.0 as
// 2. to_chars ignores the locale and writes no terminating null, which is why the string is built
// from the two pointers.
std::string Number(double value) {
    std::array<char, 40> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                   std::chars_format::general, 8);
    return {digits.data(), end.ptr};
}

// Joins the numbers with commas and no spaces, so 2, 3 and 5 stay one field "2,3,5" of the
// tab-separated row; an empty list gives an empty field.
std::string LayerList(const std::vector<int>& layers) {
    std::string list;
    for (const int b : layers) list += (list.empty() ? "" : ",") + std::to_string(b);
    return list;
}

// "all" on its own leaves `layers` as the caller passed it. Mixed with numbers, as in "all,2", it
// is refused like any other text that is not a number. Whether a layer exists is not checked here,
// and numbers ahead of a refused one are already appended, so the caller must drop the list on
// false.
bool ParseLayers(const std::vector<std::string>& texts, std::vector<int>& layers) {
    if (texts.size() == 1 && texts[0] == "all") return true;
    for (const std::string& t : texts) {
        int b = 0;
        const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), b);
        // from_chars stops at the first character it cannot use: "3x" yields 3 without an error,
        // and only the end pointer shows the rest. An empty text or a number too large for int
        // sets the error.
        if (error != std::errc{} || end != t.data() + t.size()) {
            ReportError("--layers の値が不正です。: 「" + t + "」");
            return false;
        }
        layers.push_back(b);
    }
    return true;
}

int RunFit(const FitArguments& args) {
    monitoring::FitOptions options;
    // Only what --vary names is to be fitted, so whatever FitOptions starts with is dropped first.
    options.vary.clear();
    for (const std::string& v : args.vary) {
        // ConfigureFit admits just two names, so whatever is not permeability is compressibility.
        // A third parameter needs its own case here as well as in that check.
        options.vary.push_back(v == "permeability" ? monitoring::FitParameter::Permeability
                                                   : monitoring::FitParameter::Compressibility);
    }
    if (!ParseLayers(args.layers, options.layers)) return kFailure;
    options.perLayer = args.perLayer;
    options.maxCalculations = args.maxCalculations;
    options.threads = args.threads;

    // Where the add-in puts them: the project's folder and name up to its first ".".
    const std::string stem = text::SplitPath(args.project, 4);
    // For a project "site.a.kvp" the default is "site.fitted.kvp", so projects that differ only
    // after the first "." share it.
    const std::string out = args.out.empty() ? stem + ".fitted.kvp" : args.out;
    // Comparing resolved paths rather than the texts catches the project named in another way. The
    // default can meet it too: fitting "site.fitted.kvp" without --out gives that same name, and
    // the run stops before anything is read or calculated.
    if (platform::Files().ResolvedPath(out) == platform::Files().ResolvedPath(args.project)) {
        ReportError("当てはめた結果は元のﾌｧｲﾙとは別のﾌｧｲﾙに書いて下さい。: " + out);
        return kFailure;
    }
    project::ProjectData data;
    if (!ReadProjectArgument(args.project, data)) return kFailure;
    monitoring::ReadingsFile file;
    if (!ReadReadingsArgument(args.readings, file)) return kFailure;
    // The fit takes the readings of a single plate, so a file with several needs one chosen.
    if (file.plates.size() > 1) {
        ReportError("測点が複数あります。--plate で1つ指定して下さい。: " + args.readings.path);
        return kFailure;
    }
    // A reference into `file`, which must stay alive and unchanged until the fit returns.
    const std::vector<monitoring::Reading>& readings = file.plates.front().readings;

    const monitoring::FitResult fit =
        monitoring::FitToReadings(data, stem + ".csv", readings, options);
    // Printed ahead of the status checks, so the count also appears for a fit that failed or did
    // not converge.
    std::cout << "calculations\t" << fit.calculations << '\n';
    if (fit.status == monitoring::FitStatus::NotConverged) {
        ReportError(fit.message + " 何も書き込みません。");
        return kNotConverged;
    }
    if (fit.status == monitoring::FitStatus::Failed) {
        // The factors scale the values the project holds: a value out of its range there is
        // the one to correct.
        ReportCalculationError(fit.message, fit.engineError, stem + ".csv", data);
        return kFailure;
    }
    // Two tables with different columns share the output; the first field of each row (factor,
    // rms, r_squared, reading) tells them apart.
    std::cout << "quantity\tparameter\tfactor\tlow95\thigh95\tlayers\n";
    for (const monitoring::FactorEstimate& f : fit.factors) {
        // A factor at its bound gets a seventh field that the heading does not name; other rows
        // end after the layers.
        std::cout << "factor\t" << monitoring::ParameterName(f.parameter) << '\t'
                  << Number(f.factor) << '\t' << Number(f.low) << '\t' << Number(f.high) << '\t'
                  << LayerList(f.layers) << (f.atBound ? "\t範囲の端です" : "") << '\n';
    }
    std::cout << "rms\t" << Number(fit.rms) << "\tm\n";
    std::cout << "r_squared\t" << Number(fit.rSquared) << '\n';
    std::cout << "quantity\tline\tday\tread\tcalculated\tmisfit\n";
    for (const monitoring::ReadingMisfit& m : fit.misfits) {
        std::cout << "reading\t" << m.reading.line << '\t' << Number(m.reading.day) << '\t'
                  << Number(m.reading.settlement) << '\t' << Number(m.calculated) << '\t'
                  << Number(m.misfit) << '\n';
    }
    // The project is written only after the status checks, so a fit without a result leaves `out`
    // untouched. The tables are already printed if the writing fails; the "fitted" row then stays
    // away and the exit code tells.
    if (!project::TryWriteProject(out, fit.fitted, engine::ModelFileLines)) {
        ReportError("ﾌｧｲﾙに書き込めません。: " + out);
        return kFailure;
    }
    std::cout << "fitted\t" << out << '\n';
    return kSuccess;
}

Action ConfigureFit(CLI::App& sub) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The copy of the pointer in the returned action keeps them alive until the run.
    auto args = std::make_shared<FitArguments>();
    sub.add_option("PROJECT", args->project, "project file (format 1.2) to fit")->required();
    sub.add_option("READINGS", args->readings.path, "settlement-plate readings (CSV)")->required();
    // The comma splits the value before the check, so each name is tested by itself; RunFit relies
    // on that.
    sub.add_option("--vary", args->vary, "parameters to fit: permeability, compressibility")
        ->delimiter(',')
        ->check(CLI::IsMember({"permeability", "compressibility"}));
    sub.add_option("--layers", args->layers,
                   "layers the factors apply to: all (every consolidating layer) or N,M,...")
        ->delimiter(',');
    sub.add_flag("--per-layer", args->perLayer, "one factor per parameter and layer");
    sub.add_option("--out", args->out,
                   "the fitted project; default <name>.fitted.kvp beside the project");
    sub.add_option("--max-calculations", args->maxCalculations,
                   "calculations the fit may make before it gives up (exit 3)")
        ->check(CLI::PositiveNumber);
    sub.add_option("--threads", args->threads,
                   "threads for the Jacobian's calculations; 0 (the default) for all")
        ->check(CLI::NonNegativeNumber);
    AddReadingsOptions(sub, args->readings);
    return [args] { return RunFit(*args); };
}

}  // namespace

Command FitCommand() {
    return {"fit",
            "fit factors on the soil's permeability and compressibility to settlement-plate "
            "readings; writes the fitted project (exit 3: no convergence, nothing written)",
            ConfigureFit};
}

}  // namespace bermwise::cli
